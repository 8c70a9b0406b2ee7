#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <models/common/key_store.h>

#include <QObject>
#include <QString>

namespace plovar {

// The change of the security key, without its window. check() takes the
// three fields as typed:
//   1. a field is empty: refused("Some fields are missing. ...");
//   2. the new keys differ: refused("Your new keys do not match!");
//   3. the current key does not match the pod's key check value:
//      refused("Current key verification failed. Try again!"), or, when it
//      opens the pod's other key files (a change made on another device has
//      not finished), refused() says that instead; when the check
//      cannot be made (the key check file cannot be read, or its read times
//      out) refused() says so, with the reason;
//   4. confirmationNeeded(): the page asks the patient.
// confirm() then runs the change: changing() (the busy dialog), the
// transaction over the pod's key files and consent document
// (models/common/key_change.h), and succeeded() or failed(). The new key is
// kept on this device only as the patient chose it (the transaction does
// this once every file is written and read back): in the key store when the
// remember flag says so, else in the holder for this session. failed() says
// where the pod stands: changeFailed when nothing was written, changeUndone
// when files were written and every one read back as before, the
// transaction's own message when a file could not be put back (the change
// is then finished at the next login), when an earlier unfinished change
// was finished first, when the key was changed on another device since, or
// when everything was put back on a server without versions (a late write
// cannot be ruled out there).
// A write that hangs ends at the transfer time-out.
class KeyChangeFlow : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fieldsMissing =
        "Some fields are missing. Please enter all three values!";
    static constexpr const char *keysDiffer = "Your new keys do not match!";
    static constexpr const char *verificationFailed = "Current key verification failed. Try again!";
    static constexpr const char *changeFailed =
        "Failed to update security key! Try again in a while!";
    static constexpr const char *changeUndone =
        "Failed to update security key! Try again in a while!\n\nNothing was changed: your "
        "current security key still opens your data.";
    static constexpr const char *changed = "Your key has been successfully updated!";
    static constexpr const char *keptInPodOnly =
        "Your security key has been changed in your POD, but this device could not keep the new "
        "key. The app uses it until you log out; enter it again on the Secure tab after your "
        "next login.";

    KeyChangeFlow(models::KeyStore &store, QString webId, AuthDataPtr authData,
                  SecureKeyHolder holder, ShellServices services, QObject *parent = nullptr);

    bool running() const { return m_running; }

    void check(const QString &currentKey, const QString &newKey, const QString &repeatedKey);
    // Runs the change for the keys of the last check that asked for confirmation.
    void confirm();
    // The patient did not confirm.
    void cancel();

signals:
    void refused(const QString &message);
    void confirmationNeeded();
    void changing();
    void succeeded();
    void failed(const QString &message);

private:
    void fail(const QString &message, const QString &reason);
    void refuseUnverifiedKey(const QString &currentKey);

    models::KeyStore &m_store;
    QString m_webId;
    AuthDataPtr m_authData;
    SecureKeyHolder m_holder;
    ShellServices m_services;
    QString m_currentKey;
    QString m_newKey;
    bool m_running = false;
    bool m_confirming = false;
};

} // namespace plovar
