/*
 * Composes the texts of login failures. Each constructor builds the whole message up front and
 * passes it through LoginError to std::runtime_error, while the error code, description, status
 * and body are also kept as members for callers that need them apart. OpenIdException fills in a
 * missing description from a table keyed by error code. HttpRequestException writes the reply's
 * body into its text unless it is told that the body is secret.
 */
#include "solid_oidc/errors.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace solid_oidc {

namespace {

// A string body is written bare, without JSON quotes, while objects and arrays become compact
// JSON. Null and undefined values both end as "null".
QString bodyText(const QJsonValue &body) {
    if (body.isString())
        return body.toString();
    if (body.isObject())
        return QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact));
    if (body.isArray())
        return QString::fromUtf8(QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact));
    // QString::number keeps six significant digits by default, so 1234567 reads "1.23457e+06".
    if (body.isDouble())
        return QString::number(body.toDouble());
    if (body.isBool())
        return body.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}

// The descriptions given by the standards that define each error code.
const QHash<QString, QString> &defaultDescriptions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. All the standards share one table, so a code has a single text; if a code were listed
    // twice, the later entry would win.
    static const QHash<QString, QString> table{
        // OpenID Connect Core 1.0, authentication errors
        {QStringLiteral("interaction_required"),
         QStringLiteral(
             "The Authorization Server requires End-User interaction of some form to proceed.")},
        {QStringLiteral("login_required"),
         QStringLiteral("The Authorization Server requires End-User authentication.")},
        {QStringLiteral("account_selection_required"),
         QStringLiteral(
             "The End-User is required to select a session at the Authorization Server.")},
        {QStringLiteral("consent_required"),
         QStringLiteral("The Authorization Server requires End-User consent.")},
        {QStringLiteral("invalid_request_uri"),
         QStringLiteral("The request_uri in the Authorization Request returns an error or contains "
                        "invalid data.")},
        {QStringLiteral("invalid_request_object"),
         QStringLiteral("The request parameter contains an invalid Request Object.")},
        {QStringLiteral("request_not_supported"),
         QStringLiteral("The OP does not support use of the request parameter.")},
        {QStringLiteral("request_uri_not_supported"),
         QStringLiteral("The OP does not support use of the request_uri parameter.")},
        {QStringLiteral("registration_not_supported"),
         QStringLiteral("The OP does not support use of the registration parameter.")},
        // OpenID Connect Dynamic Client Registration 1.0
        {QStringLiteral("invalid_redirect_uri"),
         QStringLiteral("The value of one or more redirect_uris is invalid.")},
        {QStringLiteral("invalid_client_metadata"),
         QStringLiteral(
             "The value of one of the Client Metadata fields is invalid and the server has "
             "rejected this request.")},
        // MODRNA User Questioning API
        {QStringLiteral("duplicate_requests"),
         QStringLiteral("The Client sent the same request several times.")},
        {QStringLiteral("forbidden"), QStringLiteral("The Client is not allowed to use this API.")},
        {QStringLiteral("high_rate_client"),
         QStringLiteral("The Client sent too many requests in a given amount of time.")},
        {QStringLiteral("high_rate_question"),
         QStringLiteral("Too many questions were sent to this user in a given amount of time.")},
        {QStringLiteral("invalid_question_id"),
         QStringLiteral("The question_id is unknown or does not belong to the Client.")},
        {QStringLiteral("invalid_request"),
         QStringLiteral("The request is missing a parameter or has an invalid parameter value.")},
        {QStringLiteral("no_suitable_method"),
         QStringLiteral("No questioning method suits the question's details.")},
        {QStringLiteral("timeout"),
         QStringLiteral("The user did not answer the question in the allowed time.")},
        {QStringLiteral("unauthorized"),
         QStringLiteral("The access token is missing, invalid or expired.")},
        {QStringLiteral("unknown_user"), QStringLiteral("The user is unknown.")},
        {QStringLiteral("unreachable_user"), QStringLiteral("The user cannot be reached.")},
        {QStringLiteral("user_refused_to_answer"),
         QStringLiteral("The user refused to answer the question.")},
    };
    return table;
}

} // namespace

// The text is stored as UTF-8, so what() must be read back as UTF-8.
LoginError::LoginError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

std::optional<QString> OpenIdException::defaultDescription(const QString &error) {
    const auto &table = defaultDescriptions();
    const auto it = table.constFind(error);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

// A description that was given wins even when it is an empty text; only an absent one is looked
// up.
static std::optional<QString> describe(const QString &error, std::optional<QString> description) {
    return description ? description : OpenIdException::defaultDescription(error);
}

// Gives "OpenIdException(access_denied): null" for a code that is not in the table and came
// without a description. Both values go into one arg() call, so a "%1" or "%2" in the server's
// text is not replaced. The base is initialised before the members, so the description is moved
// from only after the message has used it.
OpenIdException::OpenIdException(const QString &error, std::optional<QString> errorDescription)
    : LoginError(
          QStringLiteral("OpenIdException(%1): %2")
              .arg(error, describe(error, errorDescription).value_or(QStringLiteral("null"))))
    , m_error(error)
    , m_errorDescription(describe(error, std::move(errorDescription))) {}

// The secrecy flag affects only the text: status 400 with a secret body reads
// "HttpRequestException(400): (body withheld)", but m_body still holds the full body. Code that
// logs the body itself must respect the secrecy on its own.
HttpRequestException::HttpRequestException(int status, const QJsonValue &body, bool bodyIsSecret)
    : LoginError(QStringLiteral("HttpRequestException(%1): %2")
                     .arg(status)
                     .arg(bodyIsSecret ? QStringLiteral("(body withheld)") : bodyText(body)))
    , m_status(status)
    , m_body(body) {}

} // namespace solid_oidc
