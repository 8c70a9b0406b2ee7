#include "logging.h"
#include "solid_oidc/credential.h"
#include "solid_oidc/http_util.h"
#include "solid_oidc/issuer.h"
#include "solid_oidc/issuer_lookup.h"
#include "solid_oidc/jwt.h"
#include "solid_oidc/ordered_json.h"
#include "solid_oidc/solid_oidc.h"

#include <plovar/settings.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace solid_oidc {

namespace {

const QString loadFailure = QStringLiteral("Failed to load data! Try again in a while.");

UrlLauncher &launcherOr(UrlLauncher *launcher) {
    static DesktopUrlLauncher desktop;
    return launcher ? *launcher : desktop;
}

Clock &clockOr(Clock *clock) {
    return clock ? *clock : SystemClock::instance();
}

} // namespace

QString tokenEndpointAuthMethod(const OpenIdProviderMetadata &metadata) {
    const QJsonValue methods =
        metadata.toJson().value(QLatin1String("token_endpoint_auth_methods_supported"));
    if (methods.isString())
        return methods.toString();
    const QJsonArray list = methods.toArray();
    if (!methods.isArray())
        throw LoginError(QStringLiteral("The issuer names no client authentication methods."));
    if (list.contains(QStringLiteral("client_secret_basic")))
        return QStringLiteral("client_secret_basic");
    if (list.size() < 2 || !list.at(1).isString())
        throw LoginError(
            QStringLiteral("The issuer offers no usable client authentication method."));
    return list.at(1).toString();
}

namespace {

std::shared_ptr<const Client> clientFrom(std::shared_ptr<const Issuer> issuer,
                                         const QString &registration) {
    const QJsonObject answer = QJsonDocument::fromJson(registration.toUtf8()).object();
    const QJsonValue id = answer.value(QLatin1String("client_id"));
    const QJsonValue secret = answer.value(QLatin1String("client_secret"));
    if (!id.isString() || !secret.isString())
        throw LoginError(
            QStringLiteral("The server's registration answer holds no client id and secret."));
    return std::make_shared<const Client>(std::move(issuer), id.toString(), secret.toString());
}

// What one login carries from step to step.
struct Login {
    QStringList scopes;
    LoginOptions options;
    std::shared_ptr<const Issuer> issuer;
    QString registration;
    ProofMaker proofs;
    RsaInfo rsaInfo;
    std::shared_ptr<const Client> client;
    std::optional<Credential> credential;
    TokenResponse tokenResponse;
};

void step(const char *name) {
    qCDebug(lcOidc, "login step done: %s", name);
}

// The ID token must be the issuer's, for this client and this login; the
// access token must be DPoP-bound and name the same, well-formed WebID.
void checkTokens(const Login &login, const QJsonObject &jwks) {
    if (login.tokenResponse.tokenType().value_or(QString()).compare(QLatin1String("DPoP"),
                                                                    Qt::CaseInsensitive) != 0)
        throw LoginError(QStringLiteral("The server did not bind the login's token to its key."));
    const IdToken idToken = login.tokenResponse.idToken();
    idToken.verify(jwks, {login.issuer->metadata().issuer().value_or(QString()),
                          login.client->clientId(), login.credential->nonce().value_or(QString()),
                          clockOr(login.options.clock).now()});
    loginWebId(login.tokenResponse.accessToken().value_or(QString()), idToken.claims());
}

AuthData authDataOf(const Login &login) {
    const TokenResponse &response = login.tokenResponse;
    AuthData data;
    data.client = login.client;
    data.rsaInfo = login.rsaInfo;
    // The record outlives the login and its clock: later expiry checks use the system clock.
    Credential credential = *login.credential;
    credential.setClock(nullptr);
    data.authResponse = std::make_shared<const Credential>(credential);
    data.tokenResponse = std::make_shared<const TokenResponse>(response);
    data.accessToken = response.accessToken().value_or(QString());
    const std::optional<QUrl> logoutUrl = login.credential->generateLogoutUrl();
    data.logoutUrl = logoutUrl ? logoutUrl->toString(QUrl::FullyEncoded) : QStringLiteral("null");
    data.idToken = std::make_shared<const IdToken>(response.idToken());
    data.refreshToken = response.refreshToken().value_or(QString());
    data.expiresIn =
        response.expiresIn(clockOr(login.options.clock)).value_or(std::chrono::seconds(0));
    return data;
}

} // namespace

QStringList defaultScopes() {
    return {QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("offline_access"),
            QStringLiteral("webid")};
}

QFuture<AuthData> authenticate(const QUrl &issuerUri, const QStringList &scopes,
                               const LoginOptions &options) {
    if (!isSecureOrLoopback(issuerUri))
        return QtFuture::makeExceptionalFuture<AuthData>(std::make_exception_ptr(
            LoginError(QStringLiteral("The server address must start with https://."))));

    auto login = std::make_shared<Login>();
    login->scopes = scopes;
    login->options = options;
    login->options.keyPair.reset();
    QObject *context = QCoreApplication::instance();
    // Made on a worker thread while the requests below run; its failure
    // surfaces after theirs, where the key is first needed.
    const QFuture<RsaInfo> keyPair = options.keyPair ? *options.keyPair : genRsaKeyPair();

    return Issuer::discover(issuerUri)
        .then(context,
              [login](std::shared_ptr<const Issuer> issuer) {
                  step("discovery");
                  login->issuer = issuer;
                  const OpenIdProviderMetadata &metadata = issuer->metadata();
                  const std::optional<QUrl> registration = metadata.registrationEndpoint();
                  const std::optional<QUrl> token = metadata.tokenEndpoint();
                  if (!registration || !token)
                      throw LoginError(
                          QStringLiteral("The issuer names no registration or token endpoint."));
                  // The key set too: whoever could swap it could forge the ID token.
                  QList<QUrl> endpoints{*registration, *token};
                  if (const std::optional<QUrl> jwks = metadata.jwksUri())
                      endpoints.append(*jwks);
                  for (const QUrl &endpoint : std::as_const(endpoints)) {
                      if (!isSecureOrLoopback(endpoint))
                          throw LoginError(
                              QStringLiteral("The issuer's endpoints must use https://."));
                  }
                  return clientDynamicReg(*registration, {redirectUri().toString()},
                                          tokenEndpointAuthMethod(metadata), login->scopes);
              })
        .unwrap()
        .then(context,
              [login, keyPair](const QString &registration) {
                  step("registration");
                  login->registration = registration;
                  return keyPair;
              })
        .unwrap()
        .then(context,
              [login](const RsaInfo &rsaInfo) {
                  step("key pair");
                  login->rsaInfo = rsaInfo;
                  login->client = clientFrom(login->issuer, login->registration);
                  login->registration.clear();
                  login->proofs = [keys = rsaInfo](const QString &url, const QString &method) {
                      return genDpopToken(url, keys.rsa, keys.pubKeyJwk, method);
                  };
                  Authenticator authenticator(login->client, login->proofs, redirectUri(),
                                              login->scopes, launcherOr(login->options.launcher));
                  authenticator.setClock(login->options.clock);
                  authenticator.setTimeout(login->options.timeout);
                  authenticator.setCanceller(login->options.canceller);
                  return authenticator.authorize();
              })
        .unwrap()
        .then(context,
              [login](Credential credential) {
                  step("token exchange");
                  // A later renewal stays bound to the login's key.
                  credential.setProofMaker(login->proofs);
                  credential.setClock(login->options.clock);
                  login->credential = credential;
                  return credential.getTokenResponse();
              })
        .unwrap()
        .then(context,
              [login](const TokenResponse &response) {
                  login->tokenResponse = response;
                  const std::optional<QUrl> jwks = login->issuer->metadata().jwksUri();
                  if (!jwks)
                      throw LoginError(
                          QStringLiteral("The issuer publishes no keys to check the login with."));
                  return get(*jwks);
              })
        .unwrap()
        .then(context, [login](const QJsonValue &jwks) {
            // The key set comes as "application/jwk-set+json", which the reply handling keeps as
            // text.
            const QJsonObject keys =
                jwks.isString() ? QJsonDocument::fromJson(jwks.toString().toUtf8()).object()
                                : jwks.toObject();
            checkTokens(*login, keys);
            step("token check");
            return authDataOf(*login);
        });
}

QFuture<QString> fetchProfileData(const QUrl &url) {
    // A profile (or the public survey) is a pod file, not a login answer.
    return sendRequest("GET", url, {{"Content-Type", "text/turtle"}}, {},
                       plovar::settings::maxPodFileMiB)
        .then([](const HttpReply &reply) {
            if (reply.status != 200)
                throw LoginError(loadFailure);
            return QString::fromUtf8(reply.body);
        });
}

QFuture<QString> clientDynamicReg(const QUrl &registrationEndpoint, const QStringList &redirectUris,
                                  const QString &authMethod, const QStringList &scopes) {
    const OrderedJsonObject body{
        {QStringLiteral("application_type"), QStringLiteral("web")},
        {QStringLiteral("scope"), scopes.join(QLatin1Char(' '))},
        {QStringLiteral("grant_types"),
         QJsonArray{QStringLiteral("authorization_code"), QStringLiteral("refresh_token")}},
        {QStringLiteral("redirect_uris"), QJsonArray::fromStringList(redirectUris)},
        {QStringLiteral("token_endpoint_auth_method"), authMethod}};
    const HttpHeaders headers{
        {"Accept", "*/*"}, {"Content-Type", "application/json"}, {"Connection", "keep-alive"}};
    return sendRequest("POST", registrationEndpoint, headers, body.toJson())
        .then([](const HttpReply &reply) {
            if (reply.status != 201)
                throw LoginError(loadFailure);
            return QString::fromUtf8(reply.body);
        });
}

QFuture<RsaInfo> genRsaKeyPair() {
    return pod_crypto::RsaPrivateKey::generateAsync(2048).then(
        QCoreApplication::instance(),
        [](const pod_crypto::Result<pod_crypto::RsaPrivateKey> &generated) {
            if (!generated)
                throw LoginError(
                    QStringLiteral("The login's key could not be made: %1").arg(generated.error()));
            const pod_crypto::RsaPrivateKey &key = generated.value();
            RsaInfo info;
            info.rsa.publicKeyPem = key.publicKeyPem();
            info.rsa.privateKeyPem = key.toPkcs8Pem();
            info.rsa.privateKey = std::make_shared<const pod_crypto::RsaPrivateKey>(key);
            info.privKeyJwk = key.privateJwk();
            info.pubKeyJwk = key.publicJwk();
            info.pubKeyJwk.insert(QStringLiteral("alg"), QStringLiteral("RS256"));
            return info;
        });
}

QFuture<IssuerLookup> lookUpIssuer(const QString &text) {
    // A plain address: its last address-like part.
    const auto fromText = [text] {
        static const QRegularExpression address(
            QStringLiteral(R"((?:(?:https?|ftp):\/\/)?[\w/\-?=%.]+(\.|\:)[\w\.]+)"));
        QString result;
        for (auto it = address.globalMatch(text); it.hasNext();)
            result = it.next().captured(0);
        return result;
    };
    if (!text.contains(QLatin1String("profile/card#me")))
        return QtFuture::makeReadyFuture(IssuerLookup{fromText(), QString()});
    // The profile names the issuer, which then gets the login: over plain http
    // anyone on the way could name their own.
    const QString webId = text.trimmed();
    const QUrl url(webId);
    if (!isSecureOrLoopback(url))
        return QtFuture::makeExceptionalFuture<IssuerLookup>(std::make_exception_ptr(
            LoginError(QStringLiteral("The WebID %1 must start with https://.").arg(webId))));
    return fetchProfileData(url).then([webId](const QString &profile) {
        return IssuerLookup{getIssuerUri(profile, webId), profile};
    });
}

QFuture<QString> getIssuer(const QString &text) {
    return lookUpIssuer(text).then([](const IssuerLookup &found) { return found.issuer; });
}

void urlLauncher(const QUrl &url, UrlLauncher &launcher) {
    // Addresses come from the server's metadata: only https, or http to this
    // machine, goes to the browser. The text leaves out the query: it holds the
    // login's state and challenge, or the ID token of a logout.
    if (!isSecureOrLoopback(url) || !launcher.openUrl(url))
        throw LoginError(QStringLiteral("Could not launch ") +
                         url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
}

QFuture<bool> logout(const QString &logoutUrl, UrlLauncher *launcher, Clock *clock) {
    if (logoutUrl == QLatin1String("null"))
        return QtFuture::makeReadyFuture(true);
    try {
        urlLauncher(QUrl(logoutUrl), launcherOr(launcher));
    } catch (...) {
        return QtFuture::makeExceptionalFuture<bool>(std::current_exception());
    }
    return clockOr(clock).delay(std::chrono::seconds(4)).then([] { return true; });
}

} // namespace solid_oidc
