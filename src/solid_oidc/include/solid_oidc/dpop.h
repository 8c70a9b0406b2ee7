#pragma once

#include "solid_oidc/auth_data.h"
#include "solid_oidc/clock.h"

#include <QJsonObject>
#include <QString>

namespace solid_oidc {

// A DPoP proof for one request: an RS256 JWT with the header
// {"alg","typ":"dpop+jwt","jwk"} and the claims {"htu","htm","jti","iat"},
// signed with the key pair's private key. "htu" is the URL without query and
// fragment. Make a fresh one immediately before each request.
// Throws JWTParseError "RSAPrivateKey is invalid" for a key in neither PEM armour.
QString genDpopToken(const QString &url, const RsaKeyPair &keyPair, const QJsonObject &publicJwk,
                     const QString &method);
QString genDpopToken(const QString &url, const RsaKeyPair &keyPair, const QJsonObject &publicJwk,
                     const QString &method, const Clock &clock);

} // namespace solid_oidc
