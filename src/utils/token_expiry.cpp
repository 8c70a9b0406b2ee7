#include "utils/token_expiry.h"

#include <solid_oidc/jwt.h>

namespace plovar {

std::optional<QDateTime> tokenExpiry(const QString &token) {
    const std::optional<QJsonObject> claims = solid_oidc::decodeJwtClaims(token);
    const QJsonValue exp = claims ? claims->value(QLatin1String("exp")) : QJsonValue();
    if (!exp.isDouble())
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(exp.toDouble()), Qt::UTC);
}

bool isTokenExpired(const QString &token, const QDateTime &now) {
    const auto expiry = tokenExpiry(token);
    return !expiry || now >= *expiry;
}

} // namespace plovar
