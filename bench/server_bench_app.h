#pragma once

// The application object of a benchmark that runs the app's widgets against
// a local test Solid server.

#include "longest_event.h"

#include <models/rdf/iso_date_time.h>

#include <QApplication>
#include <QLoggingCategory>

#include <memory>

namespace bench {

// Made in main with its arguments: the local time zone read once as the app
// reads it, the offscreen platform unless another one
// is chosen, no debug or warning output, and the test server of the build's
// folder unless PLOVAR_SERVER_DIR names another. It can note the longest
// event its thread handles.
inline std::unique_ptr<TimedApplication> serverBenchApp(int &argc, char **argv,
                                                        const char *serverDir) {
    models::settleLocalTimeZone(); // as the app does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<TimedApplication>(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    if (qEnvironmentVariableIsEmpty("PLOVAR_SERVER_DIR"))
        qputenv("PLOVAR_SERVER_DIR", serverDir);
    return application;
}

} // namespace bench
