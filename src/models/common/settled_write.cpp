#include "models/common/settled_write.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/pod_error.h"
#include "models/common/rest_api.h"
#include "models/common/version_notice.h"

#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace models {

using detail::guarded;

namespace {

// How many fences a write sends at most before its outcome is said unknown.
constexpr int maxFences = 3;

// Whether an answer leaves the outcome unknown (see the header).
bool outcomeUnknown(int status) {
    return status == 0 || status == 401 || status == 409 || status == 412 || status >= 500;
}

// Whether the resource as read holds the first bytes of `sent` alone: an
// upload of them cut short on its way, which the server kept.
bool holdsCutOf(const ReadBack &read, const QByteArray &sent) {
    const QByteArray &body = read.reply.body;
    return read.present() && body.size() < sent.size() && sent.startsWith(body);
}

QString forLog(const PodWrite &write) {
    return QString::fromLatin1(write.method) + QLatin1Char(' ') + solid_oidc::logUrl(QUrl(write.url));
}

// A request that fails without an answer answers status 0.
QFuture<HttpReply> answerOrNone(QFuture<HttpReply> request, const QString &what) {
    return request.onFailed([what](const TransportError &error) {
        qCInfo(lcModels).noquote() << what << "got no answer:" << logText(error.what());
        return HttpReply{}; // status 0: no answer
    });
}

// The resource rewritten as read, on the version read.
QFuture<HttpReply> sendFence(const solid_oidc::AuthData &authData, const QString &url,
                             const HttpReply &read, const HttpTransport &transport) {
    return guarded<HttpReply>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, "PUT");
        const QByteArray type =
            read.contentType.isEmpty() ? QByteArray("text/turtle") : read.contentType;
        HttpHeaders headers = detail::writeHeaders(credentials.accessToken, proof, type, read.body);
        headers.append({QByteArray("If-Match"), read.etag});
        return transport("PUT", QUrl(url), headers, read.body, Credentials::Attached);
    });
}

// One settling of a write whose outcome is not known: the state between its
// reads and fences.
struct Settling {
    solid_oidc::AuthData authData;
    PodWrite write;
    HttpTransport transport;
    QString what;
    int status = 0;          // the write's own answer
    int fences = 0;          // fences sent so far
    bool fencedOnce = false; // a fence was answered 2xx
    // What the first read-back found: a resource that holds something else
    // after a fence was written by someone else meanwhile.
    std::optional<QByteArray> before;
    // What the last fence sent: a cut copy of it is put back whole.
    std::optional<QByteArray> fenceBody;
    // Refused (412) on the version that the resource still reads back at, it
    // was sent once more on that version.
    bool sentAgainOnVersion = false;
};

QFuture<WriteOutcome> settleFrom(std::shared_ptr<Settling> run);

WriteOutcome outcome(const Settling &run, bool done, const ReadBack &read, bool fenced = false,
                     int status = -1) {
    return WriteOutcome{done, status < 0 ? run.status : status, true, fenced, read};
}

QFuture<WriteOutcome> ready(WriteOutcome outcome) {
    return QtFuture::makeReadyFuture(std::move(outcome));
}

[[noreturn]] void unsettled(const Settling &run, const ReadBack &read, UnsettledWrite::Why why,
                            const char *because) {
    qCWarning(lcModels).noquote() << run.what << "answered" << run.status << "; its outcome stays"
                                  << "unknown:" << because;
    throw UnsettledWrite(read.reply.status, why);
}

// Sends a fence, then reads and judges again.
QFuture<WriteOutcome> fenceThenSettle(std::shared_ptr<Settling> run, QFuture<HttpReply> fence) {
    ++run->fences;
    return answerOrNone(std::move(fence), QStringLiteral("the fence of ") + run->what)
        .then([run](const HttpReply &answer) {
            qCInfo(lcModels).noquote()
                << "the fence of" << run->what << "answered" << answer.status;
            if (isSuccessStatus(answer.status)) {
                run->fencedOnce = true;
                if (run->write.precondition == Precondition::IfNoneMatch)
                    // The create sent again made it: the late one meets 412.
                    return QtFuture::makeReadyFuture(
                        WriteOutcome{true, answer.status, true, false, ReadBack{}});
            } else if (!outcomeUnknown(answer.status)) {
                unsettled(*run, ReadBack{answer}, UnsettledWrite::Why::NoFence,
                          "its fence was refused");
            }
            return settleFrom(run);
        })
        .unwrap();
}

// A write refused (412) on the version that the resource still reads back
// at: a refusal that was not of its version (one that a copy resent by the
// HTTP stack may meet). It is sent once more on that version.
QFuture<WriteOutcome> sendAgainOnVersion(std::shared_ptr<Settling> run) {
    run->sentAgainOnVersion = true;
    qCInfo(lcModels).noquote() << run->what << "was refused on the version that the resource"
                               << "still has; it is sent again on it";
    return answerOrNone(run->write.send(), run->what)
        .then([run](const HttpReply &answer) {
            if (isSuccessStatus(answer.status) || !outcomeUnknown(answer.status))
                return ready(WriteOutcome{isSuccessStatus(answer.status), answer.status});
            run->status = answer.status;
            return settleFrom(run);
        })
        .unwrap();
}

// Refused on that version once more: its server does not compare the
// versions it names. It goes again without one, as on a server without
// versions.
QFuture<WriteOutcome> againWithoutVersion(const Settling &run) {
    qCWarning(lcModels).noquote() << run.what << "was refused again on the version that the"
                                  << "resource still has; it goes again without one";
    VersionNotice::instance().noteRefusedVersion(run.write.url);
    PodWrite again = run.write;
    again.send = std::exchange(again.sendUnversioned, {});
    again.version = {};
    return settleWrite(run.authData, again, run.transport);
}

// Whether a write answered 412 was refused on its precondition: the read
// shows it failing (a create whose resource is there, a version that is not
// the resource's, one that the write cannot go without). A write sent on no
// condition cannot have been refused on one.
bool refusedOnPrecondition(const Settling &run, const ReadBack &read) {
    const PodWrite &write = run.write;
    switch (write.precondition) {
    case Precondition::IfNoneMatch:
        return read.present();
    case Precondition::IfMatch:
        return !write.version.isEmpty() &&
               (!read.present() || read.reply.etag != write.version || !write.sendUnversioned);
    case Precondition::None:
        break;
    }
    return true;
}

// Whether the read finds a cut copy of what this settling sent: of its last
// fence, or of the write itself (not when it finds the version that the write
// was sent on: that holds what was there before it).
bool findsCutCopy(const Settling &run, const ReadBack &read) {
    if (run.fenceBody && holdsCutOf(read, *run.fenceBody))
        return true;
    const PodWrite &write = run.write;
    return holdsCutOf(read, write.whole) &&
           (write.precondition != Precondition::IfMatch || write.version.isEmpty() ||
            read.reply.etag != write.version);
}

// A cut copy that the read found: of a fence, or of the write itself. Puts
// the resource as it was back over it, on its version, then reads and judges
// again; without that to put back, the outcome says that the pod holds a cut
// copy.
QFuture<WriteOutcome> putBackOverCut(std::shared_ptr<Settling> run, const ReadBack &read) {
    const Settling &s = *run;
    const std::optional<QByteArray> original =
        s.fenceBody && holdsCutOf(read, *s.fenceBody) ? s.fenceBody : s.write.original;
    if (!original || s.write.precondition != Precondition::IfMatch || read.reply.etag.isEmpty()) {
        qCWarning(lcModels).noquote()
            << s.what << "answered" << s.status << "; read back, the pod holds it cut short";
        // Its version is not the one the write was sent on: a late copy meets 412.
        const bool stale = s.write.precondition == Precondition::IfNoneMatch ||
                           (!s.write.version.isEmpty() && !read.reply.etag.isEmpty());
        WriteOutcome cut = outcome(s, false, read, stale);
        cut.cut = true;
        return ready(cut);
    }
    if (s.fences >= maxFences)
        unsettled(s, read, UnsettledWrite::Why::NoFence, "no fence was answered");
    qCInfo(lcModels).noquote() << s.what << "reached the pod cut short; what it replaced is put"
                               << "back";
    run->before = run->fenceBody = *original;
    HttpReply back = read.reply;
    back.body = *original;
    return fenceThenSettle(run, sendFence(s.authData, s.write.url, back, s.transport));
}

QFuture<WriteOutcome> judge(std::shared_ptr<Settling> run, const ReadBack &read) {
    const Settling &s = *run;
    if (!read.known()) {
        qCWarning(lcModels).noquote()
            << s.what << "answered" << s.status << "and its read-back" << read.reply.status;
        throw UnsettledWrite(read.reply.status);
    }
    if (s.write.held(read.reply)) {
        qCInfo(lcModels).noquote()
            << s.what << "answered" << s.status << "; read back, the pod holds it";
        return ready(outcome(s, true, read));
    }
    if (findsCutCopy(s, read))
        return putBackOverCut(run, read);
    // Every copy of a write carries its condition: one refused on it stays
    // refused. One whose condition still holds goes again: a create (below,
    // as its fence), or a write on the version that the resource still has.
    if (s.status == 412 && s.fences == 0) {
        if (refusedOnPrecondition(s, read)) {
            qCInfo(lcModels).noquote() << s.what << "was refused on its precondition";
            return ready(outcome(s, false, read));
        }
        if (s.write.precondition == Precondition::IfMatch && !s.write.version.isEmpty())
            return s.sentAgainOnVersion ? againWithoutVersion(s) : sendAgainOnVersion(run);
    }
    const bool moreFences = s.fences < maxFences;
    switch (s.write.precondition) {
    case Precondition::None:
        qCInfo(lcModels).noquote()
            << s.what << "answered" << s.status << "; read back, the pod does not hold it";
        return ready(outcome(s, false, read));
    case Precondition::IfNoneMatch:
        if (read.present()) {
            // Made by someone else: a late copy meets 412.
            qCInfo(lcModels).noquote() << s.what << "found the resource made otherwise";
            return ready(outcome(s, false, read, true, 412));
        }
        if (!moreFences)
            unsettled(s, read, UnsettledWrite::Why::NoFence, "no fence was answered");
        return fenceThenSettle(run, run->write.send());
    case Precondition::IfMatch:
        break;
    }
    if (s.write.version.isEmpty())
        unsettled(s, read, UnsettledWrite::Why::NoVersions, "it was sent on no version");
    if (!read.present())
        // A late copy would make it again (a condition on a version does not
        // refuse a resource that is not there), and there is nothing to fence.
        unsettled(s, read, UnsettledWrite::Why::NoFence, "the resource is gone");
    if (read.reply.etag.isEmpty())
        unsettled(s, read, UnsettledWrite::Why::NoVersions, "the server names no version");
    if (!run->before)
        run->before = read.reply.body;
    if (read.reply.etag != s.write.version) {
        // Written by someone else meanwhile: a conflict, as if refused on its version.
        const bool elsewhere = read.reply.body != *s.before;
        qCInfo(lcModels).noquote() << s.what << "answered" << s.status
                                   << "; read back, the pod does not hold it, and its version"
                                   << (elsewhere ? "was written elsewhere" : "is stale");
        return ready(outcome(s, false, read, true, elsewhere ? 412 : -1));
    }
    if (s.fencedOnce)
        // The fence was taken, and the version is the one before it.
        unsettled(s, read, UnsettledWrite::Why::NoVersions, "its versions follow the bytes");
    if (!moreFences)
        unsettled(s, read, UnsettledWrite::Why::NoFence, "no fence was answered");
    run->fenceBody = read.reply.body;
    return fenceThenSettle(run, sendFence(s.authData, s.write.url, read.reply, s.transport));
}

QFuture<WriteOutcome> settleFrom(std::shared_ptr<Settling> run) {
    return readBack(run->authData, run->write.url, run->what, run->transport)
        .then([run](const ReadBack &read) { return judge(run, read); })
        .unwrap();
}

} // namespace

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

void throwNotDone(const WriteOutcome &outcome, const char *refused) {
    if (outcome.cut)
        throw WriteCutShort();
    if (outcome.status == 412)
        throw WriteConflict();
    if (outcome.fenced)
        throw WriteNotStored();
    throw PodError(QLatin1String(refused));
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
        return answerOrNone(write.send(), what)
            .then([authData, write, transport, what](const HttpReply &reply) {
                if (isSuccessStatus(reply.status))
                    return QtFuture::makeReadyFuture(WriteOutcome{true, reply.status});
                if (!outcomeUnknown(reply.status))
                    return QtFuture::makeReadyFuture(WriteOutcome{false, reply.status});
                auto run = std::make_shared<Settling>();
                run->authData = authData;
                run->write = write;
                run->transport = transport;
                run->what = what;
                run->status = reply.status;
                return settleFrom(run);
            })
            .unwrap();
    });
}

QFuture<Fence> fenceResource(const solid_oidc::AuthData &authData, const QString &url,
                             const ReadBack &found, const QString &what,
                             const HttpTransport &transport) {
    if (!found.present())
        return QtFuture::makeReadyFuture(Fence{Fence::Ended::Unknown, found});
    if (found.reply.etag.isEmpty())
        return QtFuture::makeReadyFuture(Fence{Fence::Ended::NoVersions, found});
    return answerOrNone(sendFence(authData, url, found.reply, transport),
                        QStringLiteral("the fence of ") + what)
        .then([authData, url, found, what, transport](const HttpReply &answer) {
            if (!isSuccessStatus(answer.status) && !outcomeUnknown(answer.status)) {
                qCWarning(lcModels).noquote()
                    << "the fence of" << what << "was refused" << answer.status;
                return QtFuture::makeReadyFuture(Fence{Fence::Ended::Unknown, found});
            }
            return readBack(authData, url, what, transport).then([found](const ReadBack &after) {
                if (!after.known())
                    return Fence{Fence::Ended::Unknown, after};
                if (!after.present())
                    return Fence{Fence::Ended::Changed, after};
                // Taken or not, the same version means a late request on it still lands.
                if (after.reply.etag.isEmpty() || after.reply.etag == found.reply.etag)
                    return Fence{Fence::Ended::Unknown, after};
                return Fence{after.reply.body == found.reply.body ? Fence::Ended::Fenced
                                                                  : Fence::Ended::Changed,
                             after};
            });
        })
        .unwrap();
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
