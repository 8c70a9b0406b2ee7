/*
 * Takes an ID token apart and checks it against the issuer's keys and the login it should belong
 * to. parse merely splits the compact text into its parts, so a parsed token proves nothing until
 * verify has returned. verify checks the signature first and then the issuer, audience, expiry and
 * nonce, and throws LoginError at the first that fails; returning normally is its sign of success.
 */
#include "solid_oidc/id_token.h"

#include "solid_oidc/errors.h"
#include "solid_oidc/jwt.h"

#include <pod_crypto/pod_crypto.h>

#include <QJsonArray>

namespace solid_oidc {

namespace {

// The key that signed the token: the one with the token's "kid", else the
// first one of the algorithm's key type.
std::optional<QJsonObject> signingKey(const QJsonObject &jwks, const QString &kid,
                                      const QString &kty) {
    for (const QJsonValue &entry : jwks.value(QLatin1String("keys")).toArray()) {
        const QJsonObject key = entry.toObject();
        if (key.value(QLatin1String("kty")).toString() != kty)
            continue;
        // A token that names a "kid" gets the key with that very id or none at all; there is no
        // falling back to another key of the type.
        if (!kid.isEmpty() && key.value(QLatin1String("kid")).toString() != kid)
            continue;
        if (key.contains(QLatin1String("use")) &&
            key.value(QLatin1String("use")).toString() != QLatin1String("sig"))
            continue;
        return key;
    }
    return std::nullopt;
}

// The audience may be one string or a list: both "app" and ["other","app"] hold for the client
// "app".
bool audienceHolds(const QJsonValue &aud, const QString &clientId) {
    if (aud.isString())
        return aud.toString() == clientId;
    if (aud.isArray()) {
        for (const QJsonValue &entry : aud.toArray()) {
            if (entry.toString() == clientId)
                return true;
        }
    }
    return false;
}

// Marked noreturn because verify goes on to dereference the key right after a failed lookup was
// rejected.
[[noreturn]] void reject(const QString &why) {
    throw LoginError(QStringLiteral("The ID token was refused: %1.").arg(why));
}

} // namespace

std::optional<IdToken> IdToken::parse(const QString &compact) {
    const std::optional<CompactJws> jws = parseCompactJws(compact);
    if (!jws)
        return std::nullopt;
    IdToken token;
    token.m_header = jws->header;
    token.m_claims = jws->claims;
    token.m_signature = jws->signature;
    token.m_signingInput = jws->signingInput;
    token.m_compact = compact;
    return token;
}

void IdToken::verify(const QJsonObject &jwks, const Expected &expected) const {
    const QString alg = m_header.value(QLatin1String("alg")).toString();
    const QString kid = m_header.value(QLatin1String("kid")).toString();
    // The algorithm comes from the token itself, so each accepted one is tied to its key type, and
    // any other, "none" included, is refused.
    if (alg == QLatin1String("ES256")) {
        const auto key = signingKey(jwks, kid, QStringLiteral("EC"));
        if (!key)
            reject(QStringLiteral("the issuer has no key for it"));
        if (!pod_crypto::verifyEs256(*key, m_signingInput, m_signature))
            reject(QStringLiteral("its signature is invalid"));
    } else if (alg == QLatin1String("RS256")) {
        const auto key = signingKey(jwks, kid, QStringLiteral("RSA"));
        if (!key)
            reject(QStringLiteral("the issuer has no key for it"));
        const pod_crypto::Result<pod_crypto::RsaPublicKey> publicKey =
            pod_crypto::RsaPublicKey::fromJwk(*key);
        // A key that cannot be read is reported like a bad signature.
        if (!publicKey || !publicKey.value().verifySha256(m_signingInput, m_signature))
            reject(QStringLiteral("its signature is invalid"));
    } else {
        reject(QStringLiteral("it is signed with an unsupported algorithm"));
    }

    if (m_claims.value(QLatin1String("iss")).toString() != expected.issuer)
        reject(QStringLiteral("it comes from another issuer"));
    if (!audienceHolds(m_claims.value(QLatin1String("aud")), expected.clientId))
        reject(QStringLiteral("it was issued to another client"));
    const QJsonValue exp = m_claims.value(QLatin1String("exp"));
    // The token is dead from the very second it names: with "exp" at 1000 it is refused at 1000
    // and accepted at 999. A missing or non-numeric "exp" is refused too.
    if (!exp.isDouble() || exp.toDouble() <= double(secondsSinceEpoch(expected.now)))
        reject(QStringLiteral("it has expired"));
    // A missing claim reads as an empty string and would equal an empty expected nonce, hence the
    // second condition.
    if (m_claims.value(QLatin1String("nonce")).toString() != expected.nonce ||
        expected.nonce.isEmpty())
        reject(QStringLiteral("it belongs to another login"));
}

} // namespace solid_oidc
