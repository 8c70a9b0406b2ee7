#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace solid_oidc {

// Every failure of a login, with a text that can be shown to the patient. No
// text holds a token, a code, a client secret or key material.
class LoginError : public std::runtime_error {
public:
    explicit LoginError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// An OAuth error answer: the error code and its description (the standard
// text of the code when the answer gave none and the code is a known one).
class OpenIdException : public LoginError {
public:
    OpenIdException(const QString &error, std::optional<QString> errorDescription = std::nullopt);

    QString error() const { return m_error; }
    std::optional<QString> errorDescription() const { return m_errorDescription; }

    // The standard description of an error code, if it is one of the known codes.
    static std::optional<QString> defaultDescription(const QString &error);

private:
    QString m_error;
    std::optional<QString> m_errorDescription;
};

// A reply outside 200-299 that carried no OAuth error: the status and the
// decoded body. The body is left out of the text when it came from an
// endpoint whose answers hold secrets.
class HttpRequestException : public LoginError {
public:
    HttpRequestException(int status, const QJsonValue &body, bool bodyIsSecret = false);

    int status() const { return m_status; }
    QJsonValue body() const { return m_body; }

private:
    int m_status;
    QJsonValue m_body;
};

} // namespace solid_oidc
