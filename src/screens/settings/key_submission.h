#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <QObject>
#include <QString>

namespace plovar {

// Submit and LOGOUT of the security key input, without its window.
//
// Submit of a typed key, in order:
//   check      the typed key is checked against every file a key change
//              rewrites (models::checkKeyFit): it opens them all, none, or
//              only some (a change made elsewhere did not finish)
//   key store  the key stored under the WebID is removed; a key that opened
//              everything is kept as chosen: with "remember" stored there
//              exactly as typed and the holder emptied, otherwise in the
//              holder; a key that did not is kept nowhere (the holder is
//              emptied); then the remember flag is written ("true" or "false")
//   end        checked() for a key that opened everything or nothing, with
//              the log entry "Encrypt"/"Encryption-key-save"; refused() with
//              the reason for one that opened only some
//
// An empty key does nothing. A check that cannot be made (a read fails or
// times out) ends the submit before anything is stored, and a key store
// failure at its step; both with stopped() and what to tell the patient.
// A submit while one runs is ignored.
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
    void stopped(const QString &message); // a submit ended without an answer
    void loggedOut(const QString &notice);
    void logoutFailed(const QString &message);

private:
    void stop(const std::exception_ptr &failure);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    ShellServices m_services;
    bool m_running = false;
    bool m_loggingOut = false;
    bool m_inMemoryOnly = false;
};

} // namespace plovar
