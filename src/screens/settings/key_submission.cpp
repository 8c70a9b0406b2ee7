/*
 * Checks a typed key against the pod, keeps it where the patient chose, and runs the logout. A
 * submit is a chain of asynchronous steps: check the key, remove the stored one, keep the new one,
 * write the remember flag, then tell the page by signal. The steps work on copies of the members,
 * so they go on when this object is deleted, and only the signals and flags need it alive.
 * m_running and m_loggingOut keep submit and logout from overlapping.
 */
#include "screens/settings/key_submission.h"

#include "constants/app_texts.h"
#include "screens/main/key_change_recovery.h"
#include "screens/main/logout.h"
#include "screens/settings/key_page_parts.h"
#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/key_change.h>
#include <models/common/key_store.h>
#include <models/common/lasting_context.h>

#include <QPointer>

#include <stdexcept>

namespace plovar {

// A null holder is replaced by a new one, so the steps can write to it without a test; a key put
// there is then not shared with the caller.
KeySubmission::KeySubmission(AuthDataPtr authData, QString webId, SecureKeyHolder holder,
                             ShellServices services, QObject *parent)
    : QObject(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(holder ? std::move(holder) : std::make_shared<SecureKey>())
    , m_services(std::move(services)) {}

// Ends a failed submit. m_running is cleared before the signal, so a listener may submit again at
// once.
void KeySubmission::stop(const std::exception_ptr &failure) {
    m_running = false;
    QString message;
    try {
        // Rethrown to learn its type: a key store error speaks of this device, anything else is
        // told as a failed check against the pod.
        std::rethrow_exception(failure);
    } catch (const models::KeyStoreError &error) {
        qCWarning(lcShell) << "the security key submit ended: the key store failed:"
                           << error.message();
        message = QStringLiteral("The key store of this device failed (%1), so your security key "
                                 "was not kept. Please try again.")
                      .arg(error.message());
    } catch (...) {
        message = keyCheckFailedText(failure);
        qCWarning(lcShell) << "the security key submit ended:" << message;
    }
    emit stopped(message);
}

// An empty key, or a call while a submit or logout runs, is dropped without a signal.
void KeySubmission::submit(const QString &typedKey, bool remember) {
    if (typedKey.isEmpty() || m_running || m_loggingOut)
        return;
    m_running = true;
    // The steps below capture this reference and run after submit() has returned, so the store
    // itself must outlive the chain.
    models::KeyStore &store = secureStorage();
    const QString webId = m_webId;
    const SecureKeyHolder holder = m_holder;
    const AuthDataPtr authData = m_authData;
    const ShellServices services = m_services;
    // The page may be left before the pod answers: the steps answer through a
    // lasting context, and only while this object is there.
    QObject *context = models::lastingContext();
    QPointer<KeySubmission> self(this);
    // Carries the answer of the check past the steps that yield no value, to the later ones that
    // depend on it.
    auto fit = std::make_shared<models::KeyFit>(models::KeyFit::NotTheKey);

    // Without login data a failed future stands in for the check, so this case too ends in stop()
    // and not in a null dereference.
    QFuture<models::KeyFit> check =
        authData ? services.checkKeyFit(typedKey, *authData, webId)
                 : QtFuture::makeExceptionalFuture<models::KeyFit>(
                       std::make_exception_ptr(std::runtime_error("Not signed in.")));
    check
        .then(context,
              [&store, fit, webId](models::KeyFit answer) {
                  *fit = answer;
                  // The stored key goes whatever the check answered. If the removal fails, the
                  // chain ends here with the holder unchanged.
                  return store.remove(models::secureKeyEntry(webId));
              })
        .unwrap()
        .then(context,
              [&store, fit, holder, webId, typedKey, remember] {
                  // Only a key that opened the pod is kept, on the device as chosen.
                  const bool opens = *fit == models::KeyFit::Opens;
                  // The key ends up in one place at most. One that opens the pod goes to the
                  // holder when remember is off, and to the store, with the holder emptied, when
                  // it is on; any other key leaves both empty.
                  holder->secureKeyStr = opens && !remember ? typedKey : QString();
                  if (!opens || !remember)
                      return QtFuture::makeReadyFuture();
                  return store.write(models::secureKeyEntry(webId), typedKey);
              })
        .unwrap()
        .then(context,
              [self, &store, fit, webId, remember] {
                  // Set before checked() is emitted, so a listener can read it then. It is true
                  // only when the key has just been written to a store that lives in memory.
                  if (self)
                      self->m_inMemoryOnly =
                          *fit == models::KeyFit::Opens && remember && secureStorageInMemoryOnly();
                  // The patient's choice is stored also for a key that did not open the pod.
                  return models::setEncKeyCheckbox(store, webId, remember);
              })
        .unwrap()
        .then(context,
              [self, services, authData, webId, typedKey, fit] {
                  // Told by refused(), not checked(), and without a log entry. By now the stored
                  // key is removed and the holder is empty.
                  if (*fit == models::KeyFit::PartlyOpens) {
                      if (!self)
                          return;
                      self->m_running = false;
                      emit self->refused(QLatin1String(fileKeysClosedNotice));
                      return;
                  }
                  // Logged even if this object has gone. The login data cannot be null here, since
                  // that case failed at the first step.
                  services.writeLogData(webId, *authData, QStringLiteral("Encrypt"),
                                        QStringLiteral("Encryption-key-save"),
                                        userActivityList().at(1));
                  if (!self)
                      return;
                  self->m_running = false;
                  emit self->checked(*fit == models::KeyFit::Opens, typedKey);
              })
        .onFailed(context, [self] {
            // A failure in any step skips the rest and arrives here.
            if (self)
                self->stop(std::current_exception());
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
                  // Cleared before the signal, so that a listener can start a submit or another
                  // logout.
                  self->m_loggingOut = false;
                  emit self->loggedOut(notice);
              })
        .onFailed(context,
                  [self](const std::exception &error) {
                      // Logged before the test of self, so the failure is recorded even when
                      // nobody is left to be told.
                      qCWarning(lcShell) << "logout failed:" << error.what();
                      if (!self)
                          return;
                      self->m_loggingOut = false;
                      emit self->logoutFailed(QString::fromUtf8(error.what()));
                  })
        .onFailed(context, [self] {
            // Reached only by something thrown that is not a std::exception, which has no text to
            // pass on.
            if (!self)
                return;
            self->m_loggingOut = false;
            emit self->logoutFailed(QStringLiteral("Unknown error."));
        });
}

} // namespace plovar
