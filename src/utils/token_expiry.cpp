#include "utils/token_expiry.h"

#include <solid_oidc/jwt.h>
#include <solid_oidc/metadata.h>

namespace plovar {

std::optional<QDateTime> tokenExpiry(const QString &token) {
    const std::optional<QJsonObject> claims = solid_oidc::decodeJwtClaims(token);
    const QJsonValue exp = claims ? claims->value(QLatin1String("exp")) : QJsonValue();
    if (!exp.isDouble())
        return std::nullopt;
    // A time no clock can reach (or no number at all) gives no expiry.
    const std::optional<QDateTime> time =
        solid_oidc::JsonRecord(*claims).time(QStringLiteral("exp"));
    if (!time)
        return std::nullopt;
    return time->toUTC();
}

bool isTokenExpired(const QString &token, const QDateTime &now) {
    const auto expiry = tokenExpiry(token);
    return !expiry || now >= *expiry;
}

} // namespace plovar
