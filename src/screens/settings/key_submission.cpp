#include "screens/settings/key_submission.h"

#include "constants/app_texts.h"
#include "screens/main/key_change_recovery.h"
#include "screens/main/logout.h"
#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/key_store.h>
#include <models/common/lasting_context.h>

#include <QPointer>

namespace plovar {

namespace {
// The key passes the key check but does not open the per-file keys.
struct FileKeysClosed {};
} // namespace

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
    // The page may be left before the pod answers: the steps answer through a
    // lasting context, and only while this object is there.
    QObject *context = models::lastingContext();
    QPointer<KeySubmission> self(this);

    store.remove(models::secureKeyEntry(webId))
        .then(context,
              [&store, holder, webId, typedKey, remember] {
                  if (!remember) {
                      holder->secureKeyStr = typedKey;
                      return QtFuture::makeReadyFuture();
                  }
                  holder->secureKeyStr.clear();
                  return store.write(models::secureKeyEntry(webId), typedKey);
              })
        .unwrap()
        .then(context,
              [self, &store, webId, remember] {
                  if (self)
                      self->m_inMemoryOnly = remember && secureStorageInMemoryOnly();
                  return models::setEncKeyCheckbox(store, webId, remember);
              })
        .unwrap()
        .then(context,
              [services, holder, webId] { return services.getSecureKeyPlain(holder, webId); })
        .unwrap()
        .then(context,
              [services, authData](const QString &key) {
                  if (!authData)
                      throw std::runtime_error("Not signed in.");
                  return services.verifyEncKey(key, *authData).then([key](bool valid) {
                      return std::pair<bool, QString>(valid, key);
                  });
              })
        .unwrap()
        .then(context,
              [authData, webId](const std::pair<bool, QString> &answer) {
                  if (!answer.first)
                      return QtFuture::makeReadyFuture(answer);
                  return keyOpensFileKeys(answer.second, authData, webId).then([answer](bool opens) {
                      if (!opens)
                          throw FileKeysClosed{};
                      return answer;
                  });
              })
        .unwrap()
        .then(context,
              [self, services, authData, webId](const std::pair<bool, QString> &answer) {
                  services.writeLogData(webId, *authData, QStringLiteral("Encrypt"),
                                        QStringLiteral("Encryption-key-save"),
                                        userActivityList().at(1));
                  if (!self)
                      return;
                  self->m_running = false;
                  emit self->checked(answer.first, answer.second);
              })
        .onFailed(context,
                  [self, &store, holder, webId](const FileKeysClosed &) {
                      // A key that opens nothing is not kept; the patient is told why.
                      holder->secureKeyStr.clear();
                      store.remove(models::secureKeyEntry(webId))
                          .onFailed([](const std::exception &) {});
                      if (!self)
                          return;
                      self->m_running = false;
                      emit self->refused(QLatin1String(fileKeysClosedNotice));
                  })
        .onFailed(context,
                  [self](const std::exception &error) {
                      if (self)
                          self->stop(QString::fromUtf8(error.what()));
                  })
        .onFailed(context, [self] {
            if (self)
                self->stop(QStringLiteral("unknown error"));
        });
}

void KeySubmission::logout() {
    // Not in the middle of a submit: its next step would write the key again.
    if (m_running || m_loggingOut)
        return;
    m_loggingOut = true;
    QObject *context = models::lastingContext();
    QPointer<KeySubmission> self(this);
    logOutInApp(m_authData, m_webId, m_services, context)
        .then(context,
              [self](const QString &notice) {
                  if (!self)
                      return;
                  self->m_loggingOut = false;
                  emit self->loggedOut(notice);
              })
        .onFailed(context,
                  [self](const std::exception &error) {
                      qCWarning(lcShell) << "logout failed:" << error.what();
                      if (!self)
                          return;
                      self->m_loggingOut = false;
                      emit self->logoutFailed(QString::fromUtf8(error.what()));
                  })
        .onFailed(context, [self] {
            if (!self)
                return;
            self->m_loggingOut = false;
            emit self->logoutFailed(QStringLiteral("Unknown error."));
        });
}

} // namespace plovar
