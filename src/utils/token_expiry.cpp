#include "utils/token_expiry.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace plovar {

std::optional<QDateTime> tokenExpiry(const QString &token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(*payload);
    const QJsonValue exp = json.object().value(QLatin1String("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(exp.toDouble()), Qt::UTC);
}

bool isTokenExpired(const QString &token, const QDateTime &now) {
    const auto expiry = tokenExpiry(token);
    return !expiry || now >= *expiry;
}

} // namespace plovar
