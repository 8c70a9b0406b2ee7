#pragma once

// Writes whose outcome the pod settles, not the answer alone.
//
// An answer in 200-299 is the write taken, and 3xx or a 4xx other than 401
// and 412 is the write refused. Every other end leaves the outcome unknown:
// no answer (a dropped connection, a time-out), 401 (the HTTP stack sends a
// request once more when its connection closes before any answer, with the
// same proof, which the server then refuses although it stored the first),
// 412 (the same resend of a conditional write once the first was taken) and
// 5xx. Such a write is settled by reading the resource again with a fresh
// proof and asking whether it holds what was sent: held means done, not held
// means refused. Nothing is sent twice, so a record appended by a write that
// lost its answer is there once.

#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>

namespace models {

// Any 2xx answer: the server took the write.
bool isSuccessStatus(int status);

// One write and how to see it in the pod.
struct PodWrite {
    QByteArray method; // for the log
    QString url;       // the resource written
    // Sends the write with a fresh proof; called once.
    std::function<QFuture<HttpReply>()> send;
    // Whether the resource as read again (200, or 404 when it is not there)
    // holds the write.
    std::function<bool(const HttpReply &readBack)> held;
    // The resource to read again, when it is not url (a POST into a folder).
    QString readBackUrl = {};
};

struct WriteOutcome {
    bool done = false;
    int status = 0;        // the write's answer (0 when none came)
    bool readBack = false; // the outcome was settled by reading the resource again
};

// Sends the write and settles its outcome. A request that fails before it is
// sent, or is answered with a redirect that it does not follow, fails as it
// did. Fails with UnsettledWrite when the outcome is unknown and the read
// again gets neither 200 nor 404.
QFuture<WriteOutcome> settleWrite(const solid_oidc::AuthData &authData, const PodWrite &write,
                                  const HttpTransport &transport = sendRequest);

// A GET with its own fresh proof; the reply whatever its status.
QFuture<HttpReply> fetchFresh(const solid_oidc::AuthData &authData, const QString &url,
                             const HttpTransport &transport = sendRequest);

// What a fresh read of a resource found after a write: the one step by which
// every write that the pod must settle (settleWrite, the key change's writes
// and put-backs) sees what the pod holds.
struct ReadBack {
    HttpReply reply; // status 0 when the read got no answer

    // The read tells what the pod holds: the resource is there (200) or not (404).
    bool known() const { return reply.status == 200 || reply.status == 404; }
    bool present() const { return reply.status == 200; }
    // It is there and holds exactly these bytes.
    bool holds(const QByteArray &bytes) const { return present() && reply.body == bytes; }
};

// Reads the resource again with a fresh proof. Never fails: a read that gets
// no answer is answered with status 0, one answered otherwise than 200 or 404
// with that status (neither is known()); both are logged, with what (the
// write, for the log).
QFuture<ReadBack> readBack(const solid_oidc::AuthData &authData, const QString &url,
                           const QString &what, const HttpTransport &transport = sendRequest);

// The checks most writes need: the resource holds exactly these bytes; it is
// there; it is gone.
std::function<bool(const HttpReply &)> holdsBytes(const QByteArray &bytes);
std::function<bool(const HttpReply &)> isPresent();
std::function<bool(const HttpReply &)> isAbsent();

} // namespace models
