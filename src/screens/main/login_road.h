#pragma once

#include "shell/moves.h"
#include "shell/shell_services.h"

#include <QObject>
#include <QPointer>

namespace solid_oidc {
class LoginCanceller;
}

namespace plovar {

// The login road without its window, from LOGIN to the page that fits the pod:
//
//   issuer       getIssuer of the typed text
//   login        authenticate at the issuer (the browser step), scopes
//                "openid", "profile", "offline_access", "webid"
//   WebID        the access token's "webid" claim
//   structure    initialStructureTest: complete or not (not while a setup of
//                the pod is unfinished on this device: first_run_journal.h)
//   key change   a key change left unfinished on this device is finished, and
//                a stored key that does not open every file of a key change
//                is removed (key_change_recovery.h); the page opened then
//                tells which key opens the data, or that the stored one did not
//   stored key   the key kept under the WebID, a new empty key holder, the
//                remember flag (read in every case)
//   complete     the image cache cleared, the update files listed into the
//                app state, the "login" activity entry written and awaited
//                (its failure does not stop the login), then "home" when a
//                key is kept (every earlier route removed) or "setting" for
//                the key input (replacing the busy dialog)
//   incomplete   "initialSetup" (replacing the busy dialog)
//
// Each step waits for the one before it. A failure of any step ends the road
// with failed(text), the text the error dialog shows. cancel() stops a road
// that waits for the browser (its listener port closes) and makes every later
// step end silently: a cancelled road never moves and never fails.
class LoginRoad : public QObject {
    Q_OBJECT
public:
    explicit LoginRoad(ShellServices services, QObject *parent = nullptr);
    ~LoginRoad() override;

    // The error dialog's text for a failure's own text.
    static QString failureText(const QString &reason);

    // Starts a new road for what the patient typed; a road already running is
    // cancelled first.
    void start(const QString &serverText);
    void cancel();
    bool cancelled() const { return m_cancelled; }
    bool running() const { return m_running; }
    // What the patient is told over the page of the last finished road
    // about the security key ("" nothing): see "key change" above.
    const QString &keyChangeNotice() const { return m_notice; }

signals:
    void finished(const plovar::Move &move);
    void failed(const QString &text);

private:
    void fail(int run, const QString &reason);

    ShellServices m_services;
    QPointer<solid_oidc::LoginCanceller> m_canceller;
    bool m_cancelled = false;
    bool m_running = false;
    int m_run = 0; // the road in progress; answers of earlier roads are dropped
    QString m_notice;
};

} // namespace plovar
