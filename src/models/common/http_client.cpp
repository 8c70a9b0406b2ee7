#include "models/common/http_client.h"

#include "common/models_logging.h"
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

QByteArray withCharset(const QByteArray &contentType) {
    if (contentType.toLower().contains("charset="))
        return contentType;
    return contentType + "; charset=utf-8";
}

// Method and address for the log: never headers, never the query.
QString forLog(const QByteArray &method, const QUrl &url) {
    return QString::fromLatin1(method) + QLatin1Char(' ') + solid_oidc::logUrl(url);
}

} // namespace

QFuture<HttpReply> sendRequest(const QByteArray &method, const QUrl &url,
                               const HttpHeaders &headers, const QByteArray &body,
                               Credentials credentials) {
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers) {
        if (carriesBody(method) && !body.isEmpty() &&
            name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            request.setRawHeader(name, withCharset(value));
        else
            request.setRawHeader(name, value);
    }
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         credentials == Credentials::Attached
                             ? QNetworkRequest::SameOriginRedirectPolicy
                             : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkAccessManager &manager = solid_oidc::networkAccessManager();
    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = manager.get(request);
    else if (method == "DELETE" && body.isEmpty())
        reply = manager.deleteResource(request);
    else
        reply = manager.sendCustomRequest(request, method, body);

    auto promise = std::make_shared<QPromise<HttpReply>>();
    promise->start();
    const QString what = forLog(method, url);
    constexpr int maxMiB = plovar::settings::maxPodFileMiB;
    solid_oidc::capReplySize(reply, maxMiB);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, what] {
        reply->deleteLater();
        if (solid_oidc::answerTooLarge(reply)) {
            qCWarning(lcModels).noquote() << what << "answer over" << maxMiB << "MiB";
            promise->setException(
                TransportError(solid_oidc::answerTooLargeMessage(reply->request().url(), maxMiB)));
            promise->finish();
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            qCWarning(lcModels) << what << "failed:" << reply->errorString();
            promise->setException(TransportError(reply->errorString()));
            promise->finish();
            return;
        }
        HttpReply answer;
        answer.status = status.toInt();
        answer.body = reply->readAll();
        answer.etag = reply->rawHeader("ETag");
        qCDebug(lcModels) << what << answer.status;
        promise->addResult(std::move(answer));
        promise->finish();
    });
    return promise->future();
}

} // namespace models
