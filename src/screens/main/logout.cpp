#include "screens/main/logout.h"

#include "shell/secure_storage.h"

#include <models/common/key_store.h>
#include <models/providers/app_state.h>
#include <solid_oidc/solid_oidc.h>

namespace plovar {

QFuture<void> logOut(const AuthDataPtr &authData, const QString &webId,
                     const ShellServices &services, QObject *context) {
    const QString logoutUrl = authData ? authData->logoutUrl : QStringLiteral("null");
    return models::removeStoredKeys(secureStorage(), webId)
        .then(context,
              [logoutUrl, services] {
                  return solid_oidc::logout(logoutUrl, services.launcher.get(),
                                            services.clock.get());
              })
        .unwrap()
        .then(context, [](bool) {
            models::AppState::instance().setSettingTabIndex(0);
            models::AppState::instance().setMedicalDataInfo({});
        });
}

} // namespace plovar

namespace plovar {

QFuture<QString> logOutInApp(const AuthDataPtr &authData, const QString &webId,
                             const ShellServices &services, QObject *context) {
    const bool noLogoutPage = !authData || authData->logoutUrl == QLatin1String("null");
    return logOut(authData, webId, services, context)
        .then(context,
              [noLogoutPage] {
                  return noLogoutPage
                             ? QStringLiteral("You are logged out of the app. Your server has "
                                              "no logout page, so your session with it ends "
                                              "when it expires or when you close the browser.")
                             : QString();
              })
        .onFailed(context, [](const std::exception &error) {
            // The key is still stored: the patient stays, to try again.
            if (const auto *store = dynamic_cast<const models::KeyStoreError *>(&error))
                store->raise();
            models::AppState::instance().setSettingTabIndex(0);
            models::AppState::instance().setMedicalDataInfo({});
            return QStringLiteral("You are logged out of the app, but the server's logout page "
                                  "could not be opened (%1). Close the browser to end your "
                                  "session with the server.")
                .arg(QString::fromUtf8(error.what()));
        });
}

} // namespace plovar
