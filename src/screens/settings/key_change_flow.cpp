#include "screens/settings/key_change_flow.h"

#include "constants/app_texts.h"
#include "utils/shell_log.h"

#include <models/common/key_change.h>
#include <models/common/rest_api.h>

namespace plovar {

KeyChangeFlow::KeyChangeFlow(models::KeyStore &store, QString webId, AuthDataPtr authData,
                             SecureKeyHolder holder, ShellServices services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_webId(std::move(webId))
    , m_authData(std::move(authData))
    , m_holder(holder ? std::move(holder) : std::make_shared<SecureKey>())
    , m_services(std::move(services)) {}

void KeyChangeFlow::check(const QString &currentKey, const QString &newKey,
                          const QString &repeatedKey) {
    if (m_running || m_confirming)
        return;
    if (currentKey.isEmpty() || newKey.isEmpty() || repeatedKey.isEmpty()) {
        emit refused(QLatin1String(fieldsMissing));
        return;
    }
    if (newKey != repeatedKey) {
        emit refused(QLatin1String(keysDiffer));
        return;
    }
    if (!m_authData)
        return;
    m_running = true;
    m_services.verifyEncKey(currentKey, *m_authData)
        .then(this,
              [this, currentKey, newKey](bool valid) {
                  m_running = false;
                  if (!valid) {
                      emit refused(QLatin1String(verificationFailed));
                      return;
                  }
                  m_currentKey = currentKey;
                  m_newKey = newKey;
                  m_confirming = true;
                  emit confirmationNeeded();
              })
        .onFailed(this, [this](const std::exception &error) {
            m_running = false;
            qCWarning(lcShell) << "the current key could not be checked:" << error.what();
        });
}

void KeyChangeFlow::cancel() {
    m_confirming = false;
    m_currentKey.clear();
    m_newKey.clear();
}

void KeyChangeFlow::fail(const QString &message, const QString &reason) {
    m_running = false;
    qCWarning(lcShell) << "the security key change failed:" << reason;
    emit failed(message);
}

void KeyChangeFlow::confirm() {
    if (!m_confirming || m_running)
        return;
    m_confirming = false;
    m_running = true;
    const QString oldKey = std::exchange(m_currentKey, QString());
    const QString newKey = std::exchange(m_newKey, QString());
    emit changing();
    models::KeyStore *store = &m_store;
    const QString webId = m_webId;
    models::changeSecurityKey(m_store, oldKey, newKey, *m_authData, webId)
        .then(this,
              [this, store, webId, newKey](const QString &answer) {
                  if (answer != QLatin1String(models::word::ok))
                      throw std::runtime_error("a key file was refused and put back");
                  // A key the patient does not keep on this device is the
                  // holder's for the rest of the session.
                  return models::getEncKeyCheckbox(*store, webId)
                      .then(this, [this, newKey](bool remembered) {
                          if (!remembered)
                              m_holder->secureKeyStr = newKey;
                      });
              })
        .unwrap()
        .then(this,
              [this] {
                  m_running = false;
                  m_services.writeLogData(m_webId, *m_authData, QStringLiteral("Settings"),
                                          QStringLiteral("Encryption-key-change"),
                                          userActivityList().at(1));
                  emit succeeded();
              })
        .onFailed(this,
                  [this, store, webId, newKey](const models::KeyStoreError &error) {
                      // Every file was written: the pod opens with the new key now.
                      // The old key must not stay in force from the store.
                      m_holder->secureKeyStr = newKey;
                      const QString reason = error.message();
                      store->remove(models::secureKeyEntry(webId))
                          .onFailed(this, [](const std::exception &) {})
                          .then(this,
                                [this, reason] { fail(QLatin1String(keptInPodOnly), reason); });
                  })
        .onFailed(this,
                  [this](const models::PodError &error) {
                      // Files that could not be put back: the patient must know.
                      const bool unfinished =
                          error.message() == QLatin1String(models::message::keyChangeUnfinished);
                      fail(unfinished ? error.message() : QLatin1String(changeFailed),
                           error.message());
                  })
        .onFailed(this,
                  [this](const std::exception &error) {
                      fail(QLatin1String(changeFailed), QString::fromUtf8(error.what()));
                  })
        .onFailed(this, [this] { fail(QLatin1String(changeFailed), QStringLiteral("unknown")); });
}

} // namespace plovar
