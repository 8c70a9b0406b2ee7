#include "screens/main/logout.h"

#include "home/patient_avatar.h"
#include "shell/road_reads.h"
#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/key_store.h>
#include <models/providers/app_state.h>
#include <solid_oidc/solid_oidc.h>

#include <QPixmapCache>
#include <QStringList>

#include <memory>

namespace plovar {

namespace {

// What a session leaves in the app that the next one must not find: every
// value of the app state, the login road's reads not yet taken, the cached
// pictures and the local copy of the avatar.
void resetSessionState(const QString &webId) {
    models::AppState::instance().clearAccountValues();
    dropRoadReads();
    QPixmapCache::clear();
    removeAvatarCopy(webId);
}

} // namespace

QFuture<void> enterAccount(const QString &webId) {
    models::AppState &state = models::AppState::instance();
    const QString held = state.accountWebId();
    if (held == webId)
        return QtFuture::makeReadyFuture();
    QFuture<void> removed;
    if (held.isEmpty()) {
        // The first login of this run: the entry may be left from another
        // account's session before the app started.
        removed = models::removeMasterKeyOfOthers(secureStorage(), webId);
    } else {
        qCInfo(lcShell) << "another account logged in: the values of the one before are dropped";
        resetSessionState(held);
        removed = secureStorage().remove(QLatin1String(models::encKeyEntry));
    }
    state.setAccountWebId(webId);
    return removed.onFailed([](const std::exception &error) {
        qCWarning(lcShell) << "the shared key entry could not be removed:" << error.what();
    });
}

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
        .then(context, [webId](bool) { resetSessionState(webId); });
}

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
        .onFailed(context, [webId](const std::exception &error) {
            // The key is still stored: the patient stays, to try again.
            if (const auto *store = dynamic_cast<const models::KeyStoreError *>(&error))
                store->raise();
            resetSessionState(webId);
            return QStringLiteral("You are logged out of the app, but the server's logout page "
                                  "could not be opened (%1). Close the browser to end your "
                                  "session with the server.")
                .arg(QString::fromUtf8(error.what()));
        });
}

} // namespace plovar
