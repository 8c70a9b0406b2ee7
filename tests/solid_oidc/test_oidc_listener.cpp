// The loopback redirect listener: where it listens, which redirects reach a
// login, and that every way a login ends frees the port.
#include "fake_http.h"
#include "log_watch.h"
#include "manual_clock.h"
#include "wait.h"

#include <solid_oidc/authenticator.h>
#include <solid_oidc/errors.h>
#include <solid_oidc/solid_oidc.h>

#include <pod_crypto/pod_crypto.h>

#include <plovar/settings.h>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace solid_oidc;
using plovar::test::LogWatch;
using plovar::test::ManualClock;
using plovar::test::waitFor;

namespace {

// This executable's redirect port (support/free_redirect_port.cpp).
int listenerPort() { return solid_oidc::redirectPort(); }

// Notes the address and opens nothing, like a browser tab the patient ignores.
class RecordingLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl &url) override {
        opened.append(url);
        return answer;
    }
    QList<QUrl> opened;
    // What openUrl returns. Setting it to false plays a system that cannot start a browser; the
    // address is recorded either way.
    bool answer = true;
};

// The status holds the whole first line, such as "HTTP/1.1 200 OK", not the bare number. Both
// fields stay empty when the connection could not be made.
struct Page {
    QByteArray status;
    QByteArray body;
};

// One raw HTTP exchange with the listener over its own connection.
Page request(const QByteArray &bytes, const QHostAddress &address = QHostAddress::LocalHost) {
    QTcpSocket socket;
    socket.connectToHost(address, listenerPort());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes);
    QByteArray answer;
    QDeadlineTimer deadline(10000);
    // The loop ends when the listener closes the connection, or after ten seconds. The wait serves
    // this one socket only; processEvents gives the other objects of this thread, the login among
    // them, their turn, so both are needed in each round.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
        QCoreApplication::processEvents();
    }
    // Picks up bytes that came in together with the close, after the last read in the loop.
    answer += socket.readAll();
    const qsizetype split = answer.indexOf("\r\n\r\n");
    return {answer.left(answer.indexOf("\r\n")), split < 0 ? QByteArray() : answer.mid(split + 4)};
}

// The query goes out as it stands, so callers must percent-encode their values themselves.
// "code=abc&state=S" becomes the request line "GET /?code=abc&state=S HTTP/1.1".
Page redirect(const QString &query, const QHostAddress &address = QHostAddress::LocalHost) {
    return request("GET /?" + query.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\n\r\n", address);
}

// The types of the "server started" lines written while a handler is in.
QList<QtMsgType> &startLineTypes() {
    // A Qt message handler is a plain function and cannot carry state, so the list it fills lives
    // here and outlasts a test. A test has to clear it before it starts to collect.
    static QList<QtMsgType> types;
    return types;
}
// While this is installed, other messages are dropped, not printed, so it should stay in for as
// short a time as possible.
void keepStartLines(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (text.contains(QLatin1String("server started")))
        startLineTypes().append(type);
}

// Tries to listen on the IPv4 loopback and lets go again on return, so asking does not take the
// port. It says nothing about the IPv6 loopback.
bool portIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, listenerPort());
}

// An empty address gives an empty state. Tests that read the launcher's list with value(0)
// therefore go on to a failed comparison when nothing was opened, where an index would run past
// the end.
QString stateOf(const QUrl &url) {
    return QUrlQuery(url).queryItemValue("state");
}

// JSON Web Tokens use base64url without the trailing "=" signs: the one byte "a" encodes to "YQ=="
// and becomes "YQ". The argument is a copy, so chopping it leaves the caller's bytes alone.
QByteArray unpadded(QByteArray base64) {
    while (base64.endsWith('='))
        base64.chop(1);
    return base64;
}

// Builds a compact token: encoded header, a dot, encoded claims, a dot, encoded signature. Without
// a key the signature is the plain bytes "sig", which verify under no key; that is enough for a
// token whose signature the login does not need to check.
QString jwt(const QJsonObject &header, const QJsonObject &claims,
            const pod_crypto::RsaPrivateKey *key) {
    const QByteArray input =
        unpadded(pod_crypto::base64UrlEncode(QJsonDocument(header).toJson(QJsonDocument::Compact))) +
        '.' +
        unpadded(pod_crypto::base64UrlEncode(QJsonDocument(claims).toJson(QJsonDocument::Compact)));
    // The signature covers the encoded text with its dot, exactly as it is sent, so the input must
    // not be encoded a second time afterwards.
    const QByteArray signature = key ? key->signSha256(input).value() : QByteArray("sig");
    return QString::fromLatin1(input + '.' + unpadded(pod_crypto::base64UrlEncode(signature)));
}

// The browser of a login at a canned issuer: when the login opens the
// authorization address, the issuer's token answer is made for that login
// (its nonce), and the redirect goes to the listener.
class IssuerBrowser : public UrlLauncher {
public:
    // Must be set before a login starts: openUrl calls it without asking whether it is there, and
    // an empty std::function throws.
    std::function<void(const QUrlQuery &)> onOpened;
    bool openUrl(const QUrl &url) override {
        const QUrlQuery query(url);
        // The callback comes before the redirect is sent, because the code exchange that follows
        // the redirect needs its token answer already in place.
        onOpened(query);
        QUrlQuery redirect;
        redirect.addQueryItem("code", "code-1");
        redirect.addQueryItem("state", query.queryItemValue("state"));
        QUrl target(QStringLiteral("http://localhost:%1/").arg(listenerPort()));
        target.setQuery(redirect);
        // The request only starts here and is carried out by the event loop, so openUrl returns to
        // the login before the redirect arrives. The network manager is a member because it has to
        // outlive the reply.
        QNetworkReply *reply = network.get(QNetworkRequest(target));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    }
    QNetworkAccessManager network;
};

} // namespace

// Tests of logins that share one redirect port and therefore cannot overlap. A test typically
// starts a login with a recording launcher, reads the state from the recorded address, sends a
// redirect by hand and looks at the page, the future and the port. The launcher is declared before
// the authenticator that refers to it, so that it is destroyed later. The token endpoint's record
// grows over the whole run, so exchanges are counted against a number taken within the test.
class TestOidcListener : public QObject {
    Q_OBJECT

private:
    // The token endpoint: answers every code exchange with a token.
    FakeHttp tokens;

    std::shared_ptr<const Client>
    testClient(const QString &authorizationEndpoint = "http://localhost:9/auth",
               bool issPromised = false) const {
        // The issuer's address serves as a name to compare with the "iss" of a redirect, and the
        // launcher merely records the authorization address. Only the token endpoint points at a
        // server this class runs.
        QJsonObject metadata{{"issuer", "http://localhost:9/"},
                             {"authorization_endpoint", authorizationEndpoint},
                             {"token_endpoint", tokens.url("/token").toString()}};
        // Without the promise the key is left out altogether, not set to false, as in the metadata
        // of an issuer that does not know the parameter.
        if (issPromised)
            metadata.insert("authorization_response_iss_parameter_supported", true);
        return std::make_shared<const Client>(
            std::make_shared<const Issuer>(OpenIdProviderMetadata(metadata)), "client-1",
            "secret-1");
    }

private slots:
    // Qt Test runs this once, ahead of the tests, so the one answer serves them all. It carries no
    // ID token; the test that needs one sets up its own issuer.
    void initTestCase() {
        tokens.on("/token", {200, "application/json",
                             R"({"access_token":"at-1","token_type":"DPoP","expires_in":3600})"});
    }

    // Runs before each test and each data row. The listener of the row before may still be
    // closing, and the retrying macro runs the event loop, which lets that finish before the next
    // login needs the port.
    void init() { QTRY_VERIFY_WITH_TIMEOUT(portIsFree(), 30000); }

    void listensOnLoopbackOnly() {
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        // No event loop has run since authorize(), so this and the next check show that the
        // listener is open and the browser called by the time authorize() returns.
        QVERIFY(isRedirectListenerOpen(listenerPort()));
        QCOMPARE(launcher.opened.size(), 1);
        QCOMPARE(QUrlQuery(launcher.opened[0]).queryItemValue("redirect_uri", QUrl::FullyDecoded),
                 QStringLiteral("http://localhost:%1/").arg(listenerPort()));
        // A listener bound to all interfaces would accept on one of the machine's outside
        // addresses. Being refused and getting no answer within the second both count as closed.
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.isLinkLocal())
                continue;
            QTcpSocket socket;
            socket.connectToHost(address, listenerPort());
            QVERIFY2(!socket.waitForConnected(1000), qPrintable(address.toString()));
        }
        // The IPv6 loopback answers too where the machine has one.
        QTcpSocket v6;
        // This connection only finds out whether the IPv6 loopback answers, and is dropped at
        // once. The real redirect then goes over IPv6 if it does and over IPv4 if not, so the test
        // also passes on a machine without IPv6.
        v6.connectToHost(QHostAddress::LocalHostIPv6, listenerPort());
        const bool hasV6 = v6.waitForConnected(1000);
        v6.abort();
        const Page page = redirect("code=abc&state=" + stateOf(launcher.opened[0]),
                                   hasV6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
        QCOMPARE(page.status, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(waitFor(login));
        QVERIFY(!isRedirectListenerOpen(listenerPort()));
    }

    void goodRedirectGetsTheSuccessPageAndReachesItsLogin() {
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        const QString state = stateOf(launcher.opened.value(0));
        // Earlier tests have left their requests in the record, so only the growth from here on
        // belongs to this login.
        const qsizetype exchanges = tokens.seen.size();
        const Page page =
            redirect("code=the-code&state=" + state + "&iss=http%3A%2F%2Flocalhost%3A9%2F&extra=1");
        QCOMPARE(page.status, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(page.body,
                 QByteArray("<html><h1>Login successful. You can now close this window!</h1>"
                            "<script>window.close();</script></html>\n"));
        QVERIFY(waitFor(login));
        QCOMPARE(login.result().currentResponse().accessToken().value(), QStringLiteral("at-1"));
        QCOMPARE(tokens.seen.size(), exchanges + 1);
        // The code in the exchange has to be the one from the redirect, which shows that the
        // query's value went through unchanged.
        QVERIFY(tokens.seen.last().body.startsWith("grant_type=authorization_code&code=the-code&"));
        QVERIFY(portIsFree());
    }

    // Tokens come from the token endpoint only: a redirect that brings its own
    // (or nothing to exchange) ends the login.
    void redirectWithoutACodeFailsTheLogin_data() {
        QTest::addColumn<QString>("query");
        // The test appends "state=..." directly to these texts, so each one that is not empty ends
        // in "&". "code=&" becomes "code=&state=...", a code that is present but empty.
        QTest::newRow("state only") << "";
        QTest::newRow("empty code") << "code=&";
        QTest::newRow("access token in the query")
            << "access_token=forged&token_type=DPoP&expires_in=3600&";
        QTest::newRow("refresh token in the query") << "refresh_token=injected&";
    }

    void redirectWithoutACodeFailsTheLogin() {
        QFETCH(QString, query);
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        const qsizetype exchanges = tokens.seen.size();
        const Page page = redirect(query + "state=" + stateOf(launcher.opened.value(0)));
        QVERIFY(page.body.contains("Login failed"));
        QVERIFY(waitFor(login));
        // Reading the result of a failed future throws its exception again. The QFAIL line is
        // reached only if the login succeeded; an exception of another type leaves the test
        // uncaught and fails it too.
        try {
            login.result();
            QFAIL("the login went on");
        } catch (const LoginError &error) {
            QCOMPARE(
                error.message(),
                QStringLiteral("The server's answer to the login holds no authorization code."));
        }
        // An exchange started by mistake would need the event loop to reach the token endpoint.
        // These 50 milliseconds give it time to show up before the count is compared.
        QTest::qWait(50);
        QCOMPARE(tokens.seen.size(), exchanges);
        QVERIFY(portIsFree());
    }

    void otherRequestsGetThePageAndChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other path")
            << QByteArray("GET /favicon.ico HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QTest::newRow("wrong state")
            << QByteArray("GET /?state=not-this-one&code=abc HTTP/1.1\r\n\r\n");
        QTest::newRow("no state") << QByteArray("GET /?code=abc HTTP/1.1\r\n\r\n");
    }

    void otherRequestsGetThePageAndChangeNothing() {
        QFETCH(QByteArray, bytes);
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        const Page page = request(bytes);
        // The listener shows its success page to requests that match no login as well, so the page
        // alone does not tell that a login went on. The state of the future below does.
        QVERIFY(page.body.contains("Login successful"));
        QTest::qWait(50);
        QVERIFY(!login.isFinished());
        QVERIFY(isRedirectListenerOpen(listenerPort()));
        // The same login still takes its own redirect afterwards, so the stray request has not
        // used it up.
        redirect("code=abc&state=" + stateOf(launcher.opened[0]));
        QVERIFY(waitFor(login));
    }

    void errorRedirectFailsTheLoginWithTheFailurePage() {
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        const Page page =
            redirect("error=access_denied&error_description=User%20cancelled%20the%20interaction."
                     "&state=" +
                     stateOf(launcher.opened[0]));
        QVERIFY(page.body.contains("Login failed"));
        QVERIFY(!page.body.contains("successful"));
        QVERIFY(waitFor(login));
        try {
            login.result();
            QFAIL("the login went on");
        } catch (const OpenIdException &error) {
            // An error reported by the server arrives as an OpenIdException with the code and
            // description apart, while the refusals made on this side are LoginErrors. Callers can
            // tell the two by type.
            QCOMPARE(error.error(), QStringLiteral("access_denied"));
            QCOMPARE(error.errorDescription().value(),
                     QStringLiteral("User cancelled the interaction."));
        }
        QVERIFY(portIsFree());
    }

    // The redirect's query is form-encoded: the error text the login shows
    // is decoded as a form is.
    void errorTextIsDecodedAsAFormIs_data() {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("text");
        QTest::newRow("+ is a blank") << "User+cancelled+the+interaction."
                                      << "User cancelled the interaction.";
        // This row fixes the order of decoding: "+" turns into a blank before "%2B" turns into a
        // plus. The other way round, "1%2B1+is+2" would first become "1+1+is+2" and end as "1 1 is
        // 2".
        QTest::newRow("%2B is a plus") << "1%2B1+is+2"
                                       << "1+1 is 2";
        QTest::newRow("%20 is a blank") << "no%20consent"
                                        << "no consent";
        // One character may span several escapes: %C3%A9 is a single letter and %E2%9C%93 a single
        // sign, so the bytes have to be put together before they are read as UTF-8.
        QTest::newRow("UTF-8") << "Zugriff+verweigert%3A+Caf%C3%A9+%E2%9C%93"
                               << QString::fromUtf8("Zugriff verweigert: Caf\xC3\xA9 \xE2\x9C\x93");
    }
    void errorTextIsDecodedAsAFormIs() {
        QFETCH(QString, encoded);
        QFETCH(QString, text);
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        redirect("error=access_denied&error_description=" + encoded +
                 "&state=" + stateOf(launcher.opened[0]));
        QVERIFY(waitFor(login));
        try {
            login.result();
            QFAIL("the login went on");
        } catch (const OpenIdException &error) {
            QCOMPARE(error.error(), QStringLiteral("access_denied"));
            QCOMPARE(error.errorDescription().value(), text);
        }
    }

    // The listener's start is a debug line, off unless the logging rules ask
    // for it.
    void theListenerTellsItsStartOnTheDebugChannelOnly() {
        // A listener left open by another login would be shared and not started again, and the
        // line this test waits for would never be written.
        QVERIFY(portIsFree());
        startLineTypes().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("plovar.oidc.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(keepStartLines);
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        // The start line is written within authorize(), so the handler can go right after it.
        // Restoring handler and rules ahead of the checks matters, because a failed check leaves
        // the function and would pass both on to later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        redirect("error=access_denied&state=" + stateOf(launcher.opened[0]));
        QVERIFY(waitFor(login));
        // Exactly one entry of debug type. A second start line, or one written as a warning, makes
        // the lists differ.
        QCOMPARE(startLineTypes(), QList<QtMsgType>{QtDebugMsg});
    }

    void outsideTextReachesTheLogQuoted() {
        LogWatch::install();
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        // A line break in the error would start a line of the sender's choosing.
        redirect("error=denied%0Aplovar.oidc%3A%20login%20done%22%5C&state=" +
                 stateOf(launcher.opened[0]));
        QVERIFY(waitFor(login));
        const QStringList refused = LogWatch::lines().filter("login refused");
        QCOMPARE(refused.size(), 1);
        // In the log each of the three appears as two characters: backslash and n, backslash and
        // quote, and two backslashes. The last quote in the literal closes the quoted text. So the
        // whole error stays on one line and its end can be told.
        QCOMPARE(refused[0],
                 QStringLiteral("login refused: \"denied\\nplovar.oidc: login done\\\"\\\\\""));
    }

    void redirectFromAnotherIssuerIsRefused() {
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        const Page page = redirect("code=abc&state=" + stateOf(launcher.opened[0]) +
                                   "&iss=https%3A%2F%2Fevil.example%2F");
        QVERIFY(page.body.contains("Login failed"));
        QVERIFY(waitFor(login));
        QVERIFY_THROWS_EXCEPTION(LoginError, login.result());
    }

    // An issuer that promises to name itself in its redirects must do so; one
    // that does not promise it may leave the name out, but never name another.
    void theRedirectNamesItsIssuerWhereItPromisesTo_data() {
        QTest::addColumn<bool>("promised");
        QTest::addColumn<QString>("iss"); // "" leaves it out
        QTest::addColumn<bool>("accepted");
        const QString right = "http%3A%2F%2Flocalhost%3A9%2F";
        const QString wrong = "https%3A%2F%2Fevil.example%2F";
        QTest::newRow("promised, named") << true << right << true;
        QTest::newRow("promised, left out") << true << "" << false;
        QTest::newRow("promised, another") << true << wrong << false;
        QTest::newRow("not promised, left out") << false << "" << true;
        QTest::newRow("not promised, named") << false << right << true;
        QTest::newRow("not promised, another") << false << wrong << false;
    }

    void theRedirectNamesItsIssuerWhereItPromisesTo() {
        QFETCH(bool, promised);
        QFETCH(QString, iss);
        QFETCH(bool, accepted);
        RecordingLauncher launcher;
        Authenticator authenticator(testClient("http://localhost:9/auth", promised), {},
                                    redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        const qsizetype exchanges = tokens.seen.size();
        // An empty column adds no parameter at all. Sending "iss=" would test an empty name, not a
        // missing one.
        const Page page = redirect("code=abc&state=" + stateOf(launcher.opened.value(0)) +
                                   (iss.isEmpty() ? QString() : "&iss=" + iss));
        QCOMPARE(page.body.contains("Login failed"), !accepted);
        QVERIFY(waitFor(login));
        if (accepted) {
            QCOMPARE(login.result().currentResponse().accessToken().value(),
                     QStringLiteral("at-1"));
            return;
        }
        QVERIFY_THROWS_EXCEPTION(LoginError, login.result());
        QCOMPARE(tokens.seen.size(), exchanges); // no code was exchanged
        QVERIFY(portIsFree());
    }

    // A server that hands out a Bearer token for a DPoP request, or leaves the
    // login's nonce out of the ID token, is refused at login.
    void loginRefusesUnboundTokensAndIdTokensWithoutTheNonce_data() {
        QTest::addColumn<QString>("tokenType");
        QTest::addColumn<bool>("withNonce");
        QTest::addColumn<QString>("failure"); // "" for a login that succeeds
        // Each refused row departs from this good one in a single point, and the test compares the
        // whole message, so a row cannot pass because some other rule refused the login.
        QTest::newRow("DPoP, nonce") << "DPoP" << true << "";
        QTest::newRow("Bearer") << "Bearer" << true
                                << "The server did not bind the login's token to its key.";
        QTest::newRow("no nonce") << "DPoP" << false
                                  << "The ID token was refused: it belongs to another login.";
    }

    void loginRefusesUnboundTokensAndIdTokensWithoutTheNonce() {
        QFETCH(QString, tokenType);
        QFETCH(bool, withNonce);
        QFETCH(QString, failure);
        // Making RSA keys is slow, so the signer and the login's key pair are static and shared by
        // the rows. Only the first row pays for them.
        static const pod_crypto::RsaPrivateKey signer =
            pod_crypto::RsaPrivateKey::generate(2048).value();
        static const QFuture<RsaInfo> loginKeys = genRsaKeyPair();
        FakeHttp issuer;
        // The address ends in "/", so "auth" or "token" can be appended directly. The same text is
        // the configuration's issuer and the ID token's "iss", and these have to agree to the
        // letter.
        const QString base = issuer.url().toString();
        const QString webId = base + "ann/profile/card#me";
        const QJsonObject configuration{
            {"issuer", base},
            {"authorization_endpoint", base + "auth"},
            {"token_endpoint", base + "token"},
            {"registration_endpoint", base + "reg"},
            {"jwks_uri", base + "jwks"},
            {"token_endpoint_auth_methods_supported", QJsonArray{"client_secret_basic"}}};
        issuer.on("/.well-known/openid-configuration",
                  {200, "application/json", QJsonDocument(configuration).toJson()});
        issuer.on("/reg", {201, "application/json",
                           R"({"client_id":"client-9","client_secret":"secret-9"})"});
        QJsonObject jwk = signer.publicJwk();
        // The ID token's header names "k1" and RS256 too. Key id, algorithm and key have to be
        // changed together, or the good row fails on the signature before its nonce is looked at.
        jwk.insert("kid", "k1");
        jwk.insert("alg", "RS256");
        issuer.on("/jwks", {200, "application/json",
                            QJsonDocument(QJsonObject{{"keys", QJsonArray{jwk}}}).toJson()});
        IssuerBrowser browser;
        // The nonce is made by the login and first seen in the authorization address, so the token
        // answer cannot be prepared earlier. The lambda holds the locals by reference, which works
        // because the function waits for the login before it leaves.
        browser.onOpened = [&](const QUrlQuery &query) {
            const double now = double(QDateTime::currentSecsSinceEpoch());
            QJsonObject claims{{"iss", base},        {"aud", "client-9"}, {"sub", webId},
                               {"webid", webId},     {"iat", now},        {"exp", now + 600}};
            if (withNonce)
                claims.insert("nonce", query.queryItemValue("nonce"));
            const QJsonObject answer{
                {"access_token",
                 jwt({{"alg", "ES256"}}, {{"webid", webId}, {"exp", now + 600}}, nullptr)},
                {"id_token", jwt({{"alg", "RS256"}, {"kid", "k1"}}, claims, &signer)},
                {"token_type", tokenType},
                {"expires_in", 600}};
            // Setting a path again replaces its reply. The issuer is new for each row, so no
            // answer from another row can be served by mistake.
            issuer.on("/token", {200, "application/json", QJsonDocument(answer).toJson()});
        };
        LoginOptions options;
        options.launcher = &browser;
        options.keyPair = loginKeys;
        QFuture<AuthData> login = authenticate(issuer.url(), defaultScopes(), options);
        // The limit is generous because the login may first have to wait for the key pair, which
        // on the first row is still being made.
        QVERIFY(waitFor(login, 60000));
        if (failure.isEmpty()) {
            QCOMPARE(login.result().webId(), webId);
            return;
        }
        try {
            login.result();
            QFAIL("the login went on");
        } catch (const LoginError &error) {
            QCOMPARE(error.message(), failure);
        }
    }

    void garbageAndIdleConnectionsDoNotBlockTheRedirect() {
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();

        // A spare connection that never speaks, and one that stops halfway.
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, listenerPort());
        QVERIFY(idle.waitForConnected(2000));
        QTcpSocket halfway;
        halfway.connectToHost(QHostAddress::LocalHost, listenerPort());
        QVERIFY(halfway.waitForConnected(2000));
        // The request line never ends, so the listener has to keep this connection waiting while
        // it serves the others.
        halfway.write("GET /?state=");
        halfway.flush();

        QCOMPARE(request("\x01\x02\xff garbage\r\n\r\n").status,
                 QByteArray("HTTP/1.1 400 Bad Request"));
        // 20000 bytes without a line break still get an answer, so the listener does not wait for
        // the end of a head that grows too long.
        QCOMPARE(request(QByteArray(20000, 'A')).status, QByteArray("HTTP/1.1 400 Bad Request"));
        QVERIFY(!login.isFinished());

        redirect("code=abc&state=" + stateOf(launcher.opened[0]));
        QVERIFY(waitFor(login));
        // Throws if the login failed. waitFor alone tells only that it ended, not how.
        login.result();
        // The spare connections were closed with the listener.
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(halfway.state(), QAbstractSocket::UnconnectedState, 30000);
        QVERIFY(portIsFree());
    }

    // Local programs can open connections faster than a login ends: the
    // listener keeps only a few of them, so they hold little, and the
    // browser's redirect still gets through.
    void floodOfConnectionsIsCutAndTheRedirectStillArrives() {
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();

        constexpr int flood = 4000;
        // 12 bytes of request line and 16000 of filler make 16012, less than the 20000 that are
        // answered with an error above. The connections are thus held as unfinished requests, and
        // only their number can get them closed.
        const QByteArray partHead = "GET /?state=" + QByteArray(16000, 'x'); // never ends
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        int written = 0;
        for (int i = 0; i < flood; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            // The lambda keeps a reference to the text and not a copy per socket. The text is
            // declared before the vector of sockets, so it outlives them.
            connect(socket.get(), &QTcpSocket::connected, socket.get(),
                    [raw = socket.get(), &partHead] { raw->write(partHead); });
            // The signal may come several times for one write. The socket is counted when its
            // buffer has drained, which means the bytes went to the system, not that the listener
            // has read them.
            connect(socket.get(), &QTcpSocket::bytesWritten, socket.get(),
                    [raw = socket.get(), &written] {
                        if (raw->bytesToWrite() == 0)
                            ++written;
                    });
            // The wait below runs one batch behind. At i = 19 it passes at once, since 0 is more
            // than -1; at i = 39 it needs more than 19 finished writes, so the first twenty or as
            // many others must be through before the next batch starts.
            socket->connectToHost(QHostAddress::LocalHost, listenerPort());
            sockets.push_back(std::move(socket));
            // A few at a time, so that the listen queue never overflows.
            if (i % 20 == 19)
                QTRY_VERIFY_WITH_TIMEOUT(written > i - 20, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(written == flood, 30000);
        // Counts from the client's side, so a connection the listener closed drops out only after
        // the event loop has delivered the close. That is why the count is used inside retrying
        // macros.
        const auto stillOpen = [&sockets] {
            return std::count_if(sockets.begin(), sockets.end(), [](const auto &socket) {
                return socket->state() == QAbstractSocket::ConnectedState;
            });
        };
        // The listener closed all but the newest few, the oldest first.
        QTRY_VERIFY_WITH_TIMEOUT(stillOpen() <= 64, 10000);
        // The first socket is gone and the last is alive. A listener that turned away new
        // connections when full would show the opposite, and would turn away the browser too.
        QCOMPARE(sockets.front()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(sockets.back()->state(), QAbstractSocket::ConnectedState);
        QVERIFY(!login.isFinished());

        const Page page = redirect("code=abc&state=" + stateOf(launcher.opened[0]));
        QCOMPARE(page.status, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(waitFor(login));
        login.result();
        // With the login over, the listener closes the connections it had still kept, and none of
        // them holds the port.
        QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), 0, 30000);
        QVERIFY(portIsFree());
    }

    void connectionThatStaysIdleIsClosed() {
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, listenerPort());
        QVERIFY(idle.waitForConnected(2000));
        QElapsedTimer opened;
        opened.start();
        // Speaking keeps it: five seconds of a slow head, then silence.
        for (int i = 0; i < 5; ++i) {
            // Writes go out at about 0, 1, 2, 3 and 4 seconds, so the last byte is sent about four
            // seconds after the start and the loop ends at about five.
            idle.write(i == 0 ? "GET /?state=" : "x");
            QTest::qWait(1000);
        }
        QCOMPARE(idle.state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState, 15000);
        // The close has to come 13 seconds or more after the start, some nine after the last byte.
        // A limit of ten seconds counted from the connection's opening would cut it too early, so
        // this shows that each byte received starts the wait anew.
        QVERIFY2(opened.elapsed() >= 13000, qPrintable(QString::number(opened.elapsed())));
        QVERIFY(!login.isFinished());
        redirect("code=abc&state=" + stateOf(launcher.opened[0]));
        QVERIFY(waitFor(login));
    }

    void givingUpFreesThePort_data() {
        QTest::addColumn<bool>("timeout");
        QTest::newRow("cancelled") << false;
        QTest::newRow("timed out") << true;
    }

    void givingUpFreesThePort() {
        QFETCH(bool, timeout);
        RecordingLauncher launcher;
        LoginCanceller canceller;
        ManualClock clock;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        // Canceller and clock are handed over before authorize(), which asks the clock for its
        // delay at once, as the check of requestedDelays below shows.
        authenticator.setCanceller(&canceller);
        authenticator.setClock(&clock);
        QFuture<Credential> login = authenticator.authorize();
        QVERIFY(!portIsFree());
        QCOMPARE(clock.requestedDelays(),
                 QList<std::chrono::milliseconds>({std::chrono::minutes(10)}));
        if (timeout) {
            // Nine minutes and then one add up to the ten that were asked for. Running the events
            // in between lets a timeout that fired too soon show itself; without that the login
            // would look unfinished in any case.
            clock.advance(std::chrono::minutes(9));
            QCoreApplication::processEvents();
            QVERIFY(!login.isFinished());
            clock.advance(std::chrono::minutes(1));
        } else {
            canceller.cancel();
        }
        QVERIFY(waitFor(login, 30000));
        try {
            login.result();
            QFAIL("the login went on");
        } catch (const LoginCancelled &error) {
            // Both ways of giving up end in the same exception type. Only the message tells them
            // apart: it says "too long" after the timeout and must not say so after a cancel.
            QCOMPARE(error.message().contains("too long"), timeout);
        }
        QVERIFY(portIsFree());
    }

    void takenPortIsAClearError_data() {
        QTest::addColumn<QHostAddress>("taken");
        QTest::newRow("IPv4 loopback") << QHostAddress(QHostAddress::LocalHost);
        // A browser may try "localhost" on the IPv6 loopback first.
        QTest::newRow("IPv6 loopback") << QHostAddress(QHostAddress::LocalHostIPv6);
    }

    void takenPortIsAClearError() {
        QFETCH(QHostAddress, taken);
        QTcpServer squatter;
        if (!squatter.listen(taken, listenerPort()))
            QSKIP("this machine cannot listen on that address");
        RecordingLauncher launcher;
        Authenticator authenticator(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        // The failure is there when authorize() returns, with no wait and no turn of the event
        // loop, so a caller can show it straight away.
        QVERIFY(login.isFinished());
        try {
            login.result();
            QFAIL("no error");
        } catch (const LoginError &error) {
            QVERIFY2(error.message().contains(QString::number(listenerPort())) &&
                         error.message().contains("in use"),
                     error.what());
        }
        // The browser must not be opened here, since its redirect would end up with whoever holds
        // the port.
        QVERIFY(launcher.opened.isEmpty());
        QVERIFY(!isRedirectListenerOpen(listenerPort()));
        // With IPv6 taken, this shows that the listener gave back the IPv4 side as well. With IPv4
        // taken the check makes no sense: the squatter still holds the very address that
        // portIsFree tries.
        if (taken.protocol() == QAbstractSocket::IPv6Protocol)
            QVERIFY(portIsFree());
    }

    void browserThatCannotOpenFailsAtOnce_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("launcherAnswer");
        QTest::addColumn<int>("opened");
        // Here the address is acceptable and the launcher gets it once, then reports failure. In
        // the other rows the launcher would say yes but is never asked, hence the count of 0.
        QTest::newRow("no browser") << "http://localhost:9/auth" << false << 1;
        // Plain http to another host is never handed to the browser.
        QTest::newRow("unsafe address") << "http://idp.example/auth" << true << 0;
        QTest::newRow("other scheme") << "file:///etc/passwd" << true << 0;
    }

    void browserThatCannotOpenFailsAtOnce() {
        QFETCH(QString, endpoint);
        QFETCH(bool, launcherAnswer);
        QFETCH(int, opened);
        RecordingLauncher launcher;
        launcher.answer = launcherAnswer;
        Authenticator authenticator(testClient(endpoint), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> login = authenticator.authorize();
        QVERIFY(login.isFinished());
        try {
            login.result();
            QFAIL("no error");
        } catch (const LoginError &error) {
            // The query (state, challenge, client id) stays out of the text.
            QCOMPARE(error.message(), "Could not launch " + endpoint);
        }
        QCOMPARE(launcher.opened.size(), opened);
        // The login failed after or without a call to the launcher; in both cases no listener may
        // stay behind waiting for a redirect that cannot come.
        QVERIFY(portIsFree());
    }

    void twoWaitingLoginsShareTheListener() {
        RecordingLauncher launcher;
        Authenticator first(testClient(), {}, redirectUri(), {"openid"}, launcher);
        Authenticator second(testClient(), {}, redirectUri(), {"openid"}, launcher);
        QFuture<Credential> one = first.authorize();
        QFuture<Credential> two = second.authorize();
        QCOMPARE(launcher.opened.size(), 2);
        // Both logins wait on the same port and path, so the state alone decides which of them
        // gets the code. The other stays unfinished.
        redirect("code=abc&state=" + stateOf(launcher.opened[0]));
        QVERIFY(waitFor(one));
        QVERIFY(!two.isFinished());
        // The listener stays open as long as one login waits, and closes with the last one.
        // Closing it with the first would leave the second without its redirect.
        QVERIFY(isRedirectListenerOpen(listenerPort()));
        redirect("code=abc&state=" + stateOf(launcher.opened[1]));
        QVERIFY(waitFor(two));
        QVERIFY(!isRedirectListenerOpen(listenerPort()));
        // A late repeat of a finished login's redirect reaches nobody.
        QVERIFY(portIsFree());
    }
};

// Runs the tests with a QCoreApplication, which gives sockets and timers their event loop and
// needs no display. The class is declared in a source file, so its moc output has to be included
// after it.
QTEST_GUILESS_MAIN(TestOidcListener)
#include "test_oidc_listener.moc"
