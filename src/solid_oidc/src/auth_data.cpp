#include "solid_oidc/auth_data.h"

#include "solid_oidc/jwt.h"

namespace solid_oidc {

QString AuthData::webId() const {
    const std::optional<QJsonObject> claims = decodeJwtClaims(accessToken);
    return claims ? claims->value(QLatin1String("webid")).toString() : QString();
}

QStringList AuthData::keys() {
    return {QStringLiteral("client"),       QStringLiteral("rsaInfo"),
            QStringLiteral("authResponse"), QStringLiteral("tokenResponse"),
            QStringLiteral("accessToken"),  QStringLiteral("idToken"),
            QStringLiteral("refreshToken"), QStringLiteral("expiresIn"),
            QStringLiteral("logoutUrl")};
}

} // namespace solid_oidc
