// The login library's pure parts: PKCE, proofs and the signer, ID token
// checks, token responses, reply decoding and the flow's addresses.
#include "capture_server.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "wait.h"

#include <solid_oidc/credential.h>
#include <solid_oidc/errors.h>
#include <solid_oidc/flow.h>
#include <solid_oidc/http_util.h>
#include <solid_oidc/id_token.h>
#include <solid_oidc/issuer.h>
#include <solid_oidc/jwt.h>
#include <solid_oidc/ordered_json.h>
#include <solid_oidc/solid_oidc.h>
#include <solid_oidc/token_response.h>

#include <plovar/settings.h>
#include <pod_crypto/pod_crypto.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace solid_oidc;
using plovar::test::ManualClock;

namespace {

QJsonObject decodePart(const QString &part) {
    const auto bytes = pod_crypto::base64UrlDecode(part.toLatin1());
    return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
}

// The members of a JSON object's text in the order they were written.
QStringList memberOrder(const QString &part) {
    const QByteArray json = *pod_crypto::base64UrlDecode(part.toLatin1());
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Top-level keys only: find each key's position in the text.
    QList<QPair<qsizetype, QString>> positions;
    for (const QString &key : object.keys())
        positions.append({json.indexOf("\"" + key.toUtf8() + "\":"), key});
    std::sort(positions.begin(), positions.end());
    for (const auto &position : positions)
        keys.append(position.second);
    return keys;
}

std::shared_ptr<const Client> clientOf(const QJsonObject &metadata) {
    return std::make_shared<const Client>(
        std::make_shared<const Issuer>(OpenIdProviderMetadata(metadata)),
        QStringLiteral("client-1"), QStringLiteral("secret-1"));
}

QString signJws(const QJsonObject &header, const QJsonObject &claims,
                const pod_crypto::RsaPrivateKey &key) {
    const QByteArray input =
        base64Unpadded(
            pod_crypto::base64UrlEncode(QJsonDocument(header).toJson(QJsonDocument::Compact))) +
        '.' +
        base64Unpadded(
            pod_crypto::base64UrlEncode(QJsonDocument(claims).toJson(QJsonDocument::Compact)));
    return QString::fromLatin1(input + '.' +
                               pod_crypto::base64UrlEncode(key.signSha256(input).value()));
}

// A JWT with the claims and no real signature, as decoders without a check see it.
QString unsignedToken(const QJsonObject &claims) {
    return QString::fromLatin1("e30." +
                               base64Unpadded(pod_crypto::base64UrlEncode(
                                   QJsonDocument(claims).toJson(QJsonDocument::Compact))) +
                               ".c2ln");
}

// Notes every request and sends it to a closed loopback port instead, so that
// nothing leaves the machine.
class DivertingNetwork : public QNetworkAccessManager {
public:
    QList<QUrl> asked;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *body) override {
        asked.append(request.url());
        return QNetworkAccessManager::createRequest(
            operation, QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/"))), body);
    }
};

} // namespace

class TestOidcUnits : public QObject {
    Q_OBJECT

private:
    pod_crypto::RsaPrivateKey key;
    RsaKeyPair keyPair;
    QJsonObject publicJwk;

private slots:
    void initTestCase() {
        auto generated = pod_crypto::RsaPrivateKey::generate(2048);
        QVERIFY2(generated.ok(), qPrintable(generated.error()));
        key = generated.value();
        keyPair.publicKeyPem = key.publicKeyPem();
        keyPair.privateKeyPem = key.toPkcs8Pem();
        publicJwk = key.publicJwk();
        publicJwk.insert("alg", "RS256");
    }

    // ---- PKCE -------------------------------------------------------------

    void pkceChallengeMatchesTheRfc7636Vector() {
        // RFC 7636, Appendix B.
        QCOMPARE(Flow::codeChallengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void flowDrawsStateVerifierAndNonceFromTheAlphabet() {
        const Flow flow = Flow::authorizationCodeWithPKCE(clientOf({}));
        static const QRegularExpression alphanumeric("^[0-9a-zA-Z]*$");
        QCOMPARE(flow.state().size(), 20);
        QCOMPARE(flow.nonce().size(), 16);
        QCOMPARE(flow.codeVerifier().size(), 96);
        QVERIFY(alphanumeric.match(flow.state()).hasMatch());
        QVERIFY(alphanumeric.match(flow.codeVerifier()).hasMatch());
        QCOMPARE(flow.codeChallenge().size(), 43);
        QVERIFY(!flow.codeChallenge().contains('='));
        QCOMPARE(flow.codeChallenge(), Flow::codeChallengeOf(flow.codeVerifier()));
        QVERIFY(Flow::authorizationCodeWithPKCE(clientOf({})).state() != flow.state());
        QCOMPARE(toString(flow.type()), QStringLiteral("FlowType.proofKeyForCodeExchange"));
    }

    void authorizationAddressHoldsExactlyTheFlowsParameters() {
        Flow flow = Flow::authorizationCodeWithPKCE(
            clientOf({{"authorization_endpoint", "https://idp.example/auth?tenant=x"}}));
        flow.addScopes({"openid", "profile", "offline_access", "webid"});
        flow.setRedirectUri(QUrl("http://localhost:4400/"));
        const QUrl uri = flow.authenticationUri();
        QCOMPARE(uri.adjusted(QUrl::RemoveQuery), QUrl("https://idp.example/auth"));
        QCOMPARE(uri.query(QUrl::FullyEncoded),
                 "response_type=code&scope=openid+profile+offline_access+webid&client_id=client-1"
                 "&redirect_uri=http%3A%2F%2Flocalhost%3A4400%2F&prompt=consent&state=" +
                     flow.state() + "&nonce=" + flow.nonce() +
                     "&code_challenge_method=S256&code_challenge=" + flow.codeChallenge());

        const Flow without = Flow::authorizationCodeWithPKCE(clientOf({}));
        QVERIFY_THROWS_EXCEPTION(LoginError, without.authenticationUri());
    }

    // ---- DPoP proofs and the signer ---------------------------------------

    void proofHasItsHeaderClaimsAndAValidSignature() {
        ManualClock clock(QDateTime::fromMSecsSinceEpoch(1700000012900, Qt::UTC));
        const QString proof = genDpopToken("https://pod.example/a/b.ttl?x=1#frag", keyPair,
                                           publicJwk, "PATCH", clock);
        const QStringList parts = proof.split('.');
        QCOMPARE(parts.size(), 3);
        for (const QString &part : parts)
            QVERIFY(!part.endsWith('='));

        QCOMPARE(memberOrder(parts[0]), QStringList({"alg", "typ", "jwk"}));
        const QJsonObject header = decodePart(parts[0]);
        QCOMPARE(header.value("alg").toString(), QStringLiteral("RS256"));
        QCOMPARE(header.value("typ").toString(), QStringLiteral("dpop+jwt"));
        QCOMPARE(header.value("jwk").toObject(), publicJwk);
        QVERIFY(!header.value("jwk").toObject().contains("d"));

        QCOMPARE(memberOrder(parts[1]), QStringList({"htu", "htm", "jti", "iat"}));
        const QJsonObject claims = decodePart(parts[1]);
        QCOMPARE(claims.value("htu").toString(), QStringLiteral("https://pod.example/a/b.ttl"));
        QCOMPARE(claims.value("htm").toString(), QStringLiteral("PATCH"));
        QVERIFY(QRegularExpression(
                    "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(claims.value("jti").toString())
                    .hasMatch());
        // 12.9 seconds past: the lower whole second.
        QCOMPARE(claims.value("iat").toInteger(), 1700000012);

        const auto publicKey = pod_crypto::RsaPublicKey::fromJwk(publicJwk);
        QVERIFY(publicKey.ok());
        const QByteArray input = (parts[0] + '.' + parts[1]).toLatin1();
        const QByteArray signature = *pod_crypto::base64UrlDecode(parts[2].toLatin1());
        QVERIFY(publicKey.value().verifySha256(input, signature));
        QVERIFY(!publicKey.value().verifySha256(input + "x", signature));
    }

    void twoProofsOfOneSecondDifferOnlyInJtiAndSignature() {
        ManualClock clock;
        const QStringList first =
            genDpopToken("https://pod.example/x", keyPair, publicJwk, "GET", clock).split('.');
        const QStringList second =
            genDpopToken("https://pod.example/x", keyPair, publicJwk, "GET", clock).split('.');
        QCOMPARE(first[0], second[0]);
        QJsonObject a = decodePart(first[1]);
        QJsonObject b = decodePart(second[1]);
        QVERIFY(a.value("jti") != b.value("jti"));
        QVERIFY(first[2] != second[2]);
        a.remove("jti");
        b.remove("jti");
        QCOMPARE(a, b);
    }

    void pkcs1AndPkcs8ArmourSignAlike() {
        ManualClock clock;
        JWT token;
        token.header = {{"alg", "HS512"}, {"kid", "k"}};
        token.payload = {{"sub", "x"}};
        const QString viaPkcs8 = token.sign(RSAPrivateKey(key.toPkcs8Pem().bytes()), clock);
        const QString viaPkcs1 = token.sign(RSAPrivateKey(key.toPkcs1Pem().bytes()), clock);
        QCOMPARE(viaPkcs1, viaPkcs8);
        // Another algorithm named in the header is signed as RS256, in its place.
        QCOMPARE(memberOrder(viaPkcs1.split('.')[0]), QStringList({"alg", "kid", "typ"}));
        QCOMPARE(decodePart(viaPkcs1.split('.')[0]).value("alg").toString(),
                 QStringLiteral("RS256"));
        QCOMPARE(memberOrder(viaPkcs1.split('.')[1]), QStringList({"sub", "iat"}));

        // Line breaks as "\r\n" and blanks inside the armour are read past.
        QByteArray spaced = key.toPkcs1Pem().bytes();
        spaced.replace("\n", " \r\n ");
        QCOMPARE(token.sign(RSAPrivateKey(spaced), clock), viaPkcs1);
    }

    void keyTextInNeitherArmourIsInvalid_data() {
        QTest::addColumn<QByteArray>("pem");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("not a key at all");
        QTest::newRow("public key") << key.publicKeyPem();
        QTest::newRow("begin line only") << QByteArray("-----BEGIN PRIVATE KEY-----\nMIIE\n");
    }

    void keyTextInNeitherArmourIsInvalid() {
        QFETCH(QByteArray, pem);
        RsaKeyPair bad;
        bad.privateKeyPem = pod_crypto::SecureBytes(pem);
        try {
            genDpopToken("https://pod.example/x", bad, publicJwk, "GET");
            QFAIL("no error");
        } catch (const JWTParseError &error) {
            QCOMPARE(error.toString(), QStringLiteral("JWTParseError: RSAPrivateKey is invalid"));
        }
    }

    void brokenBase64InsideTheArmourIsAParseError() {
        try {
            RSAPrivateKey("-----BEGIN RSA PRIVATE KEY-----\n@@@@\n-----END RSA PRIVATE KEY-----\n");
            QFAIL("no error");
        } catch (const JWTParseError &error) {
            QVERIFY(!error.message().isEmpty());
        }
    }

    void unpaddingAndSeconds() {
        QCOMPARE(base64Unpadded("YQ=="), QByteArray("YQ"));
        QCOMPARE(base64Unpadded("YWI="), QByteArray("YWI"));
        QCOMPARE(base64Unpadded("YWJj"), QByteArray("YWJj"));
        QCOMPARE(secondsSinceEpoch(QDateTime::fromMSecsSinceEpoch(1999, Qt::UTC)), 1);
        QCOMPARE(secondsSinceEpoch(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)), 0);
    }

    void orderedJsonKeepsInsertionOrder() {
        OrderedJsonObject json{{"z", 1}, {"a", "x\"y"}, {"m", QJsonArray{1, 2}}};
        json.insert("a", "again");
        json.insert("b", QJsonObject{{"k", true}});
        QCOMPARE(json.toJson(),
                 QByteArray("{\"z\":1,\"a\":\"again\",\"m\":[1,2],\"b\":{\"k\":true}}"));
        QCOMPARE(json.keys(), QStringList({"z", "a", "m", "b"}));
    }

    // ---- ID tokens ---------------------------------------------------------

    void idTokenIsCheckedAgainstTheIssuersKeys_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good") << QString() << true;
        QTest::newRow("audience list") << "aud list" << true;
        QTest::newRow("tampered signature") << "signature" << false;
        QTest::newRow("tampered claims") << "claims" << false;
        QTest::newRow("wrong audience") << "aud" << false;
        QTest::newRow("expired") << "exp" << false;
        QTest::newRow("wrong nonce") << "nonce" << false;
        QTest::newRow("other issuer") << "iss" << false;
        QTest::newRow("unsigned") << "none" << false;
        QTest::newRow("unknown key") << "kid" << false;
    }

    void idTokenIsCheckedAgainstTheIssuersKeys() {
        QFETCH(QString, change);
        QFETCH(bool, accepted);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QJsonObject header{{"alg", "RS256"}, {"kid", "key-1"}};
        QJsonObject claims{{"iss", "https://idp.example/"},
                           {"aud", "client-1"},
                           {"nonce", "n-123"},
                           {"webid", "https://pod.example/alice/profile/card#me"},
                           {"exp", double(now.toSecsSinceEpoch() + 300)}};
        if (change == "aud list")
            claims["aud"] = QJsonArray{"solid", "client-1"};
        if (change == "aud")
            claims["aud"] = "client-2";
        if (change == "exp")
            claims["exp"] = double(now.toSecsSinceEpoch() - 1);
        if (change == "nonce")
            claims["nonce"] = "n-999";
        if (change == "iss")
            claims["iss"] = "https://other.example/";
        if (change == "kid")
            header["kid"] = "key-2";
        QString token = signJws(header, claims, key);
        QStringList parts = token.split('.');
        if (change == "signature") {
            QByteArray signature = *pod_crypto::base64UrlDecode(parts[2].toLatin1());
            signature[10] = char(signature[10] ^ 0x01);
            parts[2] = QString::fromLatin1(base64Unpadded(pod_crypto::base64UrlEncode(signature)));
        }
        if (change == "claims") {
            QJsonObject forged = claims;
            forged["webid"] = "https://pod.example/mallory/profile/card#me";
            parts[1] = QString::fromLatin1(base64Unpadded(
                pod_crypto::base64UrlEncode(QJsonDocument(forged).toJson(QJsonDocument::Compact))));
        }
        if (change == "none") {
            parts[0] = QString::fromLatin1(
                base64Unpadded(pod_crypto::base64UrlEncode("{\"alg\":\"none\"}")));
            parts[2].clear();
        }
        token = parts.join('.');

        QJsonObject jwk = key.publicJwk();
        jwk.insert("kid", "key-1");
        jwk.insert("alg", "RS256");
        jwk.insert("use", "sig");
        const QJsonObject jwks{{"keys", QJsonArray{jwk}}};
        const auto idToken = IdToken::parse(token);
        QVERIFY(idToken);
        const IdToken::Expected expected{"https://idp.example/", "client-1", "n-123", now};
        if (accepted) {
            idToken->verify(jwks, expected);
        } else {
            try {
                idToken->verify(jwks, expected);
                QFAIL("accepted");
            } catch (const LoginError &error) {
                QVERIFY(error.message().startsWith("The ID token was refused"));
                QVERIFY(!error.message().contains(token));
            }
        }
    }

    // ---- Token responses and credentials -----------------------------------

    void tokenResponseGetsItsExpiryTime_data() {
        QTest::addColumn<QJsonValue>("expiresIn");
        QTest::newRow("number") << QJsonValue(3600);
        QTest::newRow("text") << QJsonValue("3600");
    }

    void tokenResponseGetsItsExpiryTime() {
        QFETCH(QJsonValue, expiresIn);
        ManualClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        const TokenResponse response =
            TokenResponse::fromJson({{"access_token", "a"}, {"expires_in", expiresIn}}, clock);
        QCOMPARE(response.toJson().value("expires_at").toInteger(), 1700003600);
        QCOMPARE(response.expiresAt()->toSecsSinceEpoch(), 1700003600);
        QCOMPARE(response.expiresIn(clock)->count(), 3600);
        clock.advance(std::chrono::hours(2));
        QCOMPARE(response.expiresIn(clock)->count(), -3600);

        const TokenResponse given =
            TokenResponse::fromJson({{"expires_in", 10}, {"expires_at", 42}}, clock);
        QCOMPARE(given.toJson().value("expires_at").toInteger(), 42);
        QVERIFY(TokenResponse::fromJson({{"access_token", "a"}}).expiresIn() == std::nullopt);
        QVERIFY_THROWS_EXCEPTION(LoginError,
                                 TokenResponse::fromJson({{"access_token", "a"}}).idToken());
    }

    // Lifetimes come from the server: one beyond a year is cut to a year, a
    // negative one to nothing, and a number no clock can hold is no lifetime.
    void tokenLifetimesAreClampedAndOutOfRangeNumbersRefused_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<std::optional<qint64>>("expiresAt"); // seconds after now
        QTest::addColumn<std::optional<qint64>>("expiresIn");
        const qint64 year = 365 * 24 * 3600;
        QTest::newRow("beyond a year") << QJsonObject{{"expires_in", 1e12}}
                                       << std::optional<qint64>(year) << std::optional(year);
        QTest::newRow("beyond a year, as text")
            << QJsonObject{{"expires_in", "100000000000"}} << std::optional<qint64>(year)
            << std::optional(year);
        QTest::newRow("largest 64-bit integer as text")
            << QJsonObject{{"expires_in", "9223372036854775807"}} << std::optional<qint64>()
            << std::optional<qint64>();
        QTest::newRow("negative") << QJsonObject{{"expires_in", -60}} << std::optional<qint64>(0)
                                  << std::optional<qint64>(0);
        QTest::newRow("beyond any integer") << QJsonObject{{"expires_in", 1e300}}
                                            << std::optional<qint64>() << std::optional<qint64>();
        QTest::newRow("expiry time beyond any date")
            << QJsonObject{{"expires_at", 1e300}, {"expires_in", 60}} << std::optional<qint64>()
            << std::optional<qint64>(60);
        QTest::newRow("expiry time before any date")
            << QJsonObject{{"expires_at", -1e300}} << std::optional<qint64>()
            << std::optional<qint64>();
    }

    void tokenLifetimesAreClampedAndOutOfRangeNumbersRefused() {
        QFETCH(QJsonObject, answer);
        QFETCH(std::optional<qint64>, expiresAt);
        QFETCH(std::optional<qint64>, expiresIn);
        ManualClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        const TokenResponse response = TokenResponse::fromJson(answer, clock);
        const std::optional<QDateTime> at = response.expiresAt();
        QCOMPARE(at.has_value(), expiresAt.has_value());
        if (at)
            QCOMPARE(at->toSecsSinceEpoch(), 1700000000 + *expiresAt);
        const std::optional<std::chrono::seconds> left = response.expiresIn(clock);
        QCOMPARE(left.has_value(), expiresIn.has_value());
        if (left)
            QCOMPARE(left->count(), *expiresIn);
    }

    void credentialAnswersAFreshResponseFromMemory() {
        // No expiry time: answered as it is, however old, without a request.
        const Credential credential(clientOf({}), TokenResponse::fromJson({{"access_token", "a"}}));
        const QFuture<TokenResponse> response = credential.getTokenResponse();
        QVERIFY(response.isFinished());
        QCOMPARE(response.result().accessToken().value(), QStringLiteral("a"));
    }

    void logoutAddressCarriesTheIdTokenHint() {
        const QString idToken = signJws({{"alg", "RS256"}}, {{"sub", "x"}}, key);
        const Credential credential(
            clientOf({{"end_session_endpoint", "https://idp.example/end?old=1"}}),
            TokenResponse::fromJson({{"id_token", idToken}}));
        const QUrl url = credential.generateLogoutUrl().value();
        QCOMPARE(url.adjusted(QUrl::RemoveQuery), QUrl("https://idp.example/end"));
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{"id_token_hint", idToken}}));

        const Credential withoutEndpoint(clientOf({}),
                                         TokenResponse::fromJson({{"id_token", idToken}}));
        QVERIFY(!withoutEndpoint.generateLogoutUrl());
        QVERIFY(QString::fromUtf8(credential.toJson()).startsWith("{\"issuer\":{"));
    }

    // ---- Replies, errors and discovery addresses -----------------------------

    void repliesAreDecodedByContentType_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("json with charset") << 200 << QByteArray("application/json; charset=utf-8")
                                           << QByteArray("{\"a\":1}") << "json {\"a\":1}";
        QTest::newRow("json string")
            << 200 << QByteArray("application/json") << QByteArray("\"x\"") << "json \"x\"";
        QTest::newRow("other type")
            << 200 << QByteArray("text/plain") << QByteArray("{\"a\":1}") << "text {\"a\":1}";
        QTest::newRow("json-ld is not json")
            << 200 << QByteArray("application/ld+json") << QByteArray("{}") << "text {}";
        QTest::newRow("unknown error code")
            << 200 << QByteArray("application/json") << QByteArray("{\"error\":\"invalid_grant\"}")
            << "OpenIdException(invalid_grant): null";
        QTest::newRow("known error code")
            << 400 << QByteArray("application/json") << QByteArray("{\"error\":\"login_required\"}")
            << "OpenIdException(login_required): The Authorization Server "
               "requires End-User authentication.";
        QTest::newRow("error with description")
            << 400 << QByteArray("application/json")
            << QByteArray("{\"error\":\"invalid_client\",\"error_description\":\"no such client\"}")
            << "OpenIdException(invalid_client): no such client";
        QTest::newRow("404 text") << 404 << QByteArray("text/plain") << QByteArray("not here")
                                  << "HttpRequestException(404): not here";
        QTest::newRow("500 json") << 500 << QByteArray("application/json")
                                  << QByteArray("{\"a\":1}")
                                  << "HttpRequestException(500): {\"a\":1}";
    }

    void repliesAreDecodedByContentType() {
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        const HttpReply reply{status, type, body};
        QString got;
        try {
            const QJsonValue value = processResponse(QUrl("https://idp.example/x"), reply);
            if (type.startsWith("application/json"))
                got = "json " + QString::fromUtf8(
                                    QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                                    .mid(1)
                                    .chopped(1);
            else
                got = "text " + value.toString();
        } catch (const LoginError &error) {
            got = error.message();
        }
        QCOMPARE(got, outcome);
    }

    void secretBodiesStayOutOfErrorTexts() {
        const HttpReply reply{500, "text/plain", "access_token=abc"};
        try {
            processResponse(QUrl("https://idp.example/token"), reply, Secrecy::Secret);
            QFAIL("no error");
        } catch (const HttpRequestException &error) {
            QCOMPARE(error.status(), 500);
            QVERIFY(!error.message().contains("abc"));
        }
    }

    void missingTokenEndpointIsAnOpenIdError() {
        const Issuer issuer{OpenIdProviderMetadata(QJsonObject{})};
        try {
            issuer.tokenEndpoint();
            QFAIL("no error");
        } catch (const OpenIdException &error) {
            QCOMPARE(error.error(), QStringLiteral("missing_token_endpoint"));
            QCOMPARE(error.errorDescription().value(),
                     QStringLiteral("The issuer metadata does not contain a token endpoint."));
        }
    }

    void discoveryAddress_data() {
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("discovery");
        QTest::newRow("trailing slash") << "https://idp.example/"
                                        << "https://idp.example/.well-known/openid-configuration";
        QTest::newRow("no slash") << "https://idp.example"
                                  << "https://idp.example/.well-known/openid-configuration";
        QTest::newRow("one segment")
            << "https://idp.example/tenant"
            << "https://idp.example/tenant/.well-known/openid-configuration";
        QTest::newRow("one segment and slash")
            << "https://idp.example/tenant/"
            << "https://idp.example/tenant/.well-known/openid-configuration";
        QTest::newRow("port") << "http://localhost:3000/"
                              << "http://localhost:3000/.well-known/openid-configuration";
    }

    void discoveryAddress() {
        QFETCH(QString, issuer);
        QFETCH(QString, discovery);
        QCOMPARE(Issuer::discoveryUrl(QUrl(issuer)).toString(), discovery);
    }

    // One provider of the discovery cache is known before any discovery: its
    // configuration is answered at once, with no request sent.
    void theInlineProviderIsKnownWithoutARequest() {
        QFuture<std::shared_ptr<const Issuer>> found =
            Issuer::discover(QUrl(QStringLiteral("https://www.facebook.com")));
        QVERIFY(found.isFinished());
        const OpenIdProviderMetadata &metadata = found.result()->metadata();
        QCOMPARE(metadata.issuer(), QStringLiteral("https://www.facebook.com"));
        QCOMPARE(metadata.authorizationEndpoint(),
                 QUrl(QStringLiteral("https://www.facebook.com/v19.0/dialog/oauth")));
        QCOMPARE(found.result()->tokenEndpoint(),
                 QUrl(QStringLiteral("https://graph.facebook.com/v19.0/oauth/access_token")));
        QCOMPARE(metadata.toJson().value("userinfo_endpoint").toString(),
                 QStringLiteral("https://graph.facebook.com/me"));
        QCOMPARE(metadata.toJson().value("response_types_supported").toArray(),
                 QJsonArray({"token", "code", "code token"}));
        QCOMPARE(metadata.toJson().value("token_endpoint_auth_methods_supported").toArray(),
                 QJsonArray({"client_secret_post"}));
        const QJsonArray scopes = metadata.toJson().value("scopes_supported").toArray();
        QCOMPARE(scopes.size(), 43);
        QVERIFY(scopes.contains(QStringLiteral("email")));
    }

    void issuersCompareOneTrailingSlashAside_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "https://idp.example/"
                               << "https://idp.example/" << true;
        QTest::newRow("one slash less") << "https://idp.example/"
                                        << "https://idp.example" << true;
        QTest::newRow("other host") << "https://idp.example/"
                                    << "https://evil.example/" << false;
        QTest::newRow("other path") << "https://idp.example/a"
                                    << "https://idp.example/b/" << false;
        QTest::newRow("two slashes") << "https://idp.example//"
                                     << "https://idp.example" << false;
    }

    void issuersCompareOneTrailingSlashAside() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(isSameIssuer(a, b), same);
        QCOMPARE(isSameIssuer(b, a), same);
    }

    void authMethodChoice_data() {
        QTest::addColumn<QJsonValue>("methods");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("text") << QJsonValue("client_secret_post") << "client_secret_post";
        QTest::newRow("basic anywhere")
            << QJsonValue(QJsonArray{"none", "private_key_jwt", "client_secret_basic"})
            << "client_secret_basic";
        QTest::newRow("second without basic")
            << QJsonValue(QJsonArray{"private_key_jwt", "client_secret_post"})
            << "client_secret_post";
        QTest::newRow("one without basic")
            << QJsonValue(QJsonArray{"client_secret_post"}) << QString();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
    }

    void authMethodChoice() {
        QFETCH(QJsonValue, methods);
        QFETCH(QString, chosen);
        QJsonObject document;
        if (!methods.isUndefined())
            document.insert("token_endpoint_auth_methods_supported", methods);
        const OpenIdProviderMetadata metadata(document);
        if (chosen.isEmpty())
            QVERIFY_THROWS_EXCEPTION(LoginError, tokenEndpointAuthMethod(metadata));
        else
            QCOMPARE(tokenEndpointAuthMethod(metadata), chosen);
    }

    void onlySafeAddressesCarryTheLogin_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << "https://idp.example/auth" << true;
        QTest::newRow("http localhost") << "http://localhost:3000/" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:3000/" << true;
        QTest::newRow("http ::1") << "http://[::1]:3000/" << true;
        QTest::newRow("http remote") << "http://idp.example/auth" << false;
        QTest::newRow("http localhost lookalike") << "http://localhost.example.org/" << false;
        // Names under localhost can go to the network's resolver.
        QTest::newRow("http name under localhost") << "http://patient.localhost:3000/" << false;
        QTest::newRow("http 127.0.0.0/8") << "http://127.8.9.10:3000/" << true;
        QTest::newRow("http LOCALHOST") << "http://LOCALHOST:3000/" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }

    void onlySafeAddressesCarryTheLogin() {
        QFETCH(QString, url);
        QFETCH(bool, safe);
        QCOMPARE(isSecureOrLoopback(QUrl(url)), safe);
    }

    // The two time limits come from the environment when it gives a whole
    // number of seconds above 0, else from the build; a test's own wins.
    void timeLimitsAreReadFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("value"); // null: unset
        QTest::addColumn<int>("seconds");      // 0: the built value
        QTest::newRow("unset") << QByteArray() << 0;
        QTest::newRow("seconds") << QByteArray("7") << 7;
        QTest::newRow("blanks around") << QByteArray(" 12 ") << 12;
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("below zero") << QByteArray("-5") << 0;
        QTest::newRow("not a number") << QByteArray("soon") << 0;
        QTest::newRow("with a unit") << QByteArray("30s") << 0;
        QTest::newRow("the most a timer holds") << QByteArray("2147483") << 2147483;
        QTest::newRow("more than a timer holds") << QByteArray("2147484") << 0;
    }

    void timeLimitsAreReadFromTheEnvironment() {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        struct Limit {
            const char *variable;
            int builtSeconds;
            int (*ms)();
            void (*setMs)(int);
        };
        for (const Limit &limit :
             {Limit{"PLOVAR_TRANSFER_TIMEOUT_S", plovar::settings::transferTimeoutSeconds,
                    transferTimeoutMs, setTransferTimeoutMs},
              Limit{"PLOVAR_REQUEST_TIMEOUT_S", plovar::settings::requestTimeoutSeconds,
                    requestTimeoutMs, setRequestTimeoutMs}}) {
            if (value.isNull())
                qunsetenv(limit.variable);
            else
                qputenv(limit.variable, value);
            const int expected = 1000 * (seconds ? seconds : limit.builtSeconds);
            QCOMPARE(limit.ms(), expected);
            limit.setMs(1500);
            QCOMPARE(limit.ms(), 1500);
            limit.setMs(0);
            QCOMPARE(limit.ms(), expected);
            qunsetenv(limit.variable);
        }
    }

    void outsideTextIsQuotedForTheLog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "access_denied"
                               << "\"access_denied\"";
        QTest::newRow("line breaks") << "a\nb\r\nc"
                                     << "\"a\\nb\\r\\nc\"";
        QTest::newRow("quote and backslash") << "say \"x\" \\"
                                             << "\"say \\\"x\\\" \\\\\"";
        QTest::newRow("tab and other controls")
            << QString::fromUtf16(u"\t\x1b[31m\x7f\u0085") << "\"\\t\\u001b[31m\\u007f\\u0085\"";
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf16(u"a\u2028b\u2029") << "\"a\\u2028b\\u2029\"";
        QTest::newRow("other text as it is") << "Crème brûlée 🍵"
                                             << "\"Crème brûlée 🍵\"";
    }

    void outsideTextIsQuotedForTheLog() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(logText(text), logged);
        QCOMPARE(logText(text.toUtf8().constData()), logged);
    }

    // ---- Answer sizes ---------------------------------------------------------

    void loginAnswersAreCappedAtOneMiB_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("withoutLength");
        QTest::addColumn<bool>("taken");
        const qsizetype mib = 1024 * 1024;
        QTest::newRow("exactly 1 MiB") << mib << false << true;
        QTest::newRow("exactly 1 MiB, no length") << mib << true << true;
        QTest::newRow("one byte more") << mib + 1 << false << false;
        QTest::newRow("larger, no length") << 3 * mib << true << false;
    }

    void loginAnswersAreCappedAtOneMiB() {
        QFETCH(qsizetype, size);
        QFETCH(bool, withoutLength);
        QFETCH(bool, taken);
        FakeHttp fake;
        const QByteArray head =
            "{\"issuer\":\"" + fake.url("/").toString().toUtf8() + "\",\"x\":\"";
        const QByteArray document = head + QByteArray(size - head.size() - 2, 'x') + "\"}";
        QCOMPARE(document.size(), size);
        fake.on("/.well-known/openid-configuration",
                {200, "application/json", document, withoutLength});
        const QString failure = plovar::test::failureOf(Issuer::discover(fake.url("/")));
        if (taken) {
            QCOMPARE(failure, QString());
            return;
        }
        QCOMPARE(failure,
                 QStringLiteral("The answer of localhost is larger than 1 MiB and was refused."));
        // Nothing was kept of it: the next discovery asks again.
        fake.on("/.well-known/openid-configuration", {200, "application/json", head + "\"}"});
        QCOMPARE(plovar::test::failureOf(Issuer::discover(fake.url("/"))), QString());
        QCOMPARE(fake.seen.size(), 2);
    }

    void everyLoginRequestIsCappedAndTheProfileAsAPodFile() {
        FakeHttp fake;
        const QByteArray large(2 * 1024 * 1024, 'x');
        fake.on("/reg", {201, "application/json", "{\"x\":\"" + large + "\"}"});
        fake.on("/token", {200, "application/json", "{\"x\":\"" + large + "\"}"});
        fake.on("/card", {200, "text/turtle", "# " + large + "\n<#me> a <#P>."});
        QCOMPARE(plovar::test::failureOf(clientDynamicReg(fake.url("/reg"), {}, "m", {})),
                 QStringLiteral("The answer of localhost is larger than 1 MiB and was refused."));
        QCOMPARE(plovar::test::failureOf(post(fake.url("/token"), {{"a", "b"}})),
                 QStringLiteral("The answer of localhost is larger than 1 MiB and was refused."));
        QCOMPARE(plovar::test::failureOf(get(fake.url("/token"))),
                 QStringLiteral("The answer of localhost is larger than 1 MiB and was refused."));
        QCOMPARE(plovar::test::failureOf(fetchProfileData(fake.url("/card"))), QString());
    }

    // A request that carries the login (a token or a proof) follows no
    // redirect: the proof names the address asked. One without follows.
    void requestsWithTheLoginFollowNoRedirect() {
        CaptureServer peer;
        peer.answer("/token", {307, {{"Location", "/other-token"}}, {}});
        peer.answer("/moved", {302, {{"Location", "/there"}}, {}});
        peer.answer("/there", {200, {{"Content-Type", "application/json"}}, "{\"here\":1}"});
        const QUrl token(QString::fromLatin1(peer.url("/token")));
        const QString failure = plovar::test::failureOf(
            post(token, {{"grant_type", "refresh_token"}},
                 {{"DPoP", "proof"}, {"Authorization", "Basic eDp5"}}, Secrecy::Secret));
        QCOMPARE(failure,
                 QStringLiteral("localhost answered with a redirect to %1. The app does not follow "
                                "redirects with your login; the server's address may have "
                                "changed.")
                     .arg(QString::fromLatin1(peer.url("/other-token"))));
        const QUrl moved(QString::fromLatin1(peer.url("/moved")));
        for (const QByteArray &header : {QByteArray("DPoP"), QByteArray("Authorization")})
            QVERIFY(plovar::test::failureOf(sendRequest("GET", moved, {{header, "x"}}))
                        .contains("answered with a redirect"));
        QCOMPARE(peer.requests().size(), 3);
        for (const CapturedRequest &request : peer.requests())
            QVERIFY(request.path == "/token" || request.path == "/moved");
        QCOMPARE(plovar::test::valueOf(get(moved)).toObject().value("here").toInt(), 1);
        QCOMPARE(peer.requests().last().path, QByteArray("/there"));
    }

    void formEncoding() {
        QCOMPARE(formEncode({{"scope", "openid profile"},
                             {"redirect_uri", "http://localhost:4400/"},
                             {"x", "a+b&c=d"}}),
                 QByteArray("scope=openid+profile&redirect_uri=http%3A%2F%2Flocalhost%3A4400%2F&x="
                            "a%2Bb%26c%3Dd"));
    }

    void plainAddressIsItsOwnIssuer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("issuer");
        QTest::newRow("server with port") << "http://localhost:3000/"
                                          << "http://localhost:3000";
        QTest::newRow("bare host") << "pods.example.org"
                                   << "pods.example.org";
        QTest::newRow("https path") << "https://pods.example.org/idp"
                                    << "https://pods.example.org";
        QTest::newRow("last match wins") << "a.example then b.example"
                                         << "b.example";
        QTest::newRow("nothing address-like") << "hello"
                                              << "";
    }

    void plainAddressIsItsOwnIssuer() {
        QFETCH(QString, typed);
        QFETCH(QString, issuer);
        const QFuture<QString> found = getIssuer(typed);
        QVERIFY(found.isFinished()); // nothing is fetched
        QCOMPARE(found.result(), issuer);
    }

    // Whoever answers a plain-http profile names the issuer, and so the server
    // that gets the login and the key check.
    void webIdOverPlainHttpIsRefusedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("http to another host") << "http://pods.example.org/ann/profile/card#me";
        QTest::newRow("http to a name under localhost")
            << "http://ann.localhost:3000/profile/card#me";
        QTest::newRow("no scheme") << "pods.example.org/ann/profile/card#me";
    }

    void webIdOverPlainHttpIsRefusedBeforeAnyRequest() {
        QFETCH(QString, typed);
        DivertingNetwork network;
        setNetworkAccessManager(&network);
        const QFuture<QString> found = getIssuer(typed);
        const QString failure = plovar::test::failureOf(found);
        setNetworkAccessManager(nullptr);
        QCOMPARE(network.asked, QList<QUrl>());
        QCOMPARE(failure, QStringLiteral("The WebID %1 must start with https://.").arg(typed));
    }

    void profileNamesTheWebIdsIssuer_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("issuer");
        const QString prefixes = "@prefix solid: <http://www.w3.org/ns/solid/terms#>.\n"
                                 "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n";
        QTest::newRow("in a statement list")
            << prefixes + "<#me> a foaf:Person;\n solid:oidcIssuer <https://idp.example/>;\n "
                          "foaf:name \"A\".\n"
            << "https://idp.example/";
        QTest::newRow("alone on its line")
            << prefixes + "<#me> solid:oidcIssuer <https://idp.example/>.\n"
            << "https://idp.example/";
        QTest::newRow("full WebID subject")
            << prefixes + "<https://pod.example/alice/profile/card#me> solid:oidcIssuer "
                          "<https://idp.example/> .\n"
            << "https://idp.example/";
        QTest::newRow("relative issuer") << prefixes + "<#me> solid:oidcIssuer <../../>.\n"
                                         << "https://pod.example/";
        QTest::newRow("another subject's")
            << prefixes + "<#other> solid:oidcIssuer <https://idp.example/>.\n"
            << "";
        QTest::newRow("in a comment")
            << prefixes +
                   "# <#me> solid:oidcIssuer <https://evil.example/>;\n<#me> a foaf:Person.\n"
            << "";
        QTest::newRow("a literal")
            << prefixes + "<#me> solid:oidcIssuer \"https://idp.example/\".\n"
            << "";
        QTest::newRow("none") << prefixes + "<#me> a foaf:Person.\n"
                              << "";
        // Other apps add addresses, trusted apps and lists to a profile.
        const QString more = "@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
                             "@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n";
        QTest::newRow("beside blank nodes and collections")
            << prefixes + more +
                   "<#me> vcard:hasAddress [ a vcard:Home; vcard:locality \"Alice Springs\" ];\n"
                   " acl:trustedApp [ acl:mode acl:Read, acl:Write;\n"
                   "   acl:origin <https://app.example> ];\n"
                   " foaf:nick (\"a\" \"b\");\n"
                   " solid:oidcIssuer <https://idp.example/>.\n"
                   "_:n solid:oidcIssuer <https://evil.example/>.\n"
            << "https://idp.example/";
        QTest::newRow("only inside a blank node")
            << prefixes + "<#me> foaf:knows [ solid:oidcIssuer <https://evil.example/> ].\n"
            << "";
    }

    void profileNamesTheWebIdsIssuer() {
        QFETCH(QString, profile);
        QFETCH(QString, issuer);
        QCOMPARE(getIssuerUri(profile, "https://pod.example/alice/profile/card#me"), issuer);
    }

    void profileThatIsNotTurtleFailsTheLookup() {
        QVERIFY_THROWS_EXCEPTION(
            LoginError,
            getIssuerUri("<#me> solid:oidcIssuer <", "https://pod.example/alice/profile/card#me"));
    }

    // Other layers read the access token's "exp" and "webid" this way; what it
    // cannot read, they treat as unusable.
    void claimsAreReadWithoutTheSignature_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("readable");
        QTest::newRow("JWT") << unsignedToken({{"exp", 1700000000}}) << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two parts") << "e30.e30" << false;
        QTest::newRow("four parts") << "e30.e30.e30.e30" << false;
        QTest::newRow("broken Base64") << "e30.%%%.c2ln" << false;
        QTest::newRow("padded Base64") << "e30.e30=.c2ln" << false;
        QTest::newRow("claims not an object") << "e30.W10.c2ln" << false; // []
        QTest::newRow("claims not JSON") << "e30.bm9wZQ.c2ln" << false;   // nope
    }

    void claimsAreReadWithoutTheSignature() {
        QFETCH(QString, token);
        QFETCH(bool, readable);
        const std::optional<QJsonObject> claims = decodeJwtClaims(token);
        QCOMPARE(claims.has_value(), readable);
        if (readable)
            QCOMPARE(claims->value("exp").toInteger(), 1700000000);
    }

    // Every pod request sends the login's token and proof to the WebID's server.
    void loginWebIdMustBeSafe_data() {
        QTest::addColumn<QJsonValue>("accessWebId");
        QTest::addColumn<QJsonValue>("idWebId");
        QTest::addColumn<QString>("failure");
        const QString noWebId = QStringLiteral("The server named no valid WebID for this login.");
        const auto row = [](const char *name, const QString &webId, const QString &failure) {
            QTest::newRow(name) << QJsonValue(webId) << QJsonValue(webId) << failure;
        };
        row("https", "https://pod.example/alice/profile/card#me", "");
        row("http localhost", "http://localhost:3000/alice/profile/card#me", "");
        row("http 127.0.0.1", "http://127.0.0.1:3000/alice/profile/card#me", "");
        row("http ::1", "http://[::1]:3000/alice/profile/card#me", "");
        row("http to another host", "http://pod.example/alice/profile/card#me",
            "The WebID http://pod.example/alice/profile/card#me must start with https://.");
        row("http to a localhost lookalike", "http://localhost.example.org/a/profile/card#me",
            "The WebID http://localhost.example.org/a/profile/card#me must start with https://.");
        row("other scheme", "ftp://pod.example/alice/profile/card#me", noWebId);
        row("no profile ending", "https://pod.example/alice/", noWebId);
        QTest::newRow("ID token names another")
            << QJsonValue("https://pod.example/alice/profile/card#me")
            << QJsonValue("https://pod.example/bob/profile/card#me") << noWebId;
        QTest::newRow("no claim") << QJsonValue(QJsonValue::Undefined)
                                  << QJsonValue(QJsonValue::Undefined) << noWebId;
    }

    void loginWebIdMustBeSafe() {
        QFETCH(QJsonValue, accessWebId);
        QFETCH(QJsonValue, idWebId);
        QFETCH(QString, failure);
        QJsonObject accessClaims{{"sub", "x"}};
        QJsonObject idClaims{{"sub", "x"}};
        if (!accessWebId.isUndefined())
            accessClaims.insert("webid", accessWebId);
        if (!idWebId.isUndefined())
            idClaims.insert("webid", idWebId);
        const QString token = unsignedToken(accessClaims);
        if (failure.isEmpty()) {
            QCOMPARE(loginWebId(token, idClaims), accessWebId.toString());
            return;
        }
        try {
            loginWebId(token, idClaims);
            QFAIL("accepted");
        } catch (const LoginError &error) {
            QCOMPARE(error.message(), failure);
        }
    }

    void authDataKeysAreInRecordOrder() {
        QCOMPARE(AuthData::keys(),
                 QStringList({"client", "rsaInfo", "authResponse", "tokenResponse", "accessToken",
                              "idToken", "refreshToken", "expiresIn", "logoutUrl"}));
    }
};

QTEST_GUILESS_MAIN(TestOidcUnits)
#include "test_oidc_units.moc"
