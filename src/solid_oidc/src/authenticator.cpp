/*
 * Runs the browser step of a login: it builds the authentication address, has the port's listener
 * wait for the redirect, opens the browser and turns the redirect into a Credential. The listener
 * is looked up by port, not owned, and each login is told apart by its flow's state. Besides the
 * redirect, a failed launch, the time limit or a cancel ends the wait. Failures during set-up come
 * back as failed futures, not as throws.
 */
#include "solid_oidc/authenticator.h"

#include "logging.h"
#include "redirect_listener.h"
#include "solid_oidc/solid_oidc.h"

#include <plovar/settings.h>

#include <QCoreApplication>
#include <QUrlQuery>

#include <atomic>

namespace solid_oidc {

namespace {
// 0 means that no port was chosen, and redirectPort() then answers the one from the settings.
std::atomic<int> chosenRedirectPort{0};
} // namespace

int redirectPort() {
    const int port = chosenRedirectPort.load();
    return port > 0 ? port : plovar::settings::redirectPort;
}

void setRedirectPort(int port) {
    // Out-of-range ports count as no choice: 70000 stores 0, which brings back the default.
    chosenRedirectPort.store(port > 0 && port < 65536 ? port : 0);
}

QUrl redirectUri() {
    return QUrl(QStringLiteral("http://localhost:%1/").arg(redirectPort()));
}

bool isRedirectListenerOpen(int port) {
    return RedirectListener::forPort(port).isOpen();
}

Authenticator::Authenticator(std::shared_ptr<const Client> client, ProofMaker proofMaker,
                             const QUrl &redirect, const QStringList &scopes, UrlLauncher &launcher)
    : m_flow(Flow::authorizationCodeWithPKCE(std::move(client)))
    , m_launcher(&launcher)
    , m_port(redirect.port(redirectPort()))
    , m_clock(&SystemClock::instance()) {
    m_flow.addScopes(scopes);
    m_flow.setRedirectUri(redirect);
    m_flow.setProofMaker(std::move(proofMaker));
}

void Authenticator::setClock(Clock *clock) {
    m_clock = clock ? clock : &SystemClock::instance();
    m_flow.setClock(m_clock);
}

QFuture<Credential> Authenticator::authorize() {
    QUrl uri;
    QFuture<RedirectListener::Parameters> redirect;
    RedirectListener &listener = RedirectListener::forPort(m_port);
    try {
        // The wait is registered before the browser opens, so a redirect that comes back at once
        // finds its login waiting.
        uri = m_flow.authenticationUri();
        const OpenIdProviderMetadata &metadata = m_flow.client().issuer().metadata();
        redirect = listener.wait(m_flow.state(), metadata.issuer().value_or(QString()),
                                 metadata.authorizationResponseIssParameterSupported());
    } catch (...) {
        return QtFuture::makeExceptionalFuture<Credential>(std::current_exception());
    }
    const QString state = m_flow.state();

    try {
        urlLauncher(uri, *m_launcher);
    } catch (...) {
        // The wait has already begun at this point, so it must be ended here too, or the listener
        // would go on waiting for this state.
        listener.fail(state, std::current_exception());
        return QtFuture::makeExceptionalFuture<Credential>(std::current_exception());
    }
    qCDebug(lcOidc) << "browser opened; waiting for the redirect on port" << m_port;

    // The login gives up after its time limit or when cancelled; both free the port.
    QPointer<RedirectListener> guard(&listener);
    // The timer is not stopped when the login ends early. The isWaiting(state) test makes a late
    // timer do nothing, so it cannot fail a newer login on the same port.
    m_clock->delay(std::chrono::duration_cast<std::chrono::milliseconds>(m_timeout))
        .then(&listener, [guard, state] {
            if (guard && guard->isWaiting(state)) {
                qCInfo(lcOidc) << "login timed out";
                guard->fail(state,
                            std::make_exception_ptr(LoginCancelled(QStringLiteral(
                                "The login took too long and was stopped. Please try again."))));
            }
        });
    if (m_canceller) {
        QObject::connect(m_canceller, &LoginCanceller::cancelled, &listener, [guard, state] {
            if (guard && guard->isWaiting(state))
                guard->fail(state, std::make_exception_ptr(
                                       LoginCancelled(QStringLiteral("The login was cancelled."))));
        });
    }

    // The continuation can run after this Authenticator is gone, so it holds its own copy of the
    // flow instead of "this". callback() answers a future itself, which unwrap() flattens into
    // one.
    const Flow flow = m_flow;
    return redirect
        .then([flow](const RedirectListener::Parameters &parameters) {
            qCDebug(lcOidc) << "redirect received";
            return flow.callback(parameters);
        })
        .unwrap();
}

} // namespace solid_oidc
