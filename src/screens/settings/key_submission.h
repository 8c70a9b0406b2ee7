#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <QObject>
#include <QString>

namespace plovar {

// Submit and LOGOUT of the security key input, without its window.
//
// Submit of a typed key, in order:
//   key store  the key stored under the WebID is removed; with "remember" the
//              typed key, exactly as typed, is stored there and the holder
//              emptied, otherwise the holder keeps it; then the remember flag
//              is written ("true" or "false")
//   check      the key in force is read back (the stored one, else the
//              holder's) and verified against the pod's key check value;
//              a key that passes but does not open the per-file keys is
//              not kept (removed from the store and the holder) and ends
//              the submit with refused() and the reason
//   end        checked(), and the log entry "Encrypt"/"Encryption-key-save"
//
// An empty key does nothing. A key store failure ends the submit at its step,
// and a check that cannot be made (the key check file cannot be read) ends it
// after the store steps, both without checked(): there is nothing the patient
// could be told that would help. A submit while one runs is ignored.
class KeySubmission : public QObject {
    Q_OBJECT
public:
    KeySubmission(AuthDataPtr authData, QString webId, SecureKeyHolder holder,
                  ShellServices services, QObject *parent = nullptr);

    bool running() const { return m_running; }
    // Whether the last submit could keep the remembered key in memory only.
    bool keyKeptInMemoryOnly() const { return m_inMemoryOnly; }

    void submit(const QString &typedKey, bool remember);

    // LOGOUT: the stored key under the WebID is removed (the remember flag
    // stays), the logout page opened in the browser and waited for, the
    // settings tab and the medical data list reset; then loggedOut(), with
    // what to tell the patient when the browser step could not be done. Only
    // a key store failure keeps the patient here (logoutFailed()).
    void logout();

signals:
    void checked(bool valid, const QString &keyInForce);
    void refused(const QString &message);
    void stopped(); // a submit ended without an answer
    void loggedOut(const QString &notice);
    void logoutFailed(const QString &message);

private:
    void stop(const QString &reason);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    ShellServices m_services;
    bool m_running = false;
    bool m_loggingOut = false;
    bool m_inMemoryOnly = false;
};

} // namespace plovar
