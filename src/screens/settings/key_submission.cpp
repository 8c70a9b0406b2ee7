#include "screens/settings/key_submission.h"

#include "constants/app_texts.h"
#include "screens/main/logout.h"
#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/key_store.h>

namespace plovar {

KeySubmission::KeySubmission(AuthDataPtr authData, QString webId, SecureKeyHolder holder,
                             ShellServices services, QObject *parent)
    : QObject(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(holder ? std::move(holder) : std::make_shared<SecureKey>())
    , m_services(std::move(services)) {}

void KeySubmission::stop(const QString &reason) {
    m_running = false;
    qCWarning(lcShell) << "the security key submit ended:" << reason;
    emit stopped();
}

void KeySubmission::submit(const QString &typedKey, bool remember) {
    if (typedKey.isEmpty() || m_running || m_loggingOut)
        return;
    m_running = true;
    models::KeyStore &store = secureStorage();
    const QString webId = m_webId;
    const SecureKeyHolder holder = m_holder;
    const AuthDataPtr authData = m_authData;
    const ShellServices services = m_services;

    store.remove(models::secureKeyEntry(webId))
        .then(this,
              [&store, holder, webId, typedKey, remember] {
                  if (!remember) {
                      holder->secureKeyStr = typedKey;
                      return QtFuture::makeReadyFuture();
                  }
                  holder->secureKeyStr.clear();
                  return store.write(models::secureKeyEntry(webId), typedKey);
              })
        .unwrap()
        .then(this,
              [this, &store, webId, remember] {
                  m_inMemoryOnly = remember && secureStorageInMemoryOnly();
                  return models::setEncKeyCheckbox(store, webId, remember);
              })
        .unwrap()
        .then(this, [services, holder, webId] { return services.getSecureKeyPlain(holder, webId); })
        .unwrap()
        .then(this,
              [services, authData](const QString &key) {
                  if (!authData)
                      throw std::runtime_error("Not signed in.");
                  return services.verifyEncKey(key, *authData).then([key](bool valid) {
                      return std::pair<bool, QString>(valid, key);
                  });
              })
        .unwrap()
        .then(this,
              [this, services, authData, webId](const std::pair<bool, QString> &answer) {
                  m_running = false;
                  services.writeLogData(webId, *authData, QStringLiteral("Encrypt"),
                                        QStringLiteral("Encryption-key-save"),
                                        userActivityList().at(1));
                  emit checked(answer.first, answer.second);
              })
        .onFailed(this,
                  [this](const std::exception &error) { stop(QString::fromUtf8(error.what())); })
        .onFailed(this, [this] { stop(QStringLiteral("unknown error")); });
}

void KeySubmission::logout() {
    // Not in the middle of a submit: its next step would write the key again.
    if (m_running || m_loggingOut)
        return;
    m_loggingOut = true;
    logOutInApp(m_authData, m_webId, m_services, this)
        .then(this,
              [this](const QString &notice) {
                  m_loggingOut = false;
                  emit loggedOut(notice);
              })
        .onFailed(this,
                  [this](const std::exception &error) {
                      m_loggingOut = false;
                      qCWarning(lcShell) << "logout failed:" << error.what();
                      emit logoutFailed(QString::fromUtf8(error.what()));
                  })
        .onFailed(this, [this] {
            m_loggingOut = false;
            emit logoutFailed(QStringLiteral("Unknown error."));
        });
}

} // namespace plovar
