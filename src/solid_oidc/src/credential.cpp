/*
 * Holds the outcome of a login and keeps its access token usable. The client, token response and
 * nonce sit in a shared state, so a renewal made through one copy of a Credential is seen by the
 * others. A request for the tokens answers the held ones while they last, and otherwise posts the
 * refresh token and stores the reply. The logout address and the JSON form are built from the same
 * state.
 */
#include "solid_oidc/credential.h"

#include "solid_oidc/errors.h"
#include "solid_oidc/http_util.h"
#include "solid_oidc/ordered_json.h"

#include <pod_crypto/pod_crypto.h>

#include <QCoreApplication>
#include <QUrlQuery>

namespace solid_oidc {

namespace {

const Clock &clockOr(const Clock *clock) {
    return clock ? *clock : SystemClock::instance();
}

} // namespace

Credential::Credential(std::shared_ptr<const Client> client, TokenResponse response,
                       std::optional<QString> nonce)
    : d(std::make_shared<State>()) {
    d->client = std::move(client);
    d->response = std::move(response);
    d->nonce = std::move(nonce);
}

QFuture<TokenResponse> Credential::getTokenResponse() const {
    const TokenResponse &held = d->response;
    const Clock &clock = clockOr(d->clock);
    if (held.accessToken()) {
        // A token without a known expiry counts as current. One that expires exactly now does not:
        // the comparison is strict, so it is renewed.
        const std::optional<QDateTime> expiresAt = held.expiresAt();
        if (!expiresAt || *expiresAt > clock.now())
            return QtFuture::makeReadyFuture(held);
    }
    // With neither token there is nothing to renew, and the held answer goes back unchanged
    // instead of failing.
    if (!held.accessToken() && !held.refreshToken())
        return QtFuture::makeReadyFuture(held);

    // Renew with the refresh token, authenticated as at the code exchange
    // (Basic) and bound to the login's key (DPoP): without a proof the server
    // answers a token that the pod does not accept.
    QUrl endpoint;
    try {
        endpoint = d->client->issuer().tokenEndpoint();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<TokenResponse>(std::current_exception());
    }
    const QString refreshToken = held.refreshToken().value_or(QString());
    const QByteArray proof =
        d->proofMaker ? d->proofMaker(endpoint.toString(), QStringLiteral("POST")).toLatin1()
                      : QByteArray();
    HttpHeaders headers{
        {"Accept", "*/*"},
        {"DPoP", proof},
        {"Authorization", basicAuthorization(d->client->clientId(), d->client->clientSecret())}};
    // Index 1 is the DPoP entry in the list above, so this number must follow when headers are
    // added or reordered.
    if (proof.isEmpty())
        headers.removeAt(1);
    const FormFields form{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                          {QStringLiteral("refresh_token"), refreshToken}};
    // The reply can arrive after this Credential is destroyed; the captured pointer keeps the
    // state alive until then.
    auto state = d;
    return post(endpoint, form, headers, Secrecy::Secret)
        .then([state, refreshToken](const QJsonValue &answer) {
            // The old refresh token goes in first and the reply's members overwrite it. Holding
            // "r1", a reply without a refresh token keeps "r1", while one with "r2" replaces it.
            QJsonObject renewed{{QStringLiteral("refresh_token"), refreshToken}};
            const QJsonObject object = answer.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                renewed.insert(it.key(), it.value());
            state->response = TokenResponse::fromJson(renewed, clockOr(state->clock));
            return state->response;
        });
}

// None when the issuer has no end-session endpoint. When it has one, a missing or unparsable ID
// token makes idToken() throw LoginError.
std::optional<QUrl> Credential::generateLogoutUrl() const {
    const std::optional<QUrl> endpoint = d->client->issuer().metadata().endSessionEndpoint();
    if (!endpoint)
        return std::nullopt;
    QUrl url = *endpoint;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id_token_hint"), d->response.idToken().toCompactString());
    url.setQuery(query);
    return url;
}

// The text contains the client secret and the tokens, so it must be kept as secret as they are.
QByteArray Credential::toJson() const {
    const OrderedJsonObject json{
        {QStringLiteral("issuer"), d->client->issuer().metadata().toJson()},
        {QStringLiteral("client_id"), d->client->clientId()},
        {QStringLiteral("client_secret"), d->client->clientSecret()},
        {QStringLiteral("token"), d->response.toJson()},
        {QStringLiteral("nonce"), d->nonce ? QJsonValue(*d->nonce) : QJsonValue(QJsonValue::Null)}};
    return json.toJson();
}

} // namespace solid_oidc
