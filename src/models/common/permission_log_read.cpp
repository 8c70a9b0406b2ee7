#include "models/common/permission_log_read.h"

#include "common/pod_request.h"
#include "models/common/answer_too_large.h"
#include "models/common/background_work.h"
#include "models/common/initial_files.h"
#include "models/common/lasting_context.h"
#include "models/common/pod_layout.h"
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

qint64 readBytes() {
    return qint64(permissionLogReadMiB()) * 1024 * 1024;
}

// The head read for a log end that names prefixes of its own: enough for the
// prefixes any writer puts first.
constexpr int headBytes = 64 * 1024;

PodError readFailed(const QString &why) {
    return PodError(why);
}

QString statusText(int status) {
    return QStringLiteral("The pod answered %1.").arg(status);
}

QString tooLargeText() {
    return QStringLiteral("It is larger than %1 MiB, and the pod did not send its newest "
                          "part alone.")
        .arg(permissionLogReadMiB());
}

// A request for the log; the answer's body comes in its parts, to be joined
// on a worker.
QFuture<HttpReply> send(const solid_oidc::AuthData &authData, const QString &url,
                        const QByteArray &method, const QByteArray &range = {}) {
    const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
    HttpHeaders headers =
        detail::readHeaders(credentials.accessToken, makeProof(credentials, url, method));
    if (!range.isEmpty())
        headers.append({QByteArray("Range"), "bytes=" + range});
    return sendCappedRequest(method, QUrl(url), headers, {}, Credentials::Attached,
                             permissionLogReadMiB(), AnswerBody::InParts);
}

qsizetype sizeOf(const QList<QByteArray> &parts) {
    qsizetype size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    return size;
}

QByteArray joined(const QList<QByteArray> &parts) {
    if (parts.size() == 1)
        return parts.first();
    QByteArray all;
    all.reserve(sizeOf(parts));
    for (const QByteArray &part : parts)
        all += part;
    return all;
}

// The end of the log as read under the app's own declarations, or, when
// they do not serve, the end alone.
struct Tail {
    QByteArray text;
    std::optional<QStringList> values;
};

QFuture<PermissionLogRead> readWithHead(const solid_oidc::AuthData &authData, const QString &url,
                                        const QByteArray &tail) {
    qCInfo(lcModels) << "permission log's end names prefixes of its own: reading its head";
    return detail::guarded<HttpReply>(
               [&] { return send(authData, url, "GET", "0-" + QByteArray::number(headBytes - 1)); })
        .onFailed([](const AnswerTooLarge &) -> HttpReply { throw readFailed(tooLargeText()); })
        .then([tail](const HttpReply &reply) {
            // 206 is a part; a server that sends the whole file instead
            // sends too much and fails.
            if (reply.status != 206)
                throw readFailed(reply.status == 200 ? tooLargeText() : statusText(reply.status));
            return runInBackground([head = reply.bodyParts, tail] {
                return PermissionLogRead{
                    permissionLogTailValues(permissionLogDeclarations(joined(head)), tail), true};
            });
        })
        .unwrap();
}

// The newest part of a log too large to read whole: its end, as one byte
// range.
QFuture<PermissionLogRead> readEnd(const solid_oidc::AuthData &authData, const QString &url) {
    qCInfo(lcModels) << "permission log over" << permissionLogReadMiB()
                     << "MiB: reading its newest part";
    return detail::guarded<HttpReply>(
               [&] { return send(authData, url, "GET", "-" + QByteArray::number(readBytes())); })
        .onFailed([](const AnswerTooLarge &) -> HttpReply { throw readFailed(tooLargeText()); })
        .then([authData, url](const HttpReply &reply) {
            // 206 is a part; a server that sends the whole file instead
            // sends too much and fails above.
            if (reply.status != 206)
                throw readFailed(reply.status == 200 ? tooLargeText() : statusText(reply.status));
            // The end only as the part that runs to the file's end: any
            // other part would be shown as the newest entries. The file is
            // too large to read whole, so it is not shown.
            if (!partEndsAtFileEnd(reply.contentRange, sizeOf(reply.bodyParts))) {
                qCWarning(lcModels).noquote()
                    << "permission log's end read as the part"
                    << solid_oidc::logText(QString::fromLatin1(reply.contentRange));
                throw readFailed(tooLargeText());
            }
            return runInBackground([parts = reply.bodyParts] {
                       Tail tail{joined(parts), std::nullopt};
                       try {
                           tail.values =
                               permissionLogTailValues(permissionLogOwnDeclarations(), tail.text);
                       } catch (const ReaderError &) {
                       }
                       return tail;
                   })
                // Back on the window's thread, where requests are sent.
                .then(lastingContext(), [authData, url](const Tail &tail) {
                    if (tail.values)
                        return QtFuture::makeReadyFuture(PermissionLogRead{*tail.values, true});
                    return readWithHead(authData, url, tail.text);
                })
                .unwrap();
        })
        .unwrap();
}

// The whole log, within the cap; one that passes it (its length was not
// told) is read as its end instead.
QFuture<PermissionLogRead> readWhole(const solid_oidc::AuthData &authData, const QString &url) {
    using Whole = std::optional<HttpReply>; // none: too large to read whole
    return detail::guarded<HttpReply>([&] { return send(authData, url, "GET"); })
        .then([](const HttpReply &reply) { return Whole(reply); })
        .onFailed([](const AnswerTooLarge &) { return Whole(); })
        .then([authData, url](const Whole &reply) {
            if (!reply)
                return readEnd(authData, url);
            if (reply->status == 404)
                return QtFuture::makeReadyFuture(PermissionLogRead{});
            if (reply->status != 200) {
                qCWarning(lcModels) << "permission log not read:" << reply->status;
                throw readFailed(statusText(reply->status));
            }
            return runInBackground([parts = reply->bodyParts] {
                return PermissionLogRead{permissionLogValuesUtf8(joined(parts)), false};
            });
        })
        .unwrap();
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

QByteArray permissionLogOwnDeclarations() {
    static const QByteArray declarations = permissionLogDeclarations(
        initialFileBody(QLatin1String(layout::file::permissionsLog), {}, {}).toUtf8());
    return declarations;
}

int permissionLogReadMiB() {
    return readMiBSlot();
}

void setPermissionLogReadMiB(int mib) {
    readMiBSlot() = mib;
}

QFuture<PermissionLogRead> readPermissionLog(const solid_oidc::AuthData &authData,
                                             const QString &url) {
    // The length first, so that a log too large to read whole is read as its
    // end at once (a suffix range longer than the file is no safe question:
    // some servers then announce more than they send).
    return detail::guarded<HttpReply>([&] { return send(authData, url, "HEAD"); })
        .then([authData, url](const HttpReply &head) {
            if (head.status == 404)
                return QtFuture::makeReadyFuture(PermissionLogRead{});
            if (head.status == 200 && head.contentLength > readBytes())
                return readEnd(authData, url);
            return readWhole(authData, url);
        })
        .unwrap();
}

} // namespace models
