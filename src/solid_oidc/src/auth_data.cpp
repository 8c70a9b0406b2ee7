/*
 * Takes the WebID from an access token's claims, which are decoded without checking the signature.
 * The plain getter answers what the token says, or an empty text when it cannot be decoded. The
 * login check is stricter: it throws LoginError unless the WebID is well formed and the ID token's
 * claims name the same one.
 */
#include "solid_oidc/auth_data.h"

#include "solid_oidc/errors.h"
#include "solid_oidc/http_util.h"
#include "solid_oidc/jwt.h"

#include <QUrl>

namespace solid_oidc {

QString AuthData::webId() const {
    const std::optional<QJsonObject> claims = decodeJwtClaims(accessToken);
    return claims ? claims->value(QLatin1String("webid")).toString() : QString();
}

QString loginWebId(const QString &accessToken, const QJsonObject &idTokenClaims) {
    const std::optional<QJsonObject> claims = decodeJwtClaims(accessToken);
    const QString webId = claims ? claims->value(QLatin1String("webid")).toString() : QString();
    const QUrl url(webId, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // An undecodable token or a missing claim leaves webId empty, and an empty QUrl is not valid,
    // so that case throws here as well.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        !webId.endsWith(QLatin1String("profile/card#me")) ||
        webId != idTokenClaims.value(QLatin1String("webid")).toString())
        throw LoginError(QStringLiteral("The server named no valid WebID for this login."));
    if (!isSecureOrLoopback(url))
        throw LoginError(QStringLiteral("The WebID %1 must start with https://.").arg(webId));
    return webId;
}

QStringList AuthData::keys() {
    return {QStringLiteral("client"),       QStringLiteral("rsaInfo"),
            QStringLiteral("authResponse"), QStringLiteral("tokenResponse"),
            QStringLiteral("accessToken"),  QStringLiteral("idToken"),
            QStringLiteral("refreshToken"), QStringLiteral("expiresIn"),
            QStringLiteral("logoutUrl")};
}

} // namespace solid_oidc
