/*
 * Fills the table of functions that the screens call for outside services. By default the key
 * calls answer with a failed future and the activity log only writes a debug line, while the clock
 * and the browser launch do real work. shellServices() hands out one changeable instance, so a
 * function replaced there is the one later calls through it get.
 */
#include "screens/main/shell_services.h"

#include "utils/shell_log.h"

#include <solid_oidc/url_launcher.h>

#include <QPromise>

#include <stdexcept>

namespace plovar {

namespace {

template<typename T>
QFuture<T> unavailable() {
    // The exception has to be set before finish(). The future is already finished when returned,
    // so callers meet the error in their usual failure handler.
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(
        std::runtime_error("The security key services are not available in this build.")));
    promise.finish();
    return promise.future();
}

} // namespace

ShellServices defaultShellServices() {
    ShellServices services;
    services.getSecureKeyPlain = [](const SecureKeyHolder &, const QString &) {
        return unavailable<QString>();
    };
    services.verifyEncKey = [](const QString &, const solid_oidc::AuthData &) {
        return unavailable<bool>();
    };
    services.getEncKeyCheckbox = [](const QString &) {
        return unavailable<bool>();
    };
    services.writeLogData = [](const QString &, const solid_oidc::AuthData &, const QString &,
                               const QString &subject, const QString &activity) {
        qCDebug(lcShell) << "activity log not available:" << subject << activity;
    };
    services.now = [] {
        return QDateTime::currentDateTimeUtc();
    };
    services.openUrl = [](const QUrl &url) {
        solid_oidc::DesktopUrlLauncher launcher;
        return launcher.openUrl(url);
    };
    return services;
}

ShellServices &shellServices() {
    static ShellServices services = defaultShellServices();
    return services;
}

} // namespace plovar
