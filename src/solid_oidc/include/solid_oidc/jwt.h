#pragma once

#include "solid_oidc/clock.h"
#include "solid_oidc/ordered_json.h"

#include <pod_crypto/pod_crypto.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace solid_oidc {

// Faults of the JWT signer. The text form is the type's name, ": " and the message.
class JWTError : public std::logic_error {
public:
    explicit JWTError(const QString &message);
    QString message() const { return m_message; }
    virtual QString typeName() const { return QStringLiteral("JWTError"); }
    QString toString() const { return typeName() + QStringLiteral(": ") + m_message; }

private:
    QString m_message;
};

class JWTParseError : public JWTError {
public:
    using JWTError::JWTError;
    QString typeName() const override { return QStringLiteral("JWTParseError"); }
};

// Wraps another signer failure; its message is that failure's text form.
class JWTUndefinedError : public JWTError {
public:
    using JWTError::JWTError;
    QString typeName() const override { return QStringLiteral("JWTUndefinedError"); }
};

// The signer's RSA key, read from a PEM text in PKCS#1 or PKCS#8 armour.
class RSAPrivateKey {
public:
    // Throws JWTParseError "RSAPrivateKey is invalid" when the text holds neither armour.
    explicit RSAPrivateKey(const QByteArray &pem);
    explicit RSAPrivateKey(pod_crypto::RsaPrivateKey key);
    const pod_crypto::RsaPrivateKey &key() const { return m_key; }

private:
    pod_crypto::RsaPrivateKey m_key;
};

// "RS256": RSASSA-PKCS1-v1_5 with SHA-256.
class RSAAlgorithm {
public:
    static QString name() { return QStringLiteral("RS256"); }
    static QByteArray sign(const RSAPrivateKey &key, const QByteArray &message);
};

// A token to be signed: claims and header, written in insertion order.
class JWT {
public:
    OrderedJsonObject payload;
    OrderedJsonObject header;

    // Sets "alg" and "typ" in the header and "iat" in the claims, and answers
    // the compact text. Failures come as JWTUndefinedError.
    QString sign(const RSAPrivateKey &key, const Clock &clock = SystemClock::instance()) const;
};

// Finds the RSA private key in a PEM text; none when neither armour is there.
// Throws JWTParseError when the armour holds broken Base64 or DER.
std::optional<pod_crypto::RsaPrivateKey> parseRSAPrivateKeyPEM(const QByteArray &pem);

// The text without its trailing "=" fill.
QByteArray base64Unpadded(const QByteArray &text);

// Whole seconds since the epoch, the fraction cut off.
qint64 secondsSinceEpoch(const QDateTime &time);

// The parts of a compact JWS, decoded but not verified.
struct CompactJws {
    QJsonObject header;
    QJsonObject claims;
    QByteArray signature;
    QByteArray signingInput; // header part "." claims part, as received
    QString compact;
};
std::optional<CompactJws> parseCompactJws(const QString &compact);

// The claims of a JWT, without verifying it (the access token's "webid" and
// "exp", for example); none when the text is not a JWT.
std::optional<QJsonObject> decodeJwtClaims(const QString &token);

} // namespace solid_oidc
