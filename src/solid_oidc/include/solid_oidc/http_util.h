#pragma once

#include <QByteArray>
#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace solid_oidc {

// The network access manager of the login library: the one set by the app, or
// one of its own made on first use (owned by the application object).
QNetworkAccessManager &networkAccessManager();
void setNetworkAccessManager(QNetworkAccessManager *manager);

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using FormFields = QList<QPair<QString, QString>>;

// A reply as it came: status (0 when no reply came), content type and body.
struct HttpReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The most that one answer of the login's JSON requests (discovery,
// registration, token, key set) may hold, in MiB.
inline constexpr int maxLoginAnswerMiB = 1;

// Aborts the reply as soon as it announces or brings more than `maxMiB` MiB of
// body; answerTooLarge tells afterwards whether that happened. What the reply
// held until then is to be dropped.
void capReplySize(QNetworkReply *reply, int maxMiB);
bool answerTooLarge(const QNetworkReply *reply);

// The time limits of every request, both read at run time: a variable of the
// environment of the same name as the build setting gives the number of
// seconds; unset, or not a whole number above 0, the built value holds.
// A test may set another (in ms) instead; 0 gives the setting back.
//
// How long a request may go with no data moving either way before it is given
// up: PLOVAR_TRANSFER_TIMEOUT_S (plovar::settings::transferTimeoutSeconds).
int transferTimeoutMs();
void setTransferTimeoutMs(int ms);
// How long a request may take in all, however its data moves, before it is
// given up: PLOVAR_REQUEST_TIMEOUT_S (plovar::settings::requestTimeoutSeconds).
int requestTimeoutMs();
void setRequestTimeoutMs(int ms);
// A test may also give the requests it picks an idle limit of their own, so
// that only they run against a short clock: the function is asked as each
// request starts, with its method and address, and answers that request's
// limit in ms, or 0 for the usual one. An empty function picks none.
using TransferLimitPick = std::function<int(const QByteArray &method, const QUrl &url)>;
void setTransferTimeoutPick(TransferLimitPick pick);
// The seconds that the environment variable gives, or `builtSeconds` when it
// is unset or not a whole number above 0 that a timer can hold in ms (said
// once in the log).
int runTimeSeconds(const char *variable, int builtSeconds);

// Aborts the reply once no data has moved for transferTimeoutMs(), or once it
// has run for requestTimeoutMs() (both as they are when it starts); timedOut
// tells afterwards whether that happened, and timedOutMessage which limit it
// was. What the reply held until then is to be dropped.
void limitTransferTime(QNetworkReply *reply);
bool timedOut(const QNetworkReply *reply);
// "<host> did not answer within <n> s." for the idle limit, "<host> did not
// finish its answer within <n> s." for the overall one.
QString timedOutMessage(const QNetworkReply *reply);
// Whether the connection failed after the status came (the server closed it,
// or it broke, before the answer was whole): what came is not the answer.
bool answerCutShort(const QNetworkReply *reply);
// "<host> closed the connection before its answer was whole (<reason>)."
QString answerCutShortMessage(const QNetworkReply *reply);
// "The answer of <host> is larger than <n> MiB and was refused."
QString answerTooLargeMessage(const QUrl &url, int maxMiB);

// Whether a status is a redirect (301, 302, 303, 307, 308).
bool isRedirect(int status);
// Where a redirect answer points, resolved against the request's address.
QUrl redirectTarget(const QNetworkReply *reply);
// "<host> answered with a redirect to <target>. ..." for a request that
// carries the login and so does not follow it.
QString redirectRefusedMessage(const QUrl &url, const QUrl &target);

// Sends one request and answers the reply; a transport failure (no status,
// or an answer cut short after it) or an answer larger than `maxMiB` fails
// the future with a LoginError.
// A request that carries credentials (an "Authorization" or "DPoP" header)
// follows no redirect: a redirect answer fails it with a LoginError saying
// so. Other requests with a body do not follow redirects either (the answer
// is handed back as it came); the rest follow at most five that are no less
// safe.
QFuture<HttpReply> sendRequest(const QByteArray &method, const QUrl &url,
                               const HttpHeaders &headers = {}, const QByteArray &body = {},
                               int maxMiB = maxLoginAnswerMiB);

// Whether a reply's answers hold secrets, and so must stay out of error texts.
enum class Secrecy { Plain, Secret };

// The decoded body of a reply: JSON when its content type is
// "application/json", else the text. Throws OpenIdException for an OAuth error
// object (whatever the status) and HttpRequestException for other statuses
// outside 200-299.
QJsonValue processResponse(const QUrl &url, const HttpReply &reply,
                           Secrecy secrecy = Secrecy::Plain);

// GET without extra headers, answering the processed body.
QFuture<QJsonValue> get(const QUrl &uri);
// POST of form fields (form-encoded), answering the processed body.
QFuture<QJsonValue> post(const QUrl &uri, const FormFields &body, const HttpHeaders &headers = {},
                         Secrecy secrecy = Secrecy::Plain);

// "application/x-www-form-urlencoded" text of the fields, in order.
QByteArray formEncode(const FormFields &fields);

// "Basic " and the Base64 of "<client id>:<client secret>".
QByteArray basicAuthorization(const QString &clientId, const QString &clientSecret);

// The address as logs carry it: without query, fragment and user info, which
// can hold codes, hints and passwords.
QString logUrl(const QUrl &url);

// Text from outside (a server's answer, the browser's redirect, a pod file)
// as logs carry it: in double quotes, with quotes, backslashes and control
// characters escaped, so that it can neither end its line nor forge another.
// Lines that carry it are written with noquote().
QString logText(QStringView text);
QString logText(const char *utf8);

// Whether the address may carry the login: https, or http to "localhost" or a
// loopback address (127.0.0.0/8, ::1).
bool isSecureOrLoopback(const QUrl &url);

// Whether the two addresses share scheme, host and port (a missing port being
// the scheme's own, 443 for https, else 80).
bool sameOrigin(const QUrl &a, const QUrl &b);

} // namespace solid_oidc
