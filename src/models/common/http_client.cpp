#include "models/common/http_client.h"

#include "common/models_logging.h"
#include "models/common/answer_too_large.h"
#include "models/common/pod_error.h"

#include <plovar/settings.h>
#include <solid_oidc/http_util.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>

#include <memory>

namespace models {

namespace {

bool carriesBody(const QByteArray &method) {
    return method == "POST" || method == "PUT" || method == "PATCH";
}

// Text bodies are sent as UTF-8 and say so; a picture or other binary body
// has no charset.
QByteArray withCharset(const QByteArray &contentType) {
    const QByteArray type = contentType.toLower();
    if (type.contains("charset=") || type.startsWith("image/") ||
        type.startsWith("application/octet-stream"))
        return contentType;
    return contentType + "; charset=utf-8";
}

// Method and address for the log: never headers, never the query.
QString forLog(const QByteArray &method, const QUrl &url) {
    return QString::fromLatin1(method) + QLatin1Char(' ') + solid_oidc::logUrl(url);
}

// An answer's body taken in the parts it comes in.
struct BodyInParts {
    QList<QByteArray> parts;
    qint64 size = 0;
    bool tooLarge = false;

    void take(QNetworkReply *reply, int maxMiB) {
        if (tooLarge || reply->bytesAvailable() <= 0)
            return;
        QByteArray part = reply->readAll();
        size += part.size();
        if (size > qint64(maxMiB) * 1024 * 1024) {
            tooLarge = true;
            parts.clear();
            reply->abort();
            return;
        }
        parts.append(std::move(part));
    }
};

// The ETag as sent, or "" for a weak one (see HttpReply::etag).
QByteArray strongTag(const QByteArray &etag) {
    return etag.trimmed().startsWith("W/") ? QByteArray() : etag;
}

} // namespace

QFuture<HttpReply> sendRequest(const QByteArray &method, const QUrl &url,
                               const HttpHeaders &headers, const QByteArray &body,
                               Credentials credentials) {
    return sendCappedRequest(method, url, headers, body, credentials,
                             plovar::settings::maxPodFileMiB);
}

QFuture<HttpReply> sendCappedRequest(const QByteArray &method, const QUrl &url,
                                     const HttpHeaders &headers, const QByteArray &body,
                                     Credentials credentials, int maxMiB, AnswerBody answerBody) {
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers) {
        if (carriesBody(method) && !body.isEmpty() &&
            name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            request.setRawHeader(name, withCharset(value));
        else
            request.setRawHeader(name, value);
    }
    // The token and proof were made for this address: a request that carries
    // them goes nowhere else, also not on the same origin.
    if (credentials == Credentials::Attached) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    } else {
        request.setMaximumRedirectsAllowed(5);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    QNetworkAccessManager &manager = solid_oidc::networkAccessManager();
    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = manager.get(request);
    else if (method == "HEAD")
        reply = manager.head(request); // a custom "HEAD" would wait for a body
    else if (method == "DELETE" && body.isEmpty())
        reply = manager.deleteResource(request);
    else
        reply = manager.sendCustomRequest(request, method, body);

    // A reply that goes without an answer (its manager went first, as when the
    // app closes during a request) fails the request: a promise dropped
    // unfinished would end as cancelled, and a failure handler chained on it
    // would then read a result that is not there.
    auto promise = std::shared_ptr<QPromise<HttpReply>>(
        new QPromise<HttpReply>, [what = forLog(method, url)](QPromise<HttpReply> *dropped) {
            if (!dropped->future().isFinished()) {
                qCWarning(lcModels) << what << "ended without an answer";
                dropped->setException(
                    TransportError(QStringLiteral("The request ended without an answer.")));
                dropped->finish();
            }
            delete dropped;
        });
    promise->start();
    const QString what = forLog(method, url);
    // A HEAD answer announces the length of a body that it does not send.
    if (method != "HEAD")
        solid_oidc::capReplySize(reply, maxMiB);
    solid_oidc::limitTransferTime(reply);
    // In parts: each taken as it comes (mostly one piece, taken without a
    // copy), the cap counted over all of them.
    auto parts = std::make_shared<BodyInParts>();
    if (answerBody == AnswerBody::InParts)
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, parts, maxMiB] { parts->take(reply, maxMiB); });
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, promise, what, maxMiB, credentials, answerBody, parts] {
            reply->deleteLater();
            if (solid_oidc::answerTooLarge(reply) || parts->tooLarge) {
                qCWarning(lcModels).noquote() << what << "answer over" << maxMiB << "MiB";
                promise->setException(AnswerTooLarge(
                    solid_oidc::answerTooLargeMessage(reply->request().url(), maxMiB)));
                promise->finish();
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A time limit, or the connection's end, may end the answer after its
            // status came: what came of it is not the answer.
            if (!status.isValid() || solid_oidc::timedOut(reply) ||
                solid_oidc::answerCutShort(reply)) {
                const QString why = solid_oidc::timedOut(reply) ? solid_oidc::timedOutMessage(reply)
                                    : !status.isValid()         ? reply->errorString()
                                                        : solid_oidc::answerCutShortMessage(reply);
                qCWarning(lcModels) << what << "failed:" << why;
                promise->setException(TransportError(why));
                promise->finish();
                return;
            }
            if (credentials == Credentials::Attached && solid_oidc::isRedirect(status.toInt())) {
                const QUrl target = solid_oidc::redirectTarget(reply);
                qCWarning(lcModels).noquote() << what << status.toInt() << "redirect to"
                                              << solid_oidc::logUrl(target) << "not followed";
                promise->setException(RedirectRefused(
                    solid_oidc::redirectRefusedMessage(reply->request().url(), target)));
                promise->finish();
                return;
            }
            HttpReply answer;
            answer.status = status.toInt();
            if (answerBody == AnswerBody::InParts) {
                parts->take(reply, maxMiB);
                answer.bodyParts = std::move(parts->parts);
            } else {
                answer.body = reply->readAll();
            }
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                answer.contentLength = length.toLongLong();
            answer.etag = strongTag(reply->rawHeader("ETag"));
            answer.link = reply->rawHeader("Link");
            answer.contentRange = reply->rawHeader("Content-Range");
            answer.contentType = reply->rawHeader("Content-Type");
            qCDebug(lcModels) << what << answer.status;
            promise->addResult(std::move(answer));
            promise->finish();
        });
    return promise->future();
}

} // namespace models
