/*
 * Sends HTTP requests through one shared Qt network manager and turns the answers into JSON values
 * or exceptions. get and post hand their request to sendRequest, whose future yields the status,
 * type and body, and processResponse then decides between a value and an error. sendRequest puts a
 * size cap and two time limits on the reply; each marks the reply with a property before aborting
 * it, and the finished handler reads those marks to tell the reason. The time limits are shared by
 * the whole process and looked up as each request starts. Helpers for form encoding, log text and
 * address checks stand beside this path.
 */
#include "solid_oidc/http_util.h"

#include "logging.h"
#include "solid_oidc/errors.h"

#include <plovar/settings.h>
#include <pod_crypto/pod_crypto.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <limits>
#include <memory>

namespace solid_oidc {

namespace {

// A QPointer turns null by itself when its manager is destroyed, so networkAccessManager can see
// that and make a new one instead of using a dangling pointer.
QPointer<QNetworkAccessManager> &managerSlot() {
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

QJsonValue decodeJson(const QByteArray &body, const QUrl &url) {
    // Wrapped in an array so that any JSON value, not only objects, decodes.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // The size check catches what the wrapping lets through: an empty body becomes "[]" with no
    // value, and a body of "1,2" becomes an array of two.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw LoginError(QStringLiteral("%1 answered invalid JSON.").arg(url.host()));
    return document.array().first();
}

} // namespace

QString logUrl(const QUrl &url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// Quotes and escapes text from outside, so that it stays on one log line and cannot pass for
// another entry. Control characters without a short form are written as four hex digits: the
// escape character 0x1b ends in "001b". The Unicode line and paragraph separators are treated
// likewise, as some viewers break lines at them.
QString logText(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                c.category() == QChar::Separator_Paragraph)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString logText(const char *utf8) {
    return logText(QString::fromUtf8(utf8));
}

QNetworkAccessManager &networkAccessManager() {
    QPointer<QNetworkAccessManager> &manager = managerSlot();
    // The application object owns the manager made here, so it goes when the application does. A
    // manager set from outside is used as long as it lives.
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// Takes no ownership: the slot merely points at the manager, and the caller keeps it alive. Null
// makes the next request create a fresh one.
void setNetworkAccessManager(QNetworkAccessManager *manager) {
    managerSlot() = manager;
}

namespace {

constexpr const char *tooLargeProperty = "plovarAnswerTooLarge";
constexpr const char *timedOutProperty = "plovarTimedOut"; // the message

// A time limit: the one a test set, else the run-time setting.
struct TimeLimit {
    const char *variable;
    int builtSeconds;
    std::atomic<int> testMs{0}; // 0: none set

    // Looked up anew on each call, so a changed variable or test value counts from the next
    // request on, while a request under way keeps the limit it began with. A test value of 0 or
    // below falls back to the setting.
    int ms() const {
        const int set = testMs.load();
        return set > 0 ? set : runTimeSeconds(variable, builtSeconds) * 1000;
    }
};

TimeLimit &idleLimit() {
    static TimeLimit limit{"PLOVAR_TRANSFER_TIMEOUT_S", plovar::settings::transferTimeoutSeconds};
    return limit;
}

TimeLimit &overallLimit() {
    static TimeLimit limit{"PLOVAR_REQUEST_TIMEOUT_S", plovar::settings::requestTimeoutSeconds};
    return limit;
}

// Rounds up, so that a short limit is not reported as 0 s: 1 ms gives 1, 1000 ms gives 1 and 1500
// ms gives 2.
int wholeSeconds(int ms) {
    return (ms + 999) / 1000;
}

// Aborts the reply with the message, unless it has ended.
void giveUp(QNetworkReply *reply, const QString &message) {
    if (reply->isFinished())
        return;
    // The mark has to be set before the abort, because abort itself makes the reply emit finished,
    // and the handler there looks for the mark.
    reply->setProperty(timedOutProperty, message);
    reply->abort();
}

} // namespace

// Has to be called before the reply's first signals arrive, and relies on nobody reading the body
// until the end: bytesAvailable counts unread bytes, so it equals the body's size only while none
// are taken out. With maxMiB at 1 the cap is 1048576 bytes; an answer of exactly that size passes,
// one byte more is refused.
void capReplySize(QNetworkReply *reply, int maxMiB) {
    const qint64 maxBytes = qint64(maxMiB) * 1024 * 1024;
    const auto check = [reply, maxBytes] {
        // Both signals can fire again after the cap was passed; the mark keeps the reply from
        // being aborted twice.
        if (answerTooLarge(reply))
            return;
        // The announced length first: such an answer is not read at all. A
        // compressed or unannounced one is stopped once its body passes the cap.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((length.isValid() && length.toLongLong() > maxBytes) ||
            reply->bytesAvailable() > maxBytes) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

bool answerTooLarge(const QNetworkReply *reply) {
    return reply->property(tooLargeProperty).toBool();
}

// Reads a limit in seconds from the environment. An unset or blank variable quietly gives the
// built-in value; "0", "-5", "abc" or a number too large gives it too, but with a warning.
int runTimeSeconds(const char *variable, int builtSeconds) {
    const QByteArray text = qgetenv(variable).trimmed();
    if (text.isEmpty())
        return builtSeconds;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // At most what a timer's milliseconds hold (some 24 days).
    if (ok && seconds > 0 && seconds <= std::numeric_limits<int>::max() / 1000)
        return seconds;
    static QMutex mutex;
    static QSet<QByteArray> told;
    // The lock guards the set of variables already warned about, which keeps a bad setting from
    // filling the log with one warning per request.
    const QMutexLocker lock(&mutex);
    if (!told.contains(variable)) {
        told.insert(variable);
        qCWarning(lcOidc).noquote()
            << variable << "is" << logText(QString::fromLocal8Bit(text))
            << "which is no number of seconds above 0:" << builtSeconds << "s holds";
    }
    return builtSeconds;
}

int transferTimeoutMs() {
    return idleLimit().ms();
}

void setTransferTimeoutMs(int ms) {
    idleLimit().testMs = ms;
}

int requestTimeoutMs() {
    return overallLimit().ms();
}

void setRequestTimeoutMs(int ms) {
    overallLimit().testMs = ms;
}

namespace {

QMutex pickMutex;
TransferLimitPick &transferLimitPick() {
    static TransferLimitPick pick;
    return pick;
}

// Requests made with sendCustomRequest, as in sendRequest, reach the default branch, where Qt
// keeps their verb in an attribute; the named cases serve replies started through the manager's
// own get, post and the like.
QByteArray methodOf(const QNetworkReply *reply) {
    switch (reply->operation()) {
    case QNetworkAccessManager::HeadOperation:
        return "HEAD";
    case QNetworkAccessManager::GetOperation:
        return "GET";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::DeleteOperation:
        return "DELETE";
    default:
        return reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

// The idle limit of a request about to start: the one a test picked for it,
// else the usual one.
int idleLimitOf(const QNetworkReply *reply) {
    // The pick is copied under the lock and called outside it. Called inside, a pick that sets
    // another pick would wait for ever on the mutex its own thread holds.
    TransferLimitPick pick;
    {
        const QMutexLocker lock(&pickMutex);
        pick = transferLimitPick();
    }
    if (pick) {
        const int ms = pick(methodOf(reply), reply->request().url());
        if (ms > 0)
            return ms;
    }
    return transferTimeoutMs();
}

} // namespace

void setTransferTimeoutPick(TransferLimitPick pick) {
    const QMutexLocker lock(&pickMutex);
    transferLimitPick() = std::move(pick);
}

// Gives the reply two timers: an idle one that restarts whenever data moves, and an overall one
// that does not. Both are children of the reply, so they are destroyed with it and cannot fire on
// a deleted reply.
void limitTransferTime(QNetworkReply *reply) {
    const QString host = reply->request().url().host();
    const int idleMs = idleLimitOf(reply);
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, reply, [reply, host, idleMs] {
        giveUp(
            reply,
            QStringLiteral("%1 did not answer within %2 s.").arg(host).arg(wholeSeconds(idleMs)));
    });
    const auto moved = [idle, idleMs] {
        idle->start(idleMs);
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, idle, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, idle, moved);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, idle, moved);
    QObject::connect(reply, &QNetworkReply::readyRead, idle, moved);
    QObject::connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
    // Started by hand the first time, so that a server which never accepts the connection, and
    // thus causes no signal, is covered as well.
    moved();

    // However its data moves: a server that sends a byte now and then holds
    // no request for ever.
    const int overallMs = requestTimeoutMs();
    auto *overall = new QTimer(reply);
    overall->setSingleShot(true);
    QObject::connect(overall, &QTimer::timeout, reply, [reply, host, overallMs] {
        giveUp(reply, QStringLiteral("%1 did not finish its answer within %2 s.")
                          .arg(host)
                          .arg(wholeSeconds(overallMs)));
    });
    QObject::connect(reply, &QNetworkReply::finished, overall, &QTimer::stop);
    overall->start(overallMs);
}

// Tells by the mark from giveUp. The reply's own error would not do, since an abort for size
// leaves the same "canceled" error.
bool timedOut(const QNetworkReply *reply) {
    return reply->property(timedOutProperty).isValid();
}

QString timedOutMessage(const QNetworkReply *reply) {
    return reply->property(timedOutProperty).toString();
}

bool answerCutShort(const QNetworkReply *reply) {
    // Errors below the proxy errors are the connection's own; the status
    // errors (a 404, a 500) say nothing of the answer's length.
    const QNetworkReply::NetworkError error = reply->error();
    // Qt numbers the connection errors below 100 and the proxy errors from 101. A connection
    // closed by the server (2) counts as cut short, a 404 (203) does not. An aborted reply (5)
    // counts as well, which is why sendRequest asks about the size cap and the time limits before
    // this.
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

QString answerCutShortMessage(const QNetworkReply *reply) {
    return QStringLiteral("%1 closed the connection before its answer was whole (%2).")
        .arg(reply->request().url().host(), reply->errorString());
}

QString answerTooLargeMessage(const QUrl &url, int maxMiB) {
    return QStringLiteral("The answer of %1 is larger than %2 MiB and was refused.")
        .arg(url.host())
        .arg(maxMiB);
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QUrl redirectTarget(const QNetworkReply *reply) {
    const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
    return reply->request().url().resolved(location);
}

QString redirectRefusedMessage(const QUrl &url, const QUrl &target) {
    return QStringLiteral("%1 answered with a redirect to %2. The app does not follow redirects "
                          "with your login; the server's address may have changed.")
        .arg(url.host(), logUrl(target));
}

// Starts the request at once and reports its outcome through the future. An answer with a status
// such as 404 or 500 is still a result, left for processResponse to judge; the future fails for an
// answer that is too large, late, broken off or missing, and for a refused redirect.
QFuture<HttpReply> sendRequest(const QByteArray &method, const QUrl &url,
                               const HttpHeaders &headers, const QByteArray &body, int maxMiB) {
    QNetworkRequest request(url);
    bool credentials = false;
    for (const auto &[name, value] : headers) {
        request.setRawHeader(name, value);
        credentials = credentials || name.compare("Authorization", Qt::CaseInsensitive) == 0 ||
                      name.compare("DPoP", Qt::CaseInsensitive) == 0;
    }
    // Redirects are followed just for plain requests: no body, no POST, no credentials. Anything
    // else would hand the login or the form to whatever host the redirect names. Even then a step
    // from https down to http is not taken, and five hops are the most.
    if (body.isEmpty() && method != "POST" && !credentials) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    }

    // The finished handler shares the promise and so keeps it alive after this function returns.
    // Each way out of the handler has to call finish, or whoever waits on the future waits without
    // end.
    auto promise = std::make_shared<QPromise<HttpReply>>();
    promise->start();
    QNetworkReply *reply = networkAccessManager().sendCustomRequest(request, method, body);
    capReplySize(reply, maxMiB);
    limitTransferTime(reply);
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, promise, method, maxMiB, credentials] {
            // The deletion happens once control is back in the event loop, so the reply can still
            // be read below.
            reply->deleteLater();
            HttpReply result;
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl url = reply->request().url();
            // Asked first, because the abort of an oversized answer would otherwise look like a
            // broken connection in the next check.
            if (answerTooLarge(reply)) {
                qCWarning(lcOidc).noquote()
                    << method << logUrl(url) << "answer over" << maxMiB << "MiB";
                promise->setException(
                    std::make_exception_ptr(LoginError(answerTooLargeMessage(url, maxMiB))));
                promise->finish();
                return;
            }
            // A time limit, or the connection's end, may end the answer after its
            // status came: what came of it is not the answer.
            if (result.status == 0 || timedOut(reply) || answerCutShort(reply)) {
                // The time limit's message takes precedence, as after an abort the reply's own
                // text says merely that the operation was canceled.
                const QString why = timedOut(reply)      ? timedOutMessage(reply)
                                    : result.status == 0 ? reply->errorString()
                                                         : answerCutShortMessage(reply);
                qCWarning(lcOidc).noquote() << method << logUrl(url) << "failed:" << logText(why);
                promise->setException(std::make_exception_ptr(
                    LoginError(QStringLiteral("Could not reach %1: %2").arg(url.host(), why))));
                promise->finish();
                return;
            }
            // The manual policy delivers the redirect as an ordinary answer. With credentials it
            // becomes an error that names the target; a POST without them passes on here and fails
            // in processResponse for its status.
            if (credentials && isRedirect(result.status)) {
                const QUrl target = redirectTarget(reply);
                qCWarning(lcOidc).noquote() << method << logUrl(url) << result.status
                                            << "redirect to" << logUrl(target) << "not followed";
                promise->setException(
                    std::make_exception_ptr(LoginError(redirectRefusedMessage(url, target))));
                promise->finish();
                return;
            }
            result.contentType = reply->rawHeader("Content-Type");
            result.body = reply->readAll();
            qCDebug(lcOidc).noquote() << method << logUrl(url) << result.status;
            promise->addResult(std::move(result));
            promise->finish();
        });
    return promise->future();
}

// Turns an answer into a value or an exception. An "error" string in a JSON object counts before
// the status does, so a 200 with {"error":"invalid_grant"} throws OpenIdException. Otherwise a
// status of 200 to 299 returns the value, and the rest throw HttpRequestException with the value
// and a flag for secret content.
QJsonValue processResponse(const QUrl &url, const HttpReply &reply, Secrecy secrecy) {
    const qsizetype semicolon = reply.contentType.indexOf(';');
    // Parameters are cut off before comparing: "application/json; charset=utf-8" counts as JSON.
    // Another type, or none, yields the body as a string, which callers that need an object must
    // check for.
    const QByteArray type = semicolon < 0 ? reply.contentType : reply.contentType.left(semicolon);
    const QJsonValue value = type == "application/json" ? decodeJson(reply.body, url)
                                                        : QJsonValue(QString::fromUtf8(reply.body));
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.value(QLatin1String("error")).isString()) {
            const QJsonValue description = object.value(QLatin1String("error_description"));
            throw OpenIdException(object.value(QLatin1String("error")).toString(),
                                  description.isString() ? std::optional(description.toString())
                                                         : std::nullopt);
        }
    }
    if (reply.status >= 200 && reply.status < 300)
        return value;
    throw HttpRequestException(reply.status, value, secrecy == Secrecy::Secret);
}

QFuture<QJsonValue> get(const QUrl &uri) {
    return sendRequest("GET", uri).then([uri](const HttpReply &reply) {
        return processResponse(uri, reply);
    });
}

QFuture<QJsonValue> post(const QUrl &uri, const FormFields &body, const HttpHeaders &headers,
                         Secrecy secrecy) {
    HttpHeaders all = headers;
    bool hasType = false;
    // Header names are compared without regard to case, so a caller's own "content-type" is not
    // sent a second time beside the default.
    for (const auto &header : headers)
        hasType = hasType || header.first.compare("content-type", Qt::CaseInsensitive) == 0;
    if (!hasType)
        all.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    return sendRequest("POST", uri, all, formEncode(body))
        .then([uri, secrecy](const HttpReply &reply) {
            return processResponse(uri, reply, secrecy);
        });
}

QByteArray formEncode(const FormFields &fields) {
    QByteArray text;
    for (const auto &[name, value] : fields) {
        if (!text.isEmpty())
            text += '&';
        // Form encoding: a blank becomes "+", everything outside the unreserved set is escaped.
        text += QUrl::toPercentEncoding(name, " ").replace(' ', '+') + '=' +
                QUrl::toPercentEncoding(value, " ").replace(' ', '+');
    }
    return text;
}

// Builds the value of an HTTP Basic header: "a" and "b" are joined to "a:b" and give "Basic YTpi".
QByteArray basicAuthorization(const QString &clientId, const QString &clientSecret) {
    return "Basic " +
           pod_crypto::base64Encode((clientId + QLatin1Char(':') + clientSecret).toLatin1());
}

bool isSecureOrLoopback(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Only the name the resolver answers from the hosts file, and address
    // literals: a name under "localhost" may be sent to the network's DNS.
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // Parses literals without a DNS lookup; a host name gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

int portOf(const QUrl &url) {
    return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

} // namespace

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme().toLower() == b.scheme().toLower() &&
           a.host().toLower() == b.host().toLower() && portOf(a) == portOf(b);
}

} // namespace solid_oidc
