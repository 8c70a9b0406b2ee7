/*
 * Sets up the process-wide state (time zone, debug output, application name, locale, theme), then
 * starts the app and runs the event loop until it ends.
 */
#include "screens/main/my_app.h"
#include "utils/theme.h"

#include <plovar/settings.h>

#include <models/rdf/iso_date_time.h>

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[]) {
    models::settleLocalTimeZone();
    plovar::silenceDebugPrint();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plovar-patient"));
    QApplication::setApplicationVersion(QString::fromUtf8(plovar::settings::appVersion));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    plovar::applyAppTheme(app);

    // Declared after the QApplication, so it is destroyed before it.
    plovar::MyApp plovarApp;
    plovarApp.start();
    return QApplication::exec();
}
