#pragma once

#include "solid_oidc/clock.h"
#include "solid_oidc/id_token.h"
#include "solid_oidc/metadata.h"

#include <QJsonObject>

#include <chrono>
#include <optional>

namespace solid_oidc {

// The token endpoint's answer, with "expires_at" (seconds since the epoch)
// added when it came with "expires_in" only.
class TokenResponse : public JsonRecord {
public:
    TokenResponse() = default;
    static TokenResponse fromJson(const QJsonObject &map,
                                  const Clock &clock = SystemClock::instance());

    std::optional<QString> accessToken() const { return text(QStringLiteral("access_token")); }
    std::optional<QString> refreshToken() const { return text(QStringLiteral("refresh_token")); }
    std::optional<QString> tokenType() const { return text(QStringLiteral("token_type")); }
    // Throws LoginError when the answer holds no parsable "id_token".
    IdToken idToken() const;
    std::optional<QDateTime> expiresAt() const { return time(QStringLiteral("expires_at")); }
    // Time left until "expires_at" (negative once expired), else "expires_in".
    std::optional<std::chrono::seconds>
    expiresIn(const Clock &clock = SystemClock::instance()) const;

private:
    explicit TokenResponse(QJsonObject json)
        : JsonRecord(std::move(json)) {}
};

} // namespace solid_oidc
