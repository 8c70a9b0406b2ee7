#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace solid_oidc {

// An ID token as received: its header, claims and signature. Parsing does not
// verify it; verify() does.
class IdToken {
public:
    // None when the text is not a compact JWS with JSON header and claims.
    static std::optional<IdToken> parse(const QString &compact);

    const QJsonObject &header() const { return m_header; }
    const QJsonObject &claims() const { return m_claims; }
    QByteArray signature() const { return m_signature; }
    QString toCompactString() const { return m_compact; }

    // What a login expects of its ID token.
    struct Expected {
        QString issuer;
        QString clientId;
        QString nonce;
        QDateTime now;
    };
    // Checks the signature against the issuer's key set (ES256 or RS256), then
    // "iss", "aud", "exp" and "nonce". Throws LoginError on the first failure.
    void verify(const QJsonObject &jwks, const Expected &expected) const;

private:
    QJsonObject m_header;
    QJsonObject m_claims;
    QByteArray m_signature;
    QByteArray m_signingInput;
    QString m_compact;
};

} // namespace solid_oidc
