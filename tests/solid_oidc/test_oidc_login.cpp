// The whole login against the real Solid server: the auth data it answers,
// proofs accepted and refused by the pod, a refused login, secrets kept out
// of every log line, the token refresh, and logout.
#include "fake_http.h"
#include "login.h"
#include "manual_clock.h"
#include "solid_server.h"
#include "test_browser.h"
#include "wait.h"

#include <solid_oidc/credential.h>
#include <solid_oidc/http_util.h>
#include <solid_oidc/id_token.h>
#include <solid_oidc/issuer.h>
#include <solid_oidc/jwt.h>
#include <solid_oidc/solid_oidc.h>

#include <solid_oidc/authenticator.h>

#include <plovar/settings.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using namespace solid_oidc;
using namespace plovar::test;

namespace {

struct Reply {
    int status = 0;
    QByteArray body;
};

// An authenticated pod request with the given proof.
Reply podRequest(const QByteArray &method, const QUrl &url, const AuthData &auth,
                 const QString &proof, const QByteArray &body = {}) {
    HttpHeaders headers{{"Accept", "*/*"},
                        {"Authorization", "DPoP " + auth.accessToken.toLatin1()}};
    if (!proof.isEmpty())
        headers.append(qMakePair(QByteArray("DPoP"), proof.toLatin1()));
    if (!body.isEmpty())
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/turtle")));
    QFuture<HttpReply> reply = sendRequest(method, url, headers, body);
    if (!waitFor(reply, 30000))
        return {};
    return {reply.result().status, reply.result().body};
}

QString proofFor(const AuthData &auth, const QUrl &url, const QString &method) {
    return genDpopToken(url.toString(), auth.rsaInfo.rsa, auth.rsaInfo.pubKeyJwk, method);
}

bool portIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, solid_oidc::redirectPort());
}

// Every message of every category, while a test runs.
QMutex capturedLock;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    {
        QMutexLocker lock(&capturedLock);
        captured.append(QString::fromUtf8(context.category ? context.category : "") + ": " +
                        message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestOidcLogin : public QObject {
    Q_OBJECT

private:
    Account account;
    AuthData auth;

private slots:
    void initTestCase() {
        SolidServer &server = SolidServer::shared();
        account = server.createAccount("patient");
        QVERIFY(!account.webId.isEmpty());
    }

    void init() { QTRY_VERIFY_WITH_TIMEOUT(portIsFree(), 30000); }

    void webIdLeadsToItsIssuer() {
        QFuture<QString> issuer = getIssuer(account.webId);
        QCOMPARE(failureOf(issuer), QString());
        QCOMPARE(issuer.result(), SolidServer::shared().baseUrl().toString());
        QCOMPARE(failureOf(getIssuer(SolidServer::shared().baseUrl().toString() +
                                     "nobody/profile/card#me")),
                 QStringLiteral("Failed to load data! Try again in a while."));
    }

    void loginAnswersTheFullAuthData() {
        SolidServer &server = SolidServer::shared();
        QString error;
        auth = login(server, account, &error);
        QVERIFY2(!auth.accessToken.isEmpty(), qPrintable(error));

        QVERIFY(auth.client);
        QVERIFY(!auth.client->clientId().isEmpty());
        QVERIFY(!auth.client->clientSecret().isEmpty());
        QCOMPARE(auth.client->issuer().metadata().issuer().value(), server.baseUrl().toString());

        QVERIFY(auth.rsaInfo.rsa.publicKeyPem.startsWith("-----BEGIN PUBLIC KEY-----"));
        QVERIFY(auth.rsaInfo.rsa.privateKeyPem.bytes().startsWith("-----BEGIN "));
        QCOMPARE(auth.rsaInfo.pubKeyJwk.value("alg").toString(), QStringLiteral("RS256"));
        QCOMPARE(auth.rsaInfo.pubKeyJwk.value("kty").toString(), QStringLiteral("RSA"));
        QVERIFY(!auth.rsaInfo.pubKeyJwk.contains("d"));
        QVERIFY(auth.rsaInfo.privKeyJwk.contains("d"));
        QCOMPARE(pod_crypto::RsaPrivateKey::fromPem(auth.rsaInfo.rsa.privateKeyPem.bytes())
                     .value()
                     .bits(),
                 2048);

        QVERIFY(auth.authResponse);
        QVERIFY(auth.tokenResponse);
        QCOMPARE(auth.tokenResponse->accessToken().value(), auth.accessToken);
        QCOMPARE(auth.tokenResponse->tokenType().value(), QStringLiteral("DPoP"));
        QVERIFY(auth.idToken);
        QCOMPARE(auth.idToken->header().value("alg").toString(), QStringLiteral("ES256"));
        QCOMPARE(auth.idToken->claims().value("aud").toString(), auth.client->clientId());
        QVERIFY(!auth.refreshToken.isEmpty());
        QVERIFY2(auth.expiresIn > std::chrono::seconds(3500) &&
                     auth.expiresIn <= std::chrono::seconds(3600),
                 qPrintable(QString::number(auth.expiresIn.count())));

        const QUrl logoutUrl(auth.logoutUrl);
        QCOMPARE(logoutUrl.adjusted(QUrl::RemoveQuery),
                 server.baseUrl().resolved(QUrl(".oidc/session/end")));
        QCOMPARE(QUrlQuery(logoutUrl).queryItemValue("id_token_hint", QUrl::FullyDecoded),
                 auth.idToken->toCompactString());

        // The WebID is the seeded account's, in the access token and the ID token alike.
        QCOMPARE(auth.webId(), account.webId);
        QCOMPARE(auth.idToken->claims().value("webid").toString(), account.webId);
    }

    void idTokenVerifiesWithTheServersKeys() {
        QVERIFY(auth.idToken);
        QFuture<QJsonValue> jwks = get(auth.client->issuer().metadata().jwksUri().value());
        QVERIFY(waitFor(jwks));
        const IdToken::Expected expected{
            auth.client->issuer().metadata().issuer().value(), auth.client->clientId(),
            auth.authResponse->nonce().value(), QDateTime::currentDateTimeUtc()};
        const QJsonObject keys =
            QJsonDocument::fromJson(jwks.result().toString().toUtf8()).object();
        QVERIFY(!keys.value("keys").toArray().isEmpty());
        auth.idToken->verify(keys, expected);

        QStringList parts = auth.idToken->toCompactString().split('.');
        parts[2][5] = parts[2][5] == 'A' ? 'B' : 'A';
        const auto tampered = IdToken::parse(parts.join('.'));
        QVERIFY(tampered);
        QVERIFY_THROWS_EXCEPTION(LoginError, tampered->verify(keys, expected));
    }

    void podAcceptsFreshProofsAndRefusesReplayedOrMisdirectedOnes() {
        QVERIFY(!auth.accessToken.isEmpty());
        const QUrl file = account.podRoot.resolved(QUrl("private/note.ttl"));
        const QUrl other = account.podRoot.resolved(QUrl("private/other.ttl"));
        const QByteArray turtle = "<#n> <http://purl.org/dc/terms/title> \"note\".\n";
        QCOMPARE(podRequest("PUT", file, auth, proofFor(auth, file, "PUT"), turtle).status, 201);
        QCOMPARE(podRequest("PUT", other, auth, proofFor(auth, other, "PUT"), turtle).status, 201);

        const QString proof = proofFor(auth, file, "GET");
        const Reply fresh = podRequest("GET", file, auth, proof);
        QCOMPARE(fresh.status, 200);
        QVERIFY(fresh.body.contains("note"));
        // The same proof again, a proof for another file, or for another method: anonymous.
        QCOMPARE(podRequest("GET", file, auth, proof).status, 401);
        QCOMPARE(podRequest("GET", file, auth, proofFor(auth, other, "GET")).status, 401);
        QCOMPARE(podRequest("GET", file, auth, proofFor(auth, file, "POST")).status, 401);
        QCOMPARE(podRequest("GET", file, auth, QString()).status, 401);
        // The proof leaves out the query, as the pod compares it.
        QUrl withQuery = file;
        withQuery.setQuery("view=1");
        QCOMPARE(podRequest("GET", withQuery, auth, proofFor(auth, withQuery, "GET")).status, 200);
    }

    // The caller may start making the key pair first (it then runs beside the
    // issuer lookup); the login signs with that pair, and a pair that could
    // not be made ends the login with its message before the browser opens.
    void loginUsesTheKeyPairStartedBeforeIt() {
        const RsaInfo pair = valueOf(genRsaKeyPair());
        TestBrowser browser(account);
        LoginOptions options;
        options.launcher = &browser;
        options.keyPair = QtFuture::makeReadyFuture(pair);
        QFuture<AuthData> future =
            authenticate(SolidServer::shared().baseUrl(), defaultScopes(), options);
        QCOMPARE(failureOf(future, 120000), QString());
        const AuthData keyed = future.result();
        QCOMPARE(keyed.rsaInfo.pubKeyJwk, pair.pubKeyJwk);
        // A private file: only a valid proof made with the pair opens it.
        const QUrl file = account.podRoot.resolved(QUrl("private/note.ttl"));
        QCOMPARE(podRequest("GET", file, keyed, proofFor(keyed, file, "GET")).status, 200);

        TestBrowser unused(account);
        options.launcher = &unused;
        options.keyPair = QtFuture::makeExceptionalFuture<RsaInfo>(std::make_exception_ptr(
            LoginError(QStringLiteral("The login's key could not be made: no entropy"))));
        QCOMPARE(failureOf(authenticate(SolidServer::shared().baseUrl(), defaultScopes(), options)),
                 QStringLiteral("The login's key could not be made: no entropy"));
        QVERIFY(unused.openedUrls().isEmpty());
        QVERIFY(portIsFree());
    }

    void cancelledLoginFailsWithTheServersError() {
        SolidServer &server = SolidServer::shared();
        TestBrowser browser(account, TestBrowser::Mode::Cancel);
        LoginOptions options;
        options.launcher = &browser;
        const QString failure = failureOf(authenticate(server.baseUrl(), defaultScopes(), options));
        QVERIFY2(failure.startsWith("OpenIdException(access_denied)"), qPrintable(failure));
        // The page reaches the browser just after the login has failed.
        QTRY_COMPARE_WITH_TIMEOUT(browser.listenerStatus(), 200, 30000);
        QVERIFY(browser.listenerPage().contains("Login failed"));
        QVERIFY(portIsFree());
    }

    void loginThatNeverReturnsCanBeCancelled() {
        SolidServer &server = SolidServer::shared();
        TestBrowser browser(account, TestBrowser::Mode::WrongPassword);
        LoginCanceller canceller;
        LoginOptions options;
        options.launcher = &browser;
        options.canceller = &canceller;
        QFuture<AuthData> login = authenticate(server.baseUrl(), defaultScopes(), options);
        QTRY_VERIFY_WITH_TIMEOUT(!browser.openedUrls().isEmpty() && browser.isDone(), 30000);
        QCOMPARE(browser.error(), QStringLiteral("Invalid email/password combination."));
        QVERIFY(!login.isFinished());
        canceller.cancel();
        QVERIFY(waitFor(login, 30000));
        QVERIFY_THROWS_EXCEPTION(LoginCancelled, login.result());
        QVERIFY(portIsFree());
    }

    void browserThatCannotOpenFailsTheLogin() {
        TestBrowser browser(account, TestBrowser::Mode::Refuse);
        LoginOptions options;
        options.launcher = &browser;
        const QString failure =
            failureOf(authenticate(SolidServer::shared().baseUrl(), defaultScopes(), options));
        // The authorization address's query (state, challenge, client id) stays out of the text.
        QCOMPARE(failure,
                 "Could not launch " + SolidServer::shared().baseUrl().toString() + ".oidc/auth");
        QCOMPARE(browser.openedUrls().size(), 1);
        QVERIFY(portIsFree());
    }

    void noSecretReachesTheLog() {
        captured.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        previousHandler = qInstallMessageHandler(capture);
        TestBrowser browser(account);
        LoginOptions options;
        options.launcher = &browser;
        QFuture<AuthData> future =
            authenticate(SolidServer::shared().baseUrl(), defaultScopes(), options);
        const bool finished = waitFor(future, 120000);
        AuthData logged;
        if (finished && !future.isCanceled()) {
            try {
                logged = future.result();
                // A pod request and a logout are part of the session too.
                const QUrl file = account.podRoot.resolved(QUrl("private/note.ttl"));
                podRequest("GET", file, logged, proofFor(logged, file, "GET"));
                ManualClock clock;
                QFuture<bool> out = logout(logged.logoutUrl, &browser, &clock);
                QTRY_VERIFY_WITH_TIMEOUT(browser.isDone(), 30000);
                clock.advance(std::chrono::seconds(4));
                waitFor(out);
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        }
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
        QVERIFY(finished);
        QVERIFY(!logged.accessToken.isEmpty());

        const QString code =
            QUrlQuery(browser.deliveredRedirect()).queryItemValue("code", QUrl::FullyDecoded);
        QVERIFY(!code.isEmpty());
        const QUrlQuery authorization(browser.openedUrls().value(0));
        const QStringList pemLines =
            QString::fromLatin1(logged.rsaInfo.rsa.privateKeyPem.bytes()).split('\n');
        const QMap<QString, QString> secrets{
            {"access token", logged.accessToken},
            {"ID token", logged.idToken->toCompactString()},
            {"ID token signature", logged.idToken->toCompactString().section('.', 2)},
            {"refresh token", logged.refreshToken},
            {"authorization code", code},
            {"state", authorization.queryItemValue("state")},
            {"code challenge", authorization.queryItemValue("code_challenge")},
            {"client secret", logged.client->clientSecret()},
            {"private key PEM", pemLines.value(1)},
            {"private key PEM, later line", pemLines.value(10)},
            {"private exponent", logged.rsaInfo.privKeyJwk.value("d").toString().left(40)},
        };
        const QString all = captured.join('\n');
        QVERIFY2(captured.size() > 5, "the log captured nothing: the check would prove nothing");
        QVERIFY(all.contains("plovar.oidc"));
        for (auto it = secrets.begin(); it != secrets.end(); ++it) {
            QVERIFY2(it.value().size() >= 16, qPrintable(it.key()));
            QVERIFY2(!all.contains(it.value()), qPrintable(it.key() + " appears in the log"));
        }
    }

    void expiredAccessTokenIsRenewedWithTheRefreshToken() {
        QVERIFY(auth.authResponse);
        ManualClock clock;
        Credential credential = *auth.authResponse;
        credential.setClock(&clock);
        const RsaInfo keys = auth.rsaInfo;
        credential.setProofMaker([keys](const QString &url, const QString &method) {
            return genDpopToken(url, keys.rsa, keys.pubKeyJwk, method);
        });
        QFuture<TokenResponse> same = credential.getTokenResponse();
        QVERIFY(same.isFinished());
        QCOMPARE(same.result().accessToken().value(), auth.accessToken);

        clock.advance(std::chrono::hours(2));
        QFuture<TokenResponse> renewed = credential.getTokenResponse();
        QCOMPARE(failureOf(renewed), QString());
        const TokenResponse response = renewed.result();
        QVERIFY(response.accessToken().value() != auth.accessToken);
        QCOMPARE(response.refreshToken().value(), auth.refreshToken);
        QCOMPARE(response.tokenType().value(), QStringLiteral("DPoP"));

        AuthData renewedAuth = auth;
        renewedAuth.accessToken = response.accessToken().value();
        const QUrl file = account.podRoot.resolved(QUrl("private/note.ttl"));
        QCOMPARE(podRequest("GET", file, renewedAuth, proofFor(renewedAuth, file, "GET")).status,
                 200);
    }

    void discoveryIsAskedOncePerRun() {
        // The logins above discovered the server; it is answered from memory now.
        QFuture<std::shared_ptr<const Issuer>> issuer =
            Issuer::discover(SolidServer::shared().baseUrl());
        QVERIFY(issuer.isFinished());
        QCOMPARE(issuer.result()->metadata().issuer().value(),
                 SolidServer::shared().baseUrl().toString());
    }

    void logoutOpensTheEndSessionPageAndWaitsFourSeconds() {
        SolidServer &server = SolidServer::shared();
        QString error;
        const AuthData session = login(server, account, &error);
        QVERIFY2(!session.accessToken.isEmpty(), qPrintable(error));
        TestBrowser browser(account);
        ManualClock clock;
        QFuture<bool> out = logout(session.logoutUrl, &browser, &clock);
        QCOMPARE(browser.openedUrls(), QList<QUrl>({QUrl(session.logoutUrl)}));
        QTRY_VERIFY_WITH_TIMEOUT(browser.isDone(), 20000);
        QVERIFY2(browser.succeeded(), qPrintable(browser.error()));
        QCOMPARE(clock.requestedDelays(),
                 QList<std::chrono::milliseconds>({std::chrono::seconds(4)}));
        clock.advance(std::chrono::milliseconds(3999));
        QCoreApplication::processEvents();
        QVERIFY(!out.isFinished());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(waitFor(out, 30000));
        QVERIFY(out.result());
    }

    void logoutWithoutEndSessionEndpointFinishesLocally() {
        TestBrowser browser(account);
        ManualClock clock;
        QFuture<bool> out = logout("null", &browser, &clock);
        QVERIFY(out.isFinished());
        QVERIFY(out.result());
        QVERIFY(browser.openedUrls().isEmpty());
        QVERIFY(clock.requestedDelays().isEmpty());
    }

    void logoutThatCannotOpenFailsAtOnceWithoutTheHint() {
        TestBrowser browser(account, TestBrowser::Mode::Refuse);
        ManualClock clock;
        const QString url = SolidServer::shared().baseUrl().toString() +
                            ".oidc/session/end?id_token_hint=secret.token.value";
        const QString failure = failureOf(logout(url, &browser, &clock));
        QCOMPARE(failure, "Could not launch " + SolidServer::shared().baseUrl().toString() +
                              ".oidc/session/end");
        QVERIFY(clock.requestedDelays().isEmpty());
        // Plain http to another host is never opened.
        TestBrowser unused(account);
        QVERIFY(!failureOf(logout("http://idp.example/end", &unused, &clock)).isEmpty());
        QVERIFY(unused.openedUrls().isEmpty());
    }

    // ---- Faults the real server never shows, from a canned stub -------------

    void discoveryRefusesAConfigurationOfAnotherIssuer() {
        FakeHttp fake;
        fake.on("/.well-known/openid-configuration",
                {200, "application/json", "{\"issuer\":\"https://evil.example/\"}"});
        const QString failure = failureOf(Issuer::discover(fake.url("/")));
        QVERIFY2(failure.contains("names another issuer"), qPrintable(failure));

        FakeHttp slashless;
        slashless.on(
            "/.well-known/openid-configuration",
            {200, "application/json",
             QJsonDocument(QJsonObject{{"issuer", slashless.url("").toString()}}).toJson()});
        QCOMPARE(failureOf(Issuer::discover(slashless.url("/"))), QString());
        QCOMPARE(slashless.seen.size(), 1);
        QVERIFY(Issuer::discover(slashless.url("/")).isFinished());
        QCOMPARE(slashless.seen.size(), 1);
    }

    void registrationSendsItsBodyInOrderAndNeeds201() {
        FakeHttp fake;
        fake.on("/reg", {200, "application/json", "{\"client_id\":\"a\",\"client_secret\":\"b\"}"});
        QCOMPARE(failureOf(clientDynamicReg(fake.url("/reg"), {"http://localhost:4400/"},
                                            "client_secret_basic", defaultScopes())),
                 QStringLiteral("Failed to load data! Try again in a while."));
        QCOMPARE(fake.seen.size(), 1);
        const QByteArray expected =
            "{\"application_type\":\"web\",\"scope\":\"openid profile offline_access webid\","
            "\"grant_types\":[\"authorization_code\",\"refresh_token\"],"
            "\"redirect_uris\":[\"http://localhost:4400/\"],"
            "\"token_endpoint_auth_method\":\"client_secret_basic\"}";
        QCOMPARE(fake.seen[0].body, expected);
        QCOMPARE(fake.seen[0].headers.value("content-type"), QByteArray("application/json"));

        fake.on("/reg", {201, "application/json", "{\"client_id\":\"a\",\"client_secret\":\"b\"}"});
        QFuture<QString> registered = clientDynamicReg(fake.url("/reg"), {"x"}, "m", {"openid"});
        QCOMPARE(failureOf(registered), QString());
        const QString body = QStringLiteral("{\"client_id\":\"a\",\"client_secret\":\"b\"}");
        QCOMPARE(registered.result(), body);
    }

    void loginStopsOnMetadataItCannotUse_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("failure");
        QTest::newRow("one method without basic")
            << QJsonObject{{"registration_endpoint", "/reg"},
                           {"token_endpoint", "/token"},
                           {"token_endpoint_auth_methods_supported",
                            QJsonArray{"client_secret_post"}}}
            << "The issuer offers no usable client authentication method.";
        QTest::newRow("keys over plain http to another host")
            << QJsonObject{{"registration_endpoint", "/reg"},
                           {"token_endpoint", "/token"},
                           {"jwks_uri", "http://idp.example/jwks"},
                           {"token_endpoint_auth_methods_supported", "client_secret_basic"}}
            << "The issuer's endpoints must use https://.";
        QTest::newRow("no registration endpoint")
            << QJsonObject{{"token_endpoint", "/token"},
                           {"token_endpoint_auth_methods_supported",
                            QJsonArray{"client_secret_basic"}}}
            << "The issuer names no registration or token endpoint.";
        QTest::newRow("registration answers 200")
            << QJsonObject{{"registration_endpoint", "/reg200"},
                           {"token_endpoint", "/token"},
                           {"token_endpoint_auth_methods_supported", "client_secret_basic"}}
            << "Failed to load data! Try again in a while.";
        QTest::newRow("registration without secret")
            << QJsonObject{{"registration_endpoint", "/regnosecret"},
                           {"token_endpoint", "/token"},
                           {"token_endpoint_auth_methods_supported", "client_secret_basic"}}
            << "The server's registration answer holds no client id and secret.";
    }

    void loginStopsOnMetadataItCannotUse() {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, failure);
        FakeHttp fake;
        QJsonObject document{{"issuer", fake.url("/").toString()}};
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            const QString value = it.value().toString();
            document.insert(it.key(), value.startsWith('/') ? QJsonValue(fake.url(value).toString())
                                                            : it.value());
        }
        fake.on("/.well-known/openid-configuration",
                {200, "application/json", QJsonDocument(document).toJson()});
        fake.on("/reg200",
                {200, "application/json", "{\"client_id\":\"a\",\"client_secret\":\"b\"}"});
        fake.on("/regnosecret", {201, "application/json", "{\"client_id\":\"a\"}"});
        TestBrowser browser(account, TestBrowser::Mode::Ignore);
        LoginOptions options;
        options.launcher = &browser;
        QCOMPARE(failureOf(authenticate(fake.url("/"), defaultScopes(), options)), failure);
        QVERIFY(browser.openedUrls().isEmpty());
    }

    void loginRefusesAPlainHttpServer() {
        const QString failure =
            failureOf(authenticate(QUrl("http://idp.example/"), defaultScopes()));
        QVERIFY2(failure.contains("https"), qPrintable(failure));
    }

    void profileFetchNeeds200() {
        FakeHttp fake;
        fake.on("/card", {200, "text/turtle", "<#me> a <http://xmlns.com/foaf/0.1/Person>."});
        QFuture<QString> profile = fetchProfileData(fake.url("/card"));
        QCOMPARE(failureOf(profile), QString());
        QVERIFY(profile.result().contains("foaf"));
        QCOMPARE(fake.seen.value(0).headers.value("content-type"), QByteArray("text/turtle"));
        QVERIFY(!fake.seen.value(0).headers.contains("authorization"));
        QCOMPARE(failureOf(fetchProfileData(fake.url("/missing"))),
                 QStringLiteral("Failed to load data! Try again in a while."));
    }
};

QTEST_GUILESS_MAIN(TestOidcLogin)
#include "test_oidc_login.moc"
