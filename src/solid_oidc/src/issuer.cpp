/*
 * Finds an identity provider's configuration and keeps it for the rest of the run. discover looks
 * in the shared cache first; on a miss it fetches the document at discoveryUrl, checks that it
 * names the issuer asked for, and stores it. Issuers are handed out as shared pointers to const,
 * so a cached one can serve many logins at once. The cache has no lock and relies on being used
 * from the event loop alone.
 */
#include "solid_oidc/issuer.h"

#include "logging.h"
#include "solid_oidc/errors.h"
#include "solid_oidc/http_util.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace solid_oidc {

namespace {

// The provider whose configuration is known without asking it: an OAuth 2.0
// provider without a discovery document of its own.
std::shared_ptr<const Issuer> inlineProvider() {
    const QStringList scopes = {
        QStringLiteral("ads_management"),
        QStringLiteral("ads_read"),
        QStringLiteral("attribution_read"),
        QStringLiteral("business_management"),
        QStringLiteral("catalog_management"),
        QStringLiteral("email"),
        QStringLiteral("gaming_user_locale"),
        QStringLiteral("groups_access_member_info"),
        QStringLiteral("instagram_basic"),
        QStringLiteral("instagram_content_publish"),
        QStringLiteral("instagram_manage_comments"),
        QStringLiteral("instagram_manage_insights"),
        QStringLiteral("instagram_manage_messages"),
        QStringLiteral("instagram_shopping_tag_products"),
        QStringLiteral("leads_retrieval"),
        QStringLiteral("manage_fundraisers"),
        QStringLiteral("pages_manage_ads"),
        QStringLiteral("pages_manage_cta"),
        QStringLiteral("pages_manage_engagement"),
        QStringLiteral("pages_manage_instant_articles"),
        QStringLiteral("pages_manage_metadata"),
        QStringLiteral("pages_manage_posts"),
        QStringLiteral("pages_messaging"),
        QStringLiteral("pages_read_engagement"),
        QStringLiteral("pages_read_user_content"),
        QStringLiteral("pages_show_list"),
        QStringLiteral("pages_user_gender"),
        QStringLiteral("pages_user_locale"),
        QStringLiteral("pages_user_timezone"),
        QStringLiteral("public_profile"),
        QStringLiteral("publish_to_groups"),
        QStringLiteral("publish_video"),
        QStringLiteral("read_insights"),
        QStringLiteral("user_age_range"),
        QStringLiteral("user_birthday"),
        QStringLiteral("user_friends"),
        QStringLiteral("user_gender"),
        QStringLiteral("user_hometown"),
        QStringLiteral("user_likes"),
        QStringLiteral("user_link"),
        QStringLiteral("user_location"),
        QStringLiteral("user_photos"),
        QStringLiteral("user_posts"),
    };
    // Written in the form of a discovery document, so that the metadata class reads this provider
    // just as it reads a fetched one.
    QJsonObject document;
    document.insert(QStringLiteral("issuer"), QStringLiteral("https://www.facebook.com"));
    document.insert(QStringLiteral("authorization_endpoint"),
                    QStringLiteral("https://www.facebook.com/v19.0/dialog/oauth"));
    document.insert(QStringLiteral("token_endpoint"),
                    QStringLiteral("https://graph.facebook.com/v19.0/oauth/access_token"));
    document.insert(QStringLiteral("userinfo_endpoint"),
                    QStringLiteral("https://graph.facebook.com/me"));
    document.insert(
        QStringLiteral("response_types_supported"),
        QJsonArray{QStringLiteral("token"), QStringLiteral("code"), QStringLiteral("code token")});
    document.insert(QStringLiteral("token_endpoint_auth_methods_supported"),
                    QJsonArray{QStringLiteral("client_secret_post")});
    document.insert(QStringLiteral("scopes_supported"), QJsonArray::fromStringList(scopes));
    return std::make_shared<const Issuer>(OpenIdProviderMetadata(document));
}

// Issuers by the address they were asked for: well-known public providers
// to begin with (all but one still to be discovered, on first use), then
// those discovered in this run. Only grows; touched from the event loop only.
QHash<QString, std::shared_ptr<const Issuer>> &discoveries() {
    // A null entry stands for an address that is known but not yet fetched. discover treats it
    // like a missing one, and the first successful discovery replaces it.
    static QHash<QString, std::shared_ptr<const Issuer>> cache = {
        {QStringLiteral("https://accounts.google.com"), nullptr},
        {QStringLiteral("https://appleid.apple.com"), nullptr},
        {QStringLiteral("https://api.login.yahoo.com"), nullptr},
        {QStringLiteral("https://login.salesforce.com"), nullptr},
        {QStringLiteral("https://www.facebook.com"), inlineProvider()},
    };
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

// Throws instead of returning an optional, since no code can be exchanged without this endpoint.
// Flow::getToken turns the exception into a failed future.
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
    // The path was read fully encoded and is parsed back in tolerant mode, so escapes already in
    // it are not encoded a second time.
    url.setPath(path + QStringLiteral("/.well-known/openid-configuration"), QUrl::TolerantMode);
    return url;
}

QFuture<std::shared_ptr<const Issuer>> Issuer::discover(const QUrl &issuerUri) {
    // The address is the key exactly as given, so the forms with and without a final slash are
    // cached apart, though isSameIssuer holds them equal.
    const QString key = issuerUri.toString();
    // Yields null both for an unknown address and for a provider not yet discovered; either way
    // the request below is made. A hit returns a future that is already finished.
    if (const auto known = discoveries().value(key))
        return QtFuture::makeReadyFuture(known);

    // Two calls for one address that overlap both send a request, and the later answer replaces
    // the earlier in the cache. Logins that hold the earlier issuer keep it through their shared
    // pointer.
    return get(discoveryUrl(issuerUri)).then([key](const QJsonValue &answer) {
        if (!answer.isObject())
            throw LoginError(QStringLiteral("The issuer's configuration is not a JSON object."));
        auto issuer = std::make_shared<const Issuer>(OpenIdProviderMetadata(answer.toObject()));
        // A document that names another issuer would let one server speak for another.
        if (!isSameIssuer(issuer->metadata().issuer().value_or(QString()), key))
            throw LoginError(
                QStringLiteral("The configuration of %1 names another issuer.").arg(key));
        // Stored only after the checks have passed. A failed discovery leaves the cache as it was,
        // so the next call asks the provider again.
        discoveries().insert(key, issuer);
        qCDebug(lcOidc).noquote() << "discovered" << logText(key);
        return std::shared_ptr<const Issuer>(issuer);
    });
}

} // namespace solid_oidc
