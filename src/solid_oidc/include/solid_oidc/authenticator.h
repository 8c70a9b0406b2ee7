#pragma once

#include "solid_oidc/clock.h"
#include "solid_oidc/credential.h"
#include "solid_oidc/errors.h"
#include "solid_oidc/flow.h"
#include "solid_oidc/url_launcher.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>

namespace solid_oidc {

// The loopback port of the login's redirect listener: the app's setting, unless
// this process chose another with setRedirectPort().
int redirectPort();
// Makes the logins of this process listen on the port given, 0 for the app's
// setting again. Programs that log in side by side on one machine (the tests)
// each take a port of their own; the app keeps its setting.
void setRedirectPort(int port);

// The redirect address of the login's loopback listener: "http://localhost:<port>/".
QUrl redirectUri();

// A pending login given up by the patient or by its time limit.
class LoginCancelled : public LoginError {
public:
    using LoginError::LoginError;
};

// Lets a caller give up a pending login (a "Cancel" button, for example). The
// login then fails with LoginCancelled and the listener's port is freed.
class LoginCanceller : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void cancel() { emit cancelled(); }
signals:
    void cancelled();
};

// How long a login waits for its redirect, by default.
inline constexpr std::chrono::minutes defaultLoginTimeout{10};

// The browser half of the login. authorize() registers the flow's state with
// the loopback listener (started on first need, shared by logins that wait at
// the same time, closed when none waits), opens the authorization address
// through the launcher, waits for the redirect that carries the state and
// exchanges its code for tokens.
class Authenticator {
public:
    Authenticator(std::shared_ptr<const Client> client, ProofMaker proofMaker, const QUrl &redirect,
                  const QStringList &scopes, UrlLauncher &launcher);

    Flow &flow() { return m_flow; }
    int port() const { return m_port; }

    void setClock(Clock *clock);
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setCanceller(LoginCanceller *canceller) { m_canceller = canceller; }

    QFuture<Credential> authorize();

private:
    Flow m_flow;
    UrlLauncher *m_launcher;
    int m_port;
    Clock *m_clock;
    std::chrono::milliseconds m_timeout = defaultLoginTimeout;
    QPointer<LoginCanceller> m_canceller;
};

// Whether the redirect listener on the port is open (for tests and diagnostics).
bool isRedirectListenerOpen(int port);

} // namespace solid_oidc
