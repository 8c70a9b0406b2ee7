/*
 * Makes the signed proof that ties one HTTP request to the login's RSA key. The claims name the
 * request's address and method, a new UUID and the clock's time, and the header carries the public
 * key, so a proof is made for each request, not reused.
 */
#include "solid_oidc/dpop.h"

#include "solid_oidc/jwt.h"

namespace solid_oidc {

namespace {

// The request URL as given, without query and fragment.
QString htuOf(const QString &url) {
    // Cuts at whichever mark comes first. For "a#b?c", end goes from 5 to 3 at the "?" and then to
    // 1 at the "#", leaving "a".
    qsizetype end = url.size();
    for (const QChar mark : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(mark);
        if (at >= 0 && at < end)
            end = at;
    }
    return url.left(end);
}

} // namespace

QString genDpopToken(const QString &url, const RsaKeyPair &keyPair, const QJsonObject &publicJwk,
                     const QString &method, const Clock &clock) {
    JWT token;
    token.header = {{QStringLiteral("alg"), QStringLiteral("RS256")},
                    {QStringLiteral("typ"), QStringLiteral("dpop+jwt")},
                    {QStringLiteral("jwk"), publicJwk}};
    token.payload = {{QStringLiteral("htu"), htuOf(url)},
                     {QStringLiteral("htm"), method},
                     {QStringLiteral("jti"), pod_crypto::uuidV4()},
                     {QStringLiteral("iat"), secondsSinceEpoch(clock.now())}};
    // An already parsed key saves reading the PEM again. Without one the PEM is parsed here,
    // outside sign(), so a text without a key fails with JWTParseError.
    const RSAPrivateKey key = keyPair.privateKey ? RSAPrivateKey(*keyPair.privateKey)
                                                 : RSAPrivateKey(keyPair.privateKeyPem.bytes());
    return token.sign(key, clock);
}

QString genDpopToken(const QString &url, const RsaKeyPair &keyPair, const QJsonObject &publicJwk,
                     const QString &method) {
    return genDpopToken(url, keyPair, publicJwk, method, SystemClock::instance());
}

} // namespace solid_oidc
