#include "solid_oidc/token_response.h"

#include "solid_oidc/errors.h"
#include "solid_oidc/jwt.h"

namespace solid_oidc {

TokenResponse TokenResponse::fromJson(const QJsonObject &map, const Clock &clock) {
    QJsonObject json = map;
    if (map.contains(QLatin1String("expires_in")) && !map.contains(QLatin1String("expires_at"))) {
        const auto lifetime = JsonRecord(map).duration(QStringLiteral("expires_in"));
        if (lifetime)
            json.insert(QStringLiteral("expires_at"),
                        secondsSinceEpoch(clock.now()) + lifetime->count());
    }
    return TokenResponse(json);
}

IdToken TokenResponse::idToken() const {
    const std::optional<QString> compact = text(QStringLiteral("id_token"));
    if (!compact)
        throw LoginError(QStringLiteral("The token response holds no ID token."));
    std::optional<IdToken> token = IdToken::parse(*compact);
    if (!token)
        throw LoginError(QStringLiteral("The ID token cannot be read."));
    return *token;
}

std::optional<std::chrono::seconds> TokenResponse::expiresIn(const Clock &clock) const {
    if (const std::optional<QDateTime> at = expiresAt())
        return std::chrono::seconds(clock.now().secsTo(*at));
    return duration(QStringLiteral("expires_in"));
}

} // namespace solid_oidc
