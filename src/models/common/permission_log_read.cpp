#include "models/common/permission_log_read.h"

#include "common/pod_request.h"
#include "models/common/answer_too_large.h"
#include "models/rdf/permission_log.h"

#include <solid_oidc/http_util.h>

#include <QUrl>

#include <algorithm>
#include <optional>

namespace models {

namespace {

int &readMiBSlot() {
    static int mib = 16;
    return mib;
}

// The head read for a cut log: enough for the prefixes any writer puts first.
constexpr int headBytes = 64 * 1024;

PodError readFailed(const QString &why) {
    return PodError(why);
}

QFuture<HttpReply> get(const solid_oidc::AuthData &authData, const QString &url,
                       const QByteArray &range) {
    const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
    HttpHeaders headers =
        detail::readHeaders(credentials.accessToken, makeProof(credentials, url, "GET"));
    if (!range.isEmpty())
        headers.append({QByteArray("Range"), "bytes=" + range});
    return sendCappedRequest("GET", QUrl(url), headers, {}, Credentials::Attached,
                             permissionLogReadMiB());
}

QString statusText(int status) {
    return QStringLiteral("The pod answered %1.").arg(status);
}

// The newest part of a log too large to read whole: its end and its head,
// both as byte ranges.
QFuture<PermissionLogBytes> readInParts(const solid_oidc::AuthData &authData, const QString &url) {
    const QByteArray last = "-" + QByteArray::number(qint64(permissionLogReadMiB()) * 1024 * 1024);
    const QByteArray first = "0-" + QByteArray::number(headBytes - 1);
    QList<QFuture<HttpReply>> reads{get(authData, url, last), get(authData, url, first)};
    return QtFuture::whenAll(reads.begin(), reads.end())
        .then([](const QList<QFuture<HttpReply>> &parts) {
            const int mib = permissionLogReadMiB();
            const QString tooLarge =
                QStringLiteral("It is larger than %1 MiB, and the pod did not send its newest "
                               "part alone.")
                    .arg(mib);
            PermissionLogBytes bytes;
            bytes.cut = true;
            for (int i = 0; i < 2; ++i) {
                HttpReply reply;
                try {
                    reply = parts.at(i).result();
                } catch (const AnswerTooLarge &) {
                    throw readFailed(tooLarge);
                }
                // 206 is a part; a server that sends the whole file instead
                // sends too much and fails above.
                if (reply.status != 206)
                    throw readFailed(reply.status == 200 ? tooLarge : statusText(reply.status));
                // The end only as the part that runs to the file's end: any
                // other part would be shown as the newest entries. The file
                // is too large to read whole, so it is not shown.
                if (i == 0 && !partEndsAtFileEnd(reply.contentRange, reply.body.size())) {
                    qCWarning(lcModels).noquote()
                        << "permission log's end read as the part"
                        << solid_oidc::logText(QString::fromLatin1(reply.contentRange));
                    throw readFailed(tooLarge);
                }
                (i == 0 ? bytes.body : bytes.head) = reply.body;
            }
            return bytes;
        });
}

} // namespace

bool partEndsAtFileEnd(const QByteArray &contentRange, qsizetype bodySize) {
    // "bytes FIRST-LAST/LENGTH"; a LENGTH of "*" (not known) tells nothing.
    const QByteArray text = contentRange.trimmed();
    if (!text.left(6).toLower().startsWith("bytes "))
        return false;
    const QByteArray range = text.mid(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    const qsizetype slash = range.indexOf('/');
    if (dash <= 0 || slash < dash)
        return false;
    const auto number = [](const QByteArray &digits, bool *ok) {
        *ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
        return *ok ? digits.toLongLong(ok) : 0;
    };
    bool firstOk = false;
    bool lastOk = false;
    bool lengthOk = false;
    const qint64 first = number(range.left(dash), &firstOk);
    const qint64 last = number(range.mid(dash + 1, slash - dash - 1), &lastOk);
    const qint64 length = number(range.mid(slash + 1), &lengthOk);
    return firstOk && lastOk && lengthOk && first <= last && last + 1 == length &&
           bodySize == last - first + 1;
}

QByteArray PermissionLogBytes::turtle() const {
    return cut ? permissionLogTail(head, body) : body;
}

int permissionLogReadMiB() {
    return readMiBSlot();
}

void setPermissionLogReadMiB(int mib) {
    readMiBSlot() = mib;
}

QFuture<PermissionLogBytes> readPermissionLog(const solid_oidc::AuthData &authData,
                                              const QString &url) {
    using Whole = std::optional<HttpReply>; // none: too large to read whole
    return detail::guarded<HttpReply>([&] { return get(authData, url, {}); })
        .then([](const HttpReply &reply) { return Whole(reply); })
        .onFailed([](const AnswerTooLarge &) { return Whole(); })
        .then([authData, url](const Whole &reply) {
            if (!reply) {
                qCInfo(lcModels) << "permission log over" << permissionLogReadMiB()
                                 << "MiB: reading its newest part";
                return readInParts(authData, url);
            }
            if (reply->status == 404)
                return QtFuture::makeReadyFuture(PermissionLogBytes{});
            if (reply->status != 200) {
                qCWarning(lcModels) << "permission log not read:" << reply->status;
                throw readFailed(statusText(reply->status));
            }
            return QtFuture::makeReadyFuture(PermissionLogBytes{reply->body, {}, false});
        })
        .unwrap();
}

} // namespace models
