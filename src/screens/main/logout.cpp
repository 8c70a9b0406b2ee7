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
