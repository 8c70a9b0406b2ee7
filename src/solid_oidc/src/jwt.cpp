#include "solid_oidc/jwt.h"

#include <QJsonDocument>
#include <QStringList>

namespace solid_oidc {

namespace {

constexpr QByteArrayView pkcs1Begin("-----BEGIN RSA PRIVATE KEY-----");
constexpr QByteArrayView pkcs1End("-----END RSA PRIVATE KEY-----");
constexpr QByteArrayView pkcs8Begin("-----BEGIN PRIVATE KEY-----");
constexpr QByteArrayView pkcs8End("-----END PRIVATE KEY-----");

// The armoured body between the first begin line and the end line after it,
// without line breaks and blanks; none when the armour is not there.
std::optional<pod_crypto::SecureBytes> armouredBody(const QByteArray &pem, QByteArrayView begin,
                                                    QByteArrayView end) {
    const qsizetype from = pem.indexOf(begin);
    if (from < 0)
        return std::nullopt;
    const qsizetype start = from + begin.size();
    const qsizetype to = pem.indexOf(end, start);
    if (to < 0)
        return std::nullopt;
    QByteArray body = pem.mid(start, to - start);
    body.removeIf([](char c) { return c == '\n' || c == '\r' || c == ' '; });
    return pod_crypto::SecureBytes(std::move(body));
}

pod_crypto::SecureBytes decodeArmour(const pod_crypto::SecureBytes &body) {
    std::optional<QByteArray> der = pod_crypto::base64Decode(body.bytes());
    if (!der)
        throw JWTParseError(QStringLiteral("The private key's Base64 is broken"));
    return pod_crypto::SecureBytes(std::move(*der));
}

QByteArray encodePart(const QByteArray &json) {
    return base64Unpadded(pod_crypto::base64UrlEncode(json));
}

std::optional<QJsonObject> decodeJsonPart(const QString &part) {
    const std::optional<QByteArray> bytes = pod_crypto::base64UrlDecode(part.toLatin1());
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

JWTError::JWTError(const QString &message)
    : std::logic_error(message.toStdString())
    , m_message(message) {}

std::optional<pod_crypto::RsaPrivateKey> parseRSAPrivateKeyPEM(const QByteArray &pem) {
    if (const auto body = armouredBody(pem, pkcs1Begin, pkcs1End)) {
        auto key = pod_crypto::RsaPrivateKey::fromPkcs1Der(decodeArmour(*body).bytes());
        if (!key)
            throw JWTParseError(QStringLiteral("The RSA private key's DER is invalid"));
        return std::move(key).value();
    }
    if (const auto body = armouredBody(pem, pkcs8Begin, pkcs8End)) {
        auto key = pod_crypto::RsaPrivateKey::fromPkcs8Der(decodeArmour(*body).bytes());
        if (!key)
            throw JWTParseError(QStringLiteral("The private key's DER is invalid"));
        return std::move(key).value();
    }
    return std::nullopt;
}

RSAPrivateKey::RSAPrivateKey(const QByteArray &pem) {
    std::optional<pod_crypto::RsaPrivateKey> key = parseRSAPrivateKeyPEM(pem);
    if (!key)
        throw JWTParseError(QStringLiteral("RSAPrivateKey is invalid"));
    m_key = std::move(*key);
}

RSAPrivateKey::RSAPrivateKey(pod_crypto::RsaPrivateKey key)
    : m_key(std::move(key)) {}

QByteArray RSAAlgorithm::sign(const RSAPrivateKey &key, const QByteArray &message) {
    pod_crypto::Result<QByteArray> signature = key.key().signSha256(message);
    if (!signature)
        throw JWTError(signature.error());
    return std::move(signature).value();
}

QString JWT::sign(const RSAPrivateKey &key, const Clock &clock) const {
    try {
        OrderedJsonObject signedHeader = header;
        signedHeader.insert(QStringLiteral("alg"), RSAAlgorithm::name());
        signedHeader.insert(QStringLiteral("typ"), QStringLiteral("dpop+jwt"));
        OrderedJsonObject claims = payload;
        claims.insert(QStringLiteral("iat"), secondsSinceEpoch(clock.now()));
        const QByteArray body =
            encodePart(signedHeader.toJson()) + '.' + encodePart(claims.toJson());
        const QByteArray signature = RSAAlgorithm::sign(key, body);
        return QString::fromLatin1(body + '.' + encodePart(signature));
    } catch (const JWTError &error) {
        throw JWTUndefinedError(error.toString());
    }
}

QByteArray base64Unpadded(const QByteArray &text) {
    if (text.endsWith("=="))
        return text.chopped(2);
    if (text.endsWith('='))
        return text.chopped(1);
    return text;
}

qint64 secondsSinceEpoch(const QDateTime &time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    // Cut towards the earlier second, also before the epoch.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::optional<CompactJws> parseCompactJws(const QString &compact) {
    const QStringList parts = compact.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = decodeJsonPart(parts[0]);
    const auto claims = decodeJsonPart(parts[1]);
    const auto signature = pod_crypto::base64UrlDecode(parts[2].toLatin1());
    if (!header || !claims || !signature)
        return std::nullopt;
    return CompactJws{*header, *claims, *signature,
                      (parts[0] + QLatin1Char('.') + parts[1]).toLatin1(), compact};
}

std::optional<QJsonObject> decodeJwtClaims(const QString &token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    return decodeJsonPart(parts[1]);
}

} // namespace solid_oidc
