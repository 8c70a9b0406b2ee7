// The redirect listener belongs to the application object: a login in a later
// application of the same process gets a new listener, not the one that went
// with the first application.
#include "manual_clock.h"
#include "wait.h"

#include <solid_oidc/authenticator.h>
#include <solid_oidc/errors.h>

#include <plovar/settings.h>

#include <QCoreApplication>
#include <QTest>

using namespace solid_oidc;

namespace {

// This executable's redirect port (support/free_redirect_port.cpp).
int listenerPort() { return solid_oidc::redirectPort(); }

class SilentLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl &) override { return true; }
};

std::shared_ptr<const Client> testClient() {
    const QJsonObject metadata{{"issuer", "http://localhost:9/"},
                               {"authorization_endpoint", "http://localhost:9/auth"},
                               {"token_endpoint", "http://localhost:9/token"}};
    return std::make_shared<const Client>(
        std::make_shared<const Issuer>(OpenIdProviderMetadata(metadata)), "client-1", "secret-1");
}

} // namespace

class TestOidcListenerLifetime : public QObject {
    Q_OBJECT

private slots:
    void eachApplicationGetsAWorkingListener() {
        int argc = 1;
        char name[] = "test_oidc_listener_lifetime";
        char *argv[] = {name, nullptr};
        for (int round = 0; round < 2; ++round) {
            QCoreApplication app(argc, argv);
            SilentLauncher launcher;
            LoginCanceller canceller;
            plovar::test::ManualClock clock;
            Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
            authenticator.setCanceller(&canceller);
            authenticator.setClock(&clock);
            QFuture<Credential> login = authenticator.authorize();
            QVERIFY2(isRedirectListenerOpen(listenerPort()), qPrintable(QString::number(round)));
            canceller.cancel();
            QVERIFY(plovar::test::waitFor(login, 30000));
            QVERIFY_THROWS_EXCEPTION(LoginCancelled, login.result());
            QVERIFY(!isRedirectListenerOpen(listenerPort()));
        }
    }
};

QTEST_APPLESS_MAIN(TestOidcListenerLifetime)
#include "test_oidc_listener_lifetime.moc"
