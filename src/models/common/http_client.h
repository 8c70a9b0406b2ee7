#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

namespace models {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpReply {
    int status = 0; // the HTTP status of the last answer
    QByteArray body;
    // The answer's ETag header, as sent; "" when none, or a weak one (W/"…"):
    // If-Match compares strongly (RFC 9110), so a weak tag names no version
    // that a write can be sent on.
    QByteArray etag;
    QByteArray link{};         // the answer's Link headers, joined by ", " ("" when none)
    QByteArray contentRange{}; // the answer's Content-Range header ("" when none)
    QByteArray contentType{};  // the answer's Content-Type header ("" when none)
    qint64 contentLength = -1; // the answer's Content-Length header (-1 when none)
    // With AnswerBody::InParts: the body as it came off the network, `body`
    // left empty.
    QList<QByteArray> bodyParts{};
};

// How an answer's body is handed on.
enum class AnswerBody {
    Joined,  // in one piece, in `body`
    InParts, // in the parts it came in, in `bodyParts`: a large answer is
             // then joined off the window's thread, not on it
};

enum class Credentials {
    None,     // redirects are followed like a browser would
    Attached, // the request carries a token or proof: no redirect is followed
};

// Sends one request on the app's one network access manager (the login
// library's, solid_oidc::networkAccessManager()) and answers the server's
// reply, whatever its status. Headers are sent as given, in order. A POST, PUT
// or PATCH with a text body gets "; charset=utf-8" added to a Content-Type
// that names no charset (a picture or an octet stream gets none); one without
// a body does not (the server would keep a new
// container's charset as metadata, a blank node in its listing).
// A request without credentials follows at most five redirects; one with
// them follows none, and a redirect answer (301, 302, 303, 307, 308) fails it
// with RedirectRefused. A request that gets no HTTP answer, or one whose
// connection ends before the answer is whole, or
// an answer larger than the pod file setting (plovar::settings::maxPodFileMiB,
// aborted as soon as that shows), or one during which no data moved for the
// transfer time-out (solid_oidc::transferTimeoutMs()), or one that took longer
// in all than the request time-out (solid_oidc::requestTimeoutMs()), fails
// with TransportError.
QFuture<HttpReply> sendRequest(const QByteArray &method, const QUrl &url,
                               const HttpHeaders &headers, const QByteArray &body,
                               Credentials credentials);
// The same with a cap of its own on the answer, in MiB. A HEAD request
// answers no body; its Content-Length is the one the server announces.
QFuture<HttpReply> sendCappedRequest(const QByteArray &method, const QUrl &url,
                                     const HttpHeaders &headers, const QByteArray &body,
                                     Credentials credentials, int maxMiB,
                                     AnswerBody answerBody = AnswerBody::Joined);

// What sends a request: sendRequest, or in a test a stand-in that refuses
// some requests and hands the others to sendRequest.
using HttpTransport = std::function<QFuture<HttpReply>(
    const QByteArray &method, const QUrl &url, const HttpHeaders &headers, const QByteArray &body,
    Credentials credentials)>;

} // namespace models
