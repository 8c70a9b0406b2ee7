#pragma once

#include <pod_crypto/pod_crypto.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace solid_oidc {

class Client;
class Credential;
class TokenResponse;
class IdToken;

// The login's RSA key pair in PEM form.
struct RsaKeyPair {
    QByteArray publicKeyPem;
    pod_crypto::SecureBytes privateKeyPem;
    // The private key as made at login, which every proof signs with: reading
    // the PEM checks the key, and that costs far more than the signature.
    // Null for a pair given as text only; the PEM is read then.
    std::shared_ptr<const pod_crypto::RsaPrivateKey> privateKey;
};

// "rsaInfo": the key pair that signs every DPoP proof, with its JWKs.
struct RsaInfo {
    RsaKeyPair rsa;
    QJsonObject privKeyJwk;
    QJsonObject pubKeyJwk; // carries "alg": "RS256"
};

// The login record made by authenticate() and carried, unchanged, until logout.
// Members follow the record's key order: "client", "rsaInfo", "authResponse",
// "tokenResponse", "accessToken", "idToken", "refreshToken", "expiresIn", "logoutUrl".
struct AuthData {
    std::shared_ptr<const Client> client;
    RsaInfo rsaInfo;
    std::shared_ptr<const Credential> authResponse;
    std::shared_ptr<const TokenResponse> tokenResponse;
    QString accessToken;
    std::shared_ptr<const IdToken> idToken;
    QString refreshToken; // empty when the server gave none
    std::chrono::seconds expiresIn{0};
    QString logoutUrl; // "null" when the issuer has no end-session endpoint

    // The WebID of the login: the access token's "webid" claim.
    QString webId() const;

    static QStringList keys();
};

// The WebID of a fresh login: the access token's "webid" claim, which must
// equal the ID token's, end in "profile/card#me" and use https (or http to a
// loopback host), since every pod request sends the login's token and proof
// there. Throws LoginError otherwise.
QString loginWebId(const QString &accessToken, const QJsonObject &idTokenClaims);

} // namespace solid_oidc
