#include "models/common/settled_write.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/pod_error.h"
#include "models/common/rest_api.h"
#include "models/common/version_notice.h"

#include <QUrl>

namespace models {

using detail::guarded;

namespace {

// Whether an answer leaves the outcome unknown (see the header).
bool outcomeUnknown(int status) {
    return status == 401 || status == 412 || status >= 500;
}

QString forLog(const PodWrite &write) {
    return QString::fromLatin1(write.method) + QLatin1Char(' ') + solid_oidc::logUrl(QUrl(write.url));
}

QFuture<WriteOutcome> settleByReadBack(const solid_oidc::AuthData &authData, const PodWrite &write,
                                       int status, const HttpTransport &transport) {
    const QString url = write.readBackUrl.isEmpty() ? write.url : write.readBackUrl;
    const QString what = forLog(write);
    return readBack(authData, url, what, transport)
        .then([write, status, what](const ReadBack &read) {
            if (!read.known()) {
                qCWarning(lcModels).noquote()
                    << what << "answered" << status << "and its read-back" << read.reply.status;
                throw UnsettledWrite(read.reply.status);
            }
            const bool held = write.held(read.reply);
            qCInfo(lcModels).noquote() << what << "answered" << status << "; read back, the pod"
                                       << (held ? "holds it" : "does not hold it");
            return WriteOutcome{held, status, true};
        });
}

} // namespace

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

QFuture<HttpReply> fetchFresh(const solid_oidc::AuthData &authData, const QString &url,
                             const HttpTransport &transport) {
    return guarded<HttpReply>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, "GET");
        return transport("GET", QUrl(url), detail::readHeaders(credentials.accessToken, proof), {},
                         Credentials::Attached);
    });
}

QFuture<ReadBack> readBack(const solid_oidc::AuthData &authData, const QString &url,
                           const QString &what, const HttpTransport &transport) {
    return fetchFresh(authData, url, transport)
        .then([url, what](const HttpReply &reply) {
            ReadBack read{reply};
            if (read.present())
                VersionNotice::instance().noteRead(url, reply.etag);
            else if (!read.known())
                qCWarning(lcModels).noquote() << what << "was read back, answered" << reply.status;
            return read;
        })
        .onFailed([what](const std::exception &error) {
            qCWarning(lcModels).noquote()
                << what << "could not be read back:" << logText(error.what());
            return ReadBack{}; // status 0: no answer
        })
        .onFailed([what] {
            qCWarning(lcModels).noquote() << what << "could not be read back";
            return ReadBack{};
        });
}

QFuture<WriteOutcome> settleWrite(const solid_oidc::AuthData &authData, const PodWrite &write,
                                  const HttpTransport &transport) {
    return guarded<WriteOutcome>([&] {
        const QString what = forLog(write);
        return write.send()
            .onFailed([what](const TransportError &error) {
                qCInfo(lcModels).noquote() << what << "got no answer:" << logText(error.what());
                return HttpReply{}; // status 0: no answer
            })
            .then([authData, write, transport](const HttpReply &reply) {
                if (isSuccessStatus(reply.status))
                    return QtFuture::makeReadyFuture(WriteOutcome{true, reply.status, false});
                if (reply.status != 0 && !outcomeUnknown(reply.status))
                    return QtFuture::makeReadyFuture(WriteOutcome{false, reply.status, false});
                return settleByReadBack(authData, write, reply.status, transport);
            })
            .unwrap();
    });
}

std::function<bool(const HttpReply &)> holdsBytes(const QByteArray &bytes) {
    return [bytes](const HttpReply &reply) {
        return ReadBack{reply}.holds(bytes);
    };
}

std::function<bool(const HttpReply &)> isPresent() {
    return [](const HttpReply &readBack) { return readBack.status == 200; };
}

std::function<bool(const HttpReply &)> isAbsent() {
    return [](const HttpReply &readBack) { return readBack.status == 404; };
}

} // namespace models
