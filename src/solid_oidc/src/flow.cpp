/*
 * Runs the client side of an OAuth authorization code login with PKCE. authorizationCodeWithPKCE
 * draws the random values of one login, authenticationUri puts the state, the nonce and the
 * challenge into the address to open, and callback checks the redirect's parameters and has
 * getToken trade the code for tokens. One Flow has to serve the login from start to end, because
 * the state compared and the verifier sent later are the ones drawn at the start.
 * authenticationUri throws its error, while callback hands back a failed check inside the future.
 */
#include "solid_oidc/flow.h"

#include "solid_oidc/errors.h"
#include "solid_oidc/http_util.h"

#include <pod_crypto/pod_crypto.h>

#include <QUrlQuery>

namespace solid_oidc {

namespace {

constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int alphabetSize = 62;

} // namespace

QString toString(FlowType type) {
    switch (type) {
    case FlowType::proofKeyForCodeExchange:
        return QStringLiteral("FlowType.proofKeyForCodeExchange");
    }
    return {};
}

// Draws bytes in rounds, since dropped ones can leave a round short. With 62 characters the limit
// is 248: byte 61 gives "Z", 62 starts again at "0", and 247 gives "Z" once more.
QString Flow::randomString(int length) {
    QString text;
    text.reserve(length);
    // Bytes of 248 and above are dropped, so that every character is equally likely.
    constexpr int limit = 256 - 256 % alphabetSize;
    while (text.size() < length) {
        const QByteArray bytes = pod_crypto::randomBytes(length);
        for (const char byte : bytes) {
            const int value = static_cast<unsigned char>(byte);
            if (value < limit && text.size() < length)
                text.append(QLatin1Char(alphabet[value % alphabetSize]));
        }
    }
    return text;
}

QString Flow::codeChallengeOf(const QString &verifier) {
    QByteArray challenge = pod_crypto::base64UrlEncode(pod_crypto::sha256(verifier.toLatin1()));
    // The URL-safe alphabet still allows padding, which PKCE forbids: a 32-byte hash encodes to 44
    // characters, and 43 remain without the "=".
    challenge.replace("=", "");
    return QString::fromLatin1(challenge);
}

Flow Flow::authorizationCodeWithPKCE(std::shared_ptr<const Client> client) {
    Flow flow;
    flow.m_client = std::move(client);
    flow.m_nonce = randomString(16);
    flow.m_state = randomString(20);
    // PKCE allows a verifier of 43 to 128 characters, so a new length has to stay in that range.
    flow.m_codeVerifier = randomString(96);
    flow.m_codeChallenge = codeChallengeOf(flow.m_codeVerifier);
    return flow;
}

QUrl Flow::authenticationUri() const {
    const std::optional<QUrl> endpoint = m_client->issuer().metadata().authorizationEndpoint();
    if (!endpoint)
        throw LoginError(QStringLiteral("The issuer names no authorization endpoint."));
    FormFields fields = m_extraParameters;
    fields += {{QStringLiteral("response_type"), m_responseType},
               {QStringLiteral("scope"), m_scopes.join(QLatin1Char(' '))},
               {QStringLiteral("client_id"), m_client->clientId()},
               {QStringLiteral("redirect_uri"), m_redirectUri.toString()},
               {QStringLiteral("prompt"), QStringLiteral("consent")},
               {QStringLiteral("state"), m_state},
               {QStringLiteral("nonce"), m_nonce},
               {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
               {QStringLiteral("code_challenge"), m_codeChallenge}};
    QUrl url = *endpoint;
    // The fields are already percent-encoded, so strict mode takes the text as it is. Scopes "a"
    // and "b" arrive here as "scope=a+b".
    url.setQuery(QString::fromLatin1(formEncode(fields)), QUrl::StrictMode);
    return url;
}

QFuture<Credential> Flow::callback(const QMap<QString, QString> &parameters) const {
    // The state is compared before anything else is read, so a redirect that belongs to another
    // login can neither report an error nor spend a code here.
    if (parameters.value(QStringLiteral("state")) != m_state)
        return QtFuture::makeExceptionalFuture<Credential>(
            std::make_exception_ptr(LoginError(QStringLiteral("State does not match"))));
    if (parameters.contains(QStringLiteral("error"))) {
        const auto description = parameters.constFind(QStringLiteral("error_description"));
        return QtFuture::makeExceptionalFuture<Credential>(std::make_exception_ptr(OpenIdException(
            parameters.value(QStringLiteral("error")),
            description == parameters.constEnd() ? std::nullopt : std::optional(*description))));
    }
    // Tokens come only from the token endpoint, in exchange for a code: a
    // redirect's own parameters are never taken as a token response.
    const QString code = parameters.value(QStringLiteral("code"));
    if (code.isEmpty())
        return QtFuture::makeExceptionalFuture<Credential>(std::make_exception_ptr(LoginError(
            QStringLiteral("The server's answer to the login holds no authorization code."))));
    // Copies are captured instead of "this", so the Flow may be gone by the time the tokens
    // arrive.
    const auto client = m_client;
    const auto nonce = m_nonce;
    return getToken(code).then([client, nonce](const TokenResponse &response) {
        return Credential(client, response, nonce);
    });
}

QFuture<TokenResponse> Flow::getToken(const QString &code) const {
    QUrl endpoint;
    // tokenEndpoint throws when the metadata names none; caught here, that error reaches the
    // caller through the future like a failed request.
    try {
        endpoint = m_client->issuer().tokenEndpoint();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<TokenResponse>(std::current_exception());
    }
    // The proof is made now, just before the request, so that the server finds it fresh.
    const QByteArray proof =
        m_proofMaker ? m_proofMaker(endpoint.toString(), QStringLiteral("POST")).toLatin1()
                     : QByteArray();
    HttpHeaders headers{
        {"Accept", "*/*"},
        {"DPoP", proof},
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Authorization", basicAuthorization(m_client->clientId(), m_client->clientSecret())}};
    // Without a proof the header is left out, not sent empty. The index counts on "DPoP" being
    // second in the list above.
    if (proof.isEmpty())
        headers.removeAt(1);
    const FormFields form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                          {QStringLiteral("code"), code},
                          {QStringLiteral("redirect_uri"), m_redirectUri.toString()},
                          {QStringLiteral("code_verifier"), m_codeVerifier}};
    // Only the pointer is kept, so a clock that was set must outlive the request; with none set,
    // the system clock is used.
    const Clock *clock = m_clock;
    return post(endpoint, form, headers, Secrecy::Secret).then([clock](const QJsonValue &answer) {
        if (!answer.isObject())
            throw LoginError(QStringLiteral("The token endpoint gave no JSON answer."));
        return TokenResponse::fromJson(answer.toObject(), clock ? *clock : SystemClock::instance());
    });
}

} // namespace solid_oidc
