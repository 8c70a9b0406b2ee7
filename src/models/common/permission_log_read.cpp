#include "models/common/permission_log_read.h"

#include "common/pod_request.h"
#include "models/common/answer_too_large.h"
#include "models/common/background_work.h"
#include "models/common/lasting_context.h"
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

// The head read beside a log's end: enough for the prefixes any writer puts
// first.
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

// A part of the log that a range read answered: 206, and not the whole
// file (a server that sends the whole file instead sends too much and fails
// before it comes here).
void checkPart(const HttpReply &reply) {
    if (reply.status != 206)
        throw readFailed(reply.status == 200 ? tooLargeText() : statusText(reply.status));
}

// The newest part of a log too large to read whole (`length` bytes as its
// HEAD told, -1 when it did not): its end and its head, as two byte ranges
// asked at once. The end is read under the prefixes the head declares,
// whatever they are; both parts must be of the file the HEAD described, the
// end running to its last byte and the head from its first, or the file is
// not shown.
QFuture<PermissionLogRead> readEnd(const solid_oidc::AuthData &authData, const QString &url,
                                   qint64 length) {
    qCInfo(lcModels) << "permission log over" << permissionLogReadMiB()
                     << "MiB: reading its newest part";
    const auto ranged = [&](const QByteArray &range) {
        return detail::guarded<HttpReply>([&] { return send(authData, url, "GET", range); })
            .onFailed([](const AnswerTooLarge &) -> HttpReply { throw readFailed(tooLargeText()); });
    };
    QFuture<HttpReply> head = ranged("0-" + QByteArray::number(headBytes - 1));
    QFuture<HttpReply> end = ranged("-" + QByteArray::number(readBytes()));
    return end
        .then(lastingContext(),
              [head, length](const HttpReply &endReply) mutable {
                  checkPart(endReply);
                  if (!partEndsAtFileEnd(endReply.contentRange, sizeOf(endReply.bodyParts),
                                         length)) {
                      qCWarning(lcModels).noquote()
                          << "permission log's end read as the part"
                          << solid_oidc::logText(QString::fromLatin1(endReply.contentRange))
                          << "of a file of" << length << "bytes";
                      throw readFailed(tooLargeText());
                  }
                  // A length the HEAD did not tell is the one the end's part tells.
                  const qint64 told =
                      length >= 0 ? length : parseContentRange(endReply.contentRange)->length;
                  return head
                      .then(lastingContext(),
                            [tail = endReply.bodyParts, told](const HttpReply &headReply) {
                                checkPart(headReply);
                                if (!partStartsAtFileStart(headReply.contentRange,
                                                           sizeOf(headReply.bodyParts), told)) {
                                    qCWarning(lcModels).noquote()
                                        << "permission log's head read as the part"
                                        << solid_oidc::logText(
                                               QString::fromLatin1(headReply.contentRange))
                                        << "of a file of" << told << "bytes";
                                    throw readFailed(tooLargeText());
                                }
                                return runInBackground([head = headReply.bodyParts, tail] {
                                    return PermissionLogRead{
                                        permissionLogTailValues(
                                            permissionLogDeclarations(joined(head)), joined(tail)),
                                        true};
                                });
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
            // Its length was not told: the end's part tells it.
            if (!reply)
                return readEnd(authData, url, -1);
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

std::optional<ContentRange> parseContentRange(const QByteArray &contentRange) {
    // "bytes FIRST-LAST/LENGTH"; a LENGTH of "*" (not known) tells nothing.
    const QByteArray text = contentRange.trimmed();
    if (!text.left(6).toLower().startsWith("bytes "))
        return std::nullopt;
    const QByteArray range = text.mid(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    const qsizetype slash = range.indexOf('/');
    if (dash <= 0 || slash < dash)
        return std::nullopt;
    // Digits only, within a signed 64-bit number (toLongLong refuses more).
    const auto number = [](const QByteArray &digits, bool *ok) {
        *ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
        return *ok ? digits.toLongLong(ok) : 0;
    };
    bool firstOk = false;
    bool lastOk = false;
    bool lengthOk = false;
    const ContentRange part{number(range.left(dash), &firstOk),
                            number(range.mid(dash + 1, slash - dash - 1), &lastOk),
                            number(range.mid(slash + 1), &lengthOk)};
    // LAST within the file: a file's last byte is LENGTH - 1, so no sum of
    // the numbers can pass what a signed 64-bit number holds.
    if (!firstOk || !lastOk || !lengthOk || part.first > part.last || part.last >= part.length)
        return std::nullopt;
    return part;
}

namespace {

// A part of `bodySize` bytes that is all of its range, of a file of
// `fileLength` bytes (any when negative: not told).
std::optional<ContentRange> wholePart(const QByteArray &contentRange, qsizetype bodySize,
                                      qint64 fileLength) {
    const std::optional<ContentRange> part = parseContentRange(contentRange);
    if (!part || (fileLength >= 0 && part->length != fileLength) ||
        qint64(bodySize) - 1 != part->last - part->first)
        return std::nullopt;
    return part;
}

} // namespace

bool partEndsAtFileEnd(const QByteArray &contentRange, qsizetype bodySize, qint64 fileLength) {
    const std::optional<ContentRange> part = wholePart(contentRange, bodySize, fileLength);
    return part && part->last == part->length - 1;
}

bool partStartsAtFileStart(const QByteArray &contentRange, qsizetype bodySize,
                           qint64 fileLength) {
    const std::optional<ContentRange> part = wholePart(contentRange, bodySize, fileLength);
    return part && part->first == 0;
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
                return readEnd(authData, url, head.contentLength);
            return readWhole(authData, url);
        })
        .unwrap();
}

} // namespace models
