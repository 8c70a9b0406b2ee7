#include "screens/main/logout.h"

#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/key_store.h>
#include <models/providers/app_state.h>
#include <solid_oidc/solid_oidc.h>

#include <QStringList>

#include <memory>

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

QFuture<QString> logOutAlways(const AuthDataPtr &authData, const QString &webId,
                              const ShellServices &services, QObject *context) {
    const QString logoutUrl = authData ? authData->logoutUrl : QStringLiteral("null");
    auto notes = std::make_shared<QStringList>();
    // Each key entry is removed on its own, so that a failure to remove the
    // first does not leave the second behind.
    const auto removeEntry = [notes, context](const QString &entry) {
        return secureStorage()
            .remove(entry)
            .onFailed(context,
                      [notes](const std::exception &error) {
                          qCWarning(lcShell) << "a stored key was not removed:" << error.what();
                          notes->append(QStringLiteral(
                              "The security key kept on this device could not be removed."));
                      })
            .onFailed(context, [notes] {
                notes->append(
                    QStringLiteral("The security key kept on this device could not be removed."));
            });
    };
    return removeEntry(models::secureKeyEntry(webId))
        .then(context, [removeEntry] { return removeEntry(QLatin1String(models::encKeyEntry)); })
        .unwrap()
        .then(context,
              [logoutUrl, services, notes, context] {
                  if (logoutUrl == QLatin1String("null")) {
                      notes->append(QStringLiteral(
                          "The Solid server offers no logout page: your session there ends when "
                          "you close the browser."));
                      return QtFuture::makeReadyFuture(true);
                  }
                  return solid_oidc::logout(logoutUrl, services.launcher.get(),
                                            services.clock.get())
                      .onFailed(context, [notes](const std::exception &error) {
                          qCWarning(lcShell) << "logout in the browser failed:" << error.what();
                          notes->append(QStringLiteral(
                              "The browser could not be opened to end your session on the Solid "
                              "server: close the browser to end it there."));
                          return false;
                      });
              })
        .unwrap()
        .onFailed(context,
                  [notes] {
                      notes->append(QStringLiteral("The logout in the browser failed."));
                      return false;
                  })
        .then(context, [notes](bool) {
            models::AppState &state = models::AppState::instance();
            state.setSettingTabIndex(0);
            state.setMedicalDataInfo({});
            state.setMissingDataShown(false);
            if (notes->isEmpty())
                return QString();
            return QStringLiteral("You are logged out of the app. ") +
                   notes->join(QLatin1Char(' '));
        });
}

} // namespace plovar
