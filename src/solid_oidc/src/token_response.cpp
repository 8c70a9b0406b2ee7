/*
 * Turns the token endpoint's JSON into a TokenResponse and reads the ID token and the remaining
 * lifetime back out. fromJson fixes the expiry as an absolute time, so that expiresIn can later
 * measure what is left against a clock. A missing or unreadable ID token ends in a LoginError.
 */
#include "solid_oidc/token_response.h"

#include "solid_oidc/errors.h"
#include "solid_oidc/jwt.h"

#include <algorithm>

namespace solid_oidc {

namespace {

// A token lifetime as the server states it, kept between none and a year.
std::chrono::seconds clampedLifetime(std::chrono::seconds lifetime) {
    constexpr std::chrono::seconds year = std::chrono::hours(24 * 365);
    return std::clamp(lifetime, std::chrono::seconds(0), year);
}

} // namespace

TokenResponse TokenResponse::fromJson(const QJsonObject &map, const Clock &clock) {
    QJsonObject json = map;
    // An "expires_at" already in the JSON wins: parsing the same response later must not push its
    // expiry forward. With the clock at 1000 and a lifetime of 3600, 4600 is added.
    if (map.contains(QLatin1String("expires_in")) && !map.contains(QLatin1String("expires_at"))) {
        const auto lifetime = JsonRecord(map).duration(QStringLiteral("expires_in"));
        if (lifetime)
            json.insert(QStringLiteral("expires_at"),
                        secondsSinceEpoch(clock.now()) + clampedLifetime(*lifetime).count());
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
    // Negative once the expiry has passed; only the fallback below is clamped.
    if (const std::optional<QDateTime> at = expiresAt())
        return std::chrono::seconds(clock.now().secsTo(*at));
    const std::optional<std::chrono::seconds> lifetime = duration(QStringLiteral("expires_in"));
    if (!lifetime)
        return std::nullopt;
    return clampedLifetime(*lifetime);
}

} // namespace solid_oidc
