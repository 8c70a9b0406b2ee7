#include "screens/settings/key_change_flow.h"

#include "constants/app_texts.h"
#include "screens/main/key_change_recovery.h"
#include "screens/settings/key_page_parts.h"
#include "utils/shell_log.h"

#include <QPointer>

#include <models/common/key_change.h>
#include <models/common/lasting_context.h>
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
    QPointer<KeyChangeFlow> self(this);
    m_services.verifyEncKey(currentKey, *m_authData)
        .then(models::lastingContext(),
              [self, currentKey, newKey](bool valid) {
                  if (!self)
                      return;
                  if (!valid) {
                      self->refuseUnverifiedKey(currentKey);
                      return;
                  }
                  self->m_running = false;
                  self->m_currentKey = currentKey;
                  self->m_newKey = newKey;
                  self->m_confirming = true;
                  emit self->confirmationNeeded();
              })
        .onFailed(models::lastingContext(), [self] {
            // A read that failed or timed out: the patient is told, and may try again.
            const QString message = keyCheckFailedText(std::current_exception());
            qCWarning(lcShell) << "the current key could not be checked:" << message;
            if (!self)
                return;
            self->m_running = false;
            emit self->refused(message);
        });
}

void KeyChangeFlow::refuseUnverifiedKey(const QString &currentKey) {
    // A key that fails the key check may still be the right one of a pod
    // that a change made elsewhere left half changed.
    QPointer<KeyChangeFlow> self(this);
    models::checkKeyFit(currentKey, *m_authData, m_webId)
        .then(models::lastingContext(),
              [](models::KeyFit fit) { return fit == models::KeyFit::PartlyOpens; })
        .onFailed(models::lastingContext(), [] { return false; })
        .then(models::lastingContext(), [self](bool partly) {
            if (!self)
                return;
            self->m_running = false;
            emit self->refused(QLatin1String(partly ? fileKeysClosedNotice : verificationFailed));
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
    // The change goes on when the page goes (the busy dialog keeps the patient
    // on it meanwhile); it answers through a lasting context.
    QObject *context = models::lastingContext();
    QPointer<KeyChangeFlow> self(this);
    models::KeyStore *store = &m_store;
    const QString webId = m_webId;
    const SecureKeyHolder holder = m_holder;
    const AuthDataPtr authData = m_authData;
    const ShellServices services = m_services;
    // The remember flag is read once before the change, so that a store that
    // fails before anything is written is told apart from one that fails after.
    models::getEncKeyCheckbox(m_store, webId)
        .onFailed(context,
                  [](const models::KeyStoreError &error) -> bool {
                      throw std::runtime_error("the remember flag could not be read: " +
                                               error.message().toStdString());
                  })
        .then(context,
              [store, holder, oldKey, newKey, authData, webId](bool) {
                  return models::changeSecurityKey(*store, holder, oldKey, newKey, *authData,
                                                   webId);
              })
        .unwrap()
        .then(context,
              [self, services, authData, webId](const QString &answer) {
                  if (answer != QLatin1String(models::word::ok)) {
                      // Every file read back as it was before the change.
                      if (self)
                          self->fail(QLatin1String(changeUndone),
                                     QStringLiteral("a key file was not written; all put back"));
                      return;
                  }
                  services.writeLogData(webId, *authData, QStringLiteral("Settings"),
                                        QStringLiteral("Encryption-key-change"),
                                        userActivityList().at(1));
                  if (!self)
                      return;
                  self->m_running = false;
                  emit self->succeeded();
              })
        .onFailed(
            context,
            [self, context, store, webId, holder, newKey](const models::KeyStoreError &error) {
                // Every file was written: the pod opens with the new key now.
                // The old key must not stay in force from the store.
                holder->secureKeyStr = newKey;
                const QString reason = error.message();
                store->remove(models::secureKeyEntry(webId))
                    .onFailed(context, [](const std::exception &) {})
                    .then(context, [self, reason] {
                        if (self)
                            self->fail(QLatin1String(keptInPodOnly), reason);
                    });
            })
        .onFailed(context,
                  [self](const models::PodError &error) {
                      // Where the key files stand, when the change ended with
                      // them not as before: the patient must know.
                      const QString text = error.message();
                      const bool told =
                          text == QLatin1String(models::message::keyChangeUnfinished) ||
                          text == QLatin1String(models::message::earlierKeyChangeUndone) ||
                          text == QLatin1String(models::message::earlierKeyChangeCompleted) ||
                          text == QLatin1String(models::message::keyChangedElsewhere) ||
                          text == QLatin1String(models::message::keyChangeUndoneUnversioned) ||
                          text == QLatin1String(models::message::keyChangeElsewhereUnfinished);
                      if (self)
                          self->fail(told ? text : QLatin1String(changeFailed), text);
                  })
        .onFailed(context,
                  [self](const std::exception &error) {
                      if (self)
                          self->fail(QLatin1String(changeFailed), QString::fromUtf8(error.what()));
                  })
        .onFailed(context, [self] {
            if (self)
                self->fail(QLatin1String(changeFailed), QStringLiteral("unknown"));
        });
}

} // namespace plovar
