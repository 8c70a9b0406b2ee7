#pragma once

// Writes whose outcome the pod settles, not the answer alone.
//
// An answer in 200-299 is the write taken, and 3xx or a 4xx other than 401,
// 409 and 412 is the write refused. Every other end leaves the outcome
// unknown: no answer (a dropped connection, a time-out), and the answers that
// may be a second copy's: the HTTP stack sends a request once more when its
// connection closes before any answer, with the same proof, and a server
// that took the first answers the second 401 (the proof was used), 409 (a
// server that runs it again: the part a PATCH deletes is gone) or 412 (its
// precondition is stale now); and 5xx. Such a write is settled by reading the
// resource again with a fresh proof and asking whether it holds what was
// sent: held means done.
//
// A 412 whose read-back shows the precondition still holding was no refusal
// of it: a create that finds the resource still not there is sent again (as
// its fence, a few times at most), and a write on a version that the
// resource still reads back at, when it says how it goes without one, is
// sent once more on it; refused again so, it goes without the version, as on
// a server without versions (its server does not compare the versions it
// names), and the patient is told as for such a server (version_notice.h).
//
// An upload of a whole file that the server kept cut short (the read-back
// holds its first bytes alone) is no change made elsewhere: the file as it
// was is put back on the cut copy's version where the write has it, and the
// outcome says so where it has not.
//
// Not held does not yet mean not done: a request the app gave up on may still
// be on its way (a stalled server, a buffering proxy, a line that comes back)
// and land later on its precondition, which the read-back found still current.
// So before such a write is judged not done its precondition is made stale
// (the fence):
//   - a write on a version (If-Match): the resource is rewritten as the read
//     found it, on that version; it then has a new version, and a late copy
//     meets 412. A 412 on the fence means something landed first: the
//     resource is read and judged again. The fence counts only when the
//     version read after it differs from the one the write was made on (a
//     server whose versions follow the bytes alone gives the same one back:
//     the outcome then stays unknown). When the read-back already shows
//     another version, the condition is stale without a fence.
//   - a create (If-None-Match: *) that the read-back found not there: the
//     same create is sent again; whichever lands first stands, the other
//     meets 412.
// A fence whose own answer is lost is settled the same way, a few times at
// most; then the outcome is said to be unknown. A write without a
// precondition (an append to the activity log, a DELETE) is judged by the
// read-back alone: nothing can keep a late copy of it from landing.
//
// A write that got its answer sends what it sends: the read-back and the
// fence cost requests only when the answer was not clear.

#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace models {

// Any 2xx answer: the server took the write.
bool isSuccessStatus(int status);

// What a write is sent on, so that a late copy of it can be kept out.
enum class Precondition {
    None,        // nothing: a late copy lands whenever it comes
    IfMatch,     // If-Match: the version the write was built on (PodWrite::version)
    IfNoneMatch, // If-None-Match: *: a create at an address the app chose
};

// What a fresh read of a resource found after a write: the one step by which
// every write that the pod must settle sees what the pod holds.
struct ReadBack {
    HttpReply reply; // status 0 when the read got no answer

    // The read tells what the pod holds: the resource is there (200) or not (404).
    bool known() const { return reply.status == 200 || reply.status == 404; }
    bool present() const { return reply.status == 200; }
    // It is there and holds exactly these bytes.
    bool holds(const QByteArray &bytes) const { return present() && reply.body == bytes; }
};

// One write and how to see it in the pod.
struct PodWrite {
    QByteArray method; // for the log
    QString url;       // the resource written
    // Sends the write with a fresh proof. A create (IfNoneMatch) is sent
    // again as its own fence.
    std::function<QFuture<HttpReply>()> send;
    // Whether the resource as read again (200, or 404 when it is not there)
    // holds the write.
    std::function<bool(const HttpReply &readBack)> held;
    Precondition precondition = Precondition::None;
    // The version an IfMatch write is sent on ("" when the read brought none:
    // the write then goes without a condition, and its outcome cannot be
    // fenced).
    QByteArray version = {};
    // The same write without its version (If-Match), for a server that
    // refuses the version it names (see the header); none: a write refused on
    // its version stays refused (the key change puts its files back instead).
    std::function<QFuture<HttpReply>()> sendUnversioned = {};
    // For a PUT of a whole file: the bytes it sends, and, for one on a version,
    // the file as the write was built on (none: not known), which is put back
    // over a cut copy of the upload.
    QByteArray whole = {};
    std::optional<QByteArray> original = std::nullopt;
};

struct WriteOutcome {
    bool done = false;
    int status = 0;        // the write's answer (0 when none came); 412 for a create
                           // that found the resource made by someone else
    bool readBack = false; // the outcome was settled by reading the resource again
    // Not done, and it can no longer be: the write's precondition is stale,
    // so a late copy of it meets 412 (Save again is safe).
    bool fenced = false;
    ReadBack found = {}; // the last read of the resource (when readBack)
    // Not done: the server kept the upload cut short (`found` holds its first
    // bytes alone), and the file as it was could not be put back. A late copy
    // of the write meets 412, as when fenced.
    bool cut = false;
};

// Sends the write and settles its outcome. A request that fails before it is
// sent, or is answered with a redirect that it does not follow, fails as it
// did. Fails with UnsettledWrite when the outcome is unknown: the read again
// gets neither 200 nor 404, the server keeps no versions to fence on, or the
// fence got no answer that settles it.
QFuture<WriteOutcome> settleWrite(const solid_oidc::AuthData &authData, const PodWrite &write,
                                  const HttpTransport &transport = sendRequest);

// The failure of a write that was not done: WriteCutShort when the pod holds
// a cut copy of it, WriteConflict when someone else wrote first (412),
// WriteNotStored when it was fenced (not stored, and no copy of it can land
// later), otherwise PodError with the message given.
[[noreturn]] void throwNotDone(const WriteOutcome &outcome, const char *refused);

// A GET with its own fresh proof; the reply whatever its status.
QFuture<HttpReply> fetchFresh(const solid_oidc::AuthData &authData, const QString &url,
                             const HttpTransport &transport = sendRequest);

// Reads the resource again with a fresh proof. Never fails: a read that gets
// no answer is answered with status 0, one answered otherwise than 200 or 404
// with that status (neither is known()); both are logged, with what (the
// write, for the log).
QFuture<ReadBack> readBack(const solid_oidc::AuthData &authData, const QString &url,
                           const QString &what, const HttpTransport &transport = sendRequest);

// How a fence of a resource as a read found it ended (fenceResource).
struct Fence {
    enum class Ended {
        Fenced,  // rewritten: it has a new version, `found` as read after it
        Changed, // it changed since that read (412): `found` as read now
        // The server keeps no versions to fence on: the read named none. A
        // late request lands whenever it comes; `found` as read.
        NoVersions,
        Unknown, // no answer that settles it, or the same version after it
    };
    Ended ended = Ended::Unknown;
    ReadBack found;
};

// Makes the version that a read found stale, so that a request still on its
// way on that version meets 412: the resource rewritten as it was read, on
// that version (If-Match), then read again. For a resource that is there
// (found.present()); one read without an ETag is not sent anything
// (NoVersions).
QFuture<Fence> fenceResource(const solid_oidc::AuthData &authData, const QString &url,
                             const ReadBack &found, const QString &what,
                             const HttpTransport &transport = sendRequest);

// The checks most writes need: the resource holds exactly these bytes; it is
// there; it is gone.
std::function<bool(const HttpReply &)> holdsBytes(const QByteArray &bytes);
std::function<bool(const HttpReply &)> isPresent();
std::function<bool(const HttpReply &)> isAbsent();

} // namespace models
