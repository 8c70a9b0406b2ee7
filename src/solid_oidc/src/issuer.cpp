#include "solid_oidc/issuer.h"

#include "logging.h"
#include "solid_oidc/errors.h"
#include "solid_oidc/http_util.h"

#include <QHash>
#include <QJsonObject>

namespace solid_oidc {

namespace {

// Issuers discovered in this run, by the address they were asked for. Only
// grows; touched from the event loop only.
QHash<QString, std::shared_ptr<const Issuer>> &discoveries() {
    static QHash<QString, std::shared_ptr<const Issuer>> cache;
    return cache;
}

QString withoutTrailingSlash(QString text) {
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

bool isSameIssuer(const QString &a, const QString &b) {
    return withoutTrailingSlash(a) == withoutTrailingSlash(b);
}

Issuer::Issuer(OpenIdProviderMetadata metadata)
    : m_metadata(std::move(metadata)) {}

QUrl Issuer::tokenEndpoint() const {
    const std::optional<QUrl> endpoint = m_metadata.tokenEndpoint();
    if (!endpoint)
        throw OpenIdException(
            QStringLiteral("missing_token_endpoint"),
            QStringLiteral("The issuer metadata does not contain a token endpoint."));
    return *endpoint;
}

QUrl Issuer::discoveryUrl(const QUrl &issuerUri) {
    QString path = issuerUri.path(QUrl::FullyEncoded);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QUrl url = issuerUri;
    url.setPath(path + QStringLiteral("/.well-known/openid-configuration"), QUrl::TolerantMode);
    return url;
}

QFuture<std::shared_ptr<const Issuer>> Issuer::discover(const QUrl &issuerUri) {
    const QString key = issuerUri.toString();
    if (const auto known = discoveries().value(key))
        return QtFuture::makeReadyFuture(known);

    return get(discoveryUrl(issuerUri)).then([key](const QJsonValue &answer) {
        if (!answer.isObject())
            throw LoginError(QStringLiteral("The issuer's configuration is not a JSON object."));
        auto issuer = std::make_shared<const Issuer>(OpenIdProviderMetadata(answer.toObject()));
        // A document that names another issuer would let one server speak for another.
        if (!isSameIssuer(issuer->metadata().issuer().value_or(QString()), key))
            throw LoginError(
                QStringLiteral("The configuration of %1 names another issuer.").arg(key));
        discoveries().insert(key, issuer);
        qCDebug(lcOidc).noquote() << "discovered" << logText(key);
        return std::shared_ptr<const Issuer>(issuer);
    });
}

} // namespace solid_oidc
