/*
 * Fills the set of functions through which the shell reaches keys, pod, time and browser, and
 * holds one app-wide instance. The key functions ask for secureStorage() at each call, so a store
 * put in later is the one they use.
 */
#include "shell/shell_services.h"

#include "shell/secure_storage.h"

#include <models/common/activity_log.h>
#include <models/common/key_change.h>
#include <models/common/key_store.h>
#include <models/common/verify_enc_key.h>
#include <solid_oidc/url_launcher.h>

namespace plovar {

ShellServices defaultShellServices() {
    ShellServices services;
    services.getSecureKeyPlain = [](const SecureKeyHolder &holder, const QString &webId) {
        // A null holder is passed on as an empty SecureKey.
        return models::getSecureKeyPlain(secureStorage(), holder ? *holder : SecureKey{}, webId);
    };
    services.verifyEncKey = models::verifyEncKey;
    services.checkKeyFit = [](const QString &key, const solid_oidc::AuthData &authData,
                              const QString &webId) {
        return models::checkKeyFit(key, authData, webId);
    };
    services.getEncKeyCheckbox = [](const QString &webId) {
        return models::getEncKeyCheckbox(secureStorage(), webId);
    };
    services.writeLogData = [](const QString &webId, const solid_oidc::AuthData &authData,
                               const QString &category, const QString &subject,
                               const QString &activity) {
        models::writeLogData(webId, authData, category, subject, activity);
    };
    services.now = [] {
        return QDateTime::currentDateTimeUtc();
    };
    services.launcher = std::make_shared<solid_oidc::DesktopUrlLauncher>();
    // Captures its own share of the launcher, so replacing services.launcher later does not change
    // what openUrl uses.
    services.openUrl = [launcher = services.launcher](const QUrl &url) {
        return launcher->openUrl(url);
    };
    return services;
}

ShellServices &shellServices() {
    // Built once, on the first call; callers get a reference, so a function replaced through it is
    // replaced for the whole app.
    static ShellServices services = defaultShellServices();
    return services;
}

} // namespace plovar
