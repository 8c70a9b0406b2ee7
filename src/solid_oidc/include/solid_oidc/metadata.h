#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <optional>

namespace solid_oidc {

// A JSON object read through typed getters that convert a member on first
// read and remember the result: endpoints become URLs, "..._at" times local
// date-times, durations seconds.
class JsonRecord {
public:
    JsonRecord() = default;
    explicit JsonRecord(QJsonObject json)
        : m_json(std::move(json)) {}

    const QJsonObject &toJson() const { return m_json; }
    bool contains(const QString &key) const { return m_json.contains(key); }

    std::optional<QString> text(const QString &key) const;
    std::optional<QUrl> uri(const QString &key) const;
    // Seconds since the epoch, rounded to whole seconds, as a local date-time.
    // Numbers beyond 2^53 seconds either way are refused (none).
    std::optional<QDateTime> time(const QString &key) const;
    // A number of seconds, given as a JSON number or as a decimal text; beyond
    // 2^53 seconds either way it is refused (none).
    std::optional<std::chrono::seconds> duration(const QString &key) const;

private:
    QJsonObject m_json;
    mutable QHash<QString, QVariant> m_converted;
};

// The issuer's configuration document.
class OpenIdProviderMetadata : public JsonRecord {
public:
    using JsonRecord::JsonRecord;

    std::optional<QString> issuer() const { return text(QStringLiteral("issuer")); }
    std::optional<QUrl> authorizationEndpoint() const {
        return uri(QStringLiteral("authorization_endpoint"));
    }
    std::optional<QUrl> tokenEndpoint() const { return uri(QStringLiteral("token_endpoint")); }
    std::optional<QUrl> registrationEndpoint() const {
        return uri(QStringLiteral("registration_endpoint"));
    }
    std::optional<QUrl> endSessionEndpoint() const {
        return uri(QStringLiteral("end_session_endpoint"));
    }
    std::optional<QUrl> jwksUri() const { return uri(QStringLiteral("jwks_uri")); }
    // Whether the issuer names itself in every authorization redirect ("iss").
    bool authorizationResponseIssParameterSupported() const {
        return toJson().value(QLatin1String("authorization_response_iss_parameter_supported")) ==
               QJsonValue(true);
    }
};

} // namespace solid_oidc
