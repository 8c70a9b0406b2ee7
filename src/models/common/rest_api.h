#pragma once

#include "models/common/container_list.h"
#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <optional>

// The app's plain pod requests. Each sends exactly one HTTP request (none
// retries, none keeps state) and answers through its future: a text, a list
// or a status word, or it fails with models::PodError carrying the message
// the screens show. A request that gets no HTTP answer fails with
// models::TransportError, except in fetchPrvData, which answers "".
//
// URLs are taken as given; createItem builds its own from the WebID.
// Requests carrying the access token follow no redirect (RedirectRefused).
// Writes of callers that hold the login are settled by the pod
// (settled_write.h): every 2xx is success.
namespace models {

// The pod status words.
namespace word {
inline constexpr const char *ok = "ok";
inline constexpr const char *exist = "exist";
inline constexpr const char *notExist = "not-exist";
inline constexpr const char *otherError = "other-error";
inline constexpr const char *permissionDenied = "permission denied";
inline constexpr const char *error = "error";
inline constexpr const char *failed = "failed";
} // namespace word

// The messages of the failures.
namespace message {
inline constexpr const char *loadFailed = "Failed to load profile data! Try again in a while.";
inline constexpr const char *createFailed = "Failed to create resource! Try again in a while.";
inline constexpr const char *deleteFailed = "Failed to delete resource! Try again in a while.";
inline constexpr const char *writeFailed = "Failed to write profile data! Try again in a while.";
inline constexpr const char *logWriteFailed = "Failed to write log data! Try again in a while.";
inline constexpr const char *writeConflict =
    "The record was changed elsewhere first, so your change was not saved. Please check it "
    "and try again.";
inline constexpr const char *keyChangeUnfinished =
    "The security key change did not finish, and not every key file could be put back as it "
    "was. This device keeps a record of the change and finishes it at your next login; until "
    "then, keep both your current and your new security key.";
inline constexpr const char *fetchFileFailed =
    "Failed to fetch file content! Try again in a while.";
// A write that got no clear answer and could not be checked afterwards.
inline constexpr const char *writeUnsettled =
    "Your pod did not confirm the change, and it could not be read afterwards to see whether "
    "the change is there. Please check it before you make the change again.";
// One that is not there when read afterwards, but could not be kept from
// arriving later.
inline constexpr const char *writeMayArriveUnversioned =
    "Your pod did not confirm the change. It is not there now, but it may still arrive: your "
    "pod's server does not say which version of a file it holds, so a change that arrives late "
    "cannot be refused. Please check it in a while before you make the change again.";
inline constexpr const char *writeMayArrive =
    "Your pod did not confirm the change. It is not there now, but it may still arrive: your pod "
    "did not answer clearly when the app made sure that it cannot. Please check it in a while "
    "before you make the change again.";
// One that is not there when read afterwards and can no longer arrive.
inline constexpr const char *writeNotStored =
    "Your pod did not confirm the change, and it was not saved: it is not in your pod, and it "
    "can no longer arrive there. You can save it again.";
// One whose upload reached the pod cut short, and was kept so.
inline constexpr const char *writeCutShort =
    "Your pod did not confirm the change, and it kept only the first part of the file that "
    "reached it: the file in your pod is damaged now. Save the change again to put the whole "
    "file in its place.";
} // namespace message

// What every authenticated request needs from the login record.
struct RsaInfoAccessToken {
    solid_oidc::RsaKeyPair keyPair;
    QJsonObject pubKeyJwk;
    QString accessToken;
};

// Raises PodError when the record lacks its key pair, public key or token.
RsaInfoAccessToken getRsaInfoAccessToken(const solid_oidc::AuthData &authData);

// The WebID in the access token's "webid" claim (the payload is decoded, not
// verified). Raises PodError when the token has no such claim.
QString webIdFromAccessToken(const QString &accessToken);

// A fresh DPoP proof for one request.
QString makeProof(const RsaInfoAccessToken &credentials, const QString &url,
                  const QByteArray &method);

// The body of a new container: the container titled "Basic container".
QString dirBody();

// Names taken from the pod before they become URLs or file names: not empty,
// no "/", no "..", no control characters (also when percent-decoded).
bool isSafePodName(const QString &name);

// GET with the proof given: 200 answers the body, anything else "".
QFuture<QString> fetchPrvData(const QString &url, const QString &token, const QString &proof);

// A read that also answers the version of what it read, for a write that
// must be built on it (If-Match).
struct VersionedText {
    int status = 0;
    QString text;      // the body ("" unless the status is 200)
    QByteArray etag;   // the resource's ETag ("" when the server sent none)
    QByteArray link{}; // the answer's Link headers, joined by ", " ("" when none)
};

// GET with its own fresh proof; answers whatever the status. A request that
// gets no HTTP answer fails with TransportError.
QFuture<VersionedText> fetchVersioned(const solid_oidc::AuthData &authData, const QString &url,
                                      const HttpTransport &transport = sendRequest);

// The same read with the body as the bytes that came: a file of megabytes is
// made text on a worker, not on the window's thread.
struct VersionedBytes {
    int status = 0;
    QByteArray body;   // the UTF-8 body ("" unless the status is 200)
    QByteArray etag;   // the resource's ETag ("" when the server sent none)
    QByteArray link{}; // the answer's Link headers, joined by ", " ("" when none)
};
QFuture<VersionedBytes> fetchVersionedBytes(const solid_oidc::AuthData &authData,
                                            const QString &url,
                                            const HttpTransport &transport = sendRequest);

// PUT or PATCH of the body with its own fresh proof, taken by the server
// only while the resource is still at the version etag (If-Match). An empty
// etag (a read that brought none) sends it without a condition, which is
// logged and told once for a server that sends no ETags (version_notice.h).
// Answers the server's reply whatever its status: 412 means someone else
// wrote first.
QFuture<HttpReply> sendIfMatch(const solid_oidc::AuthData &authData, const QByteArray &method,
                               const QString &url, const QByteArray &contentType,
                               const QString &body, const QByteArray &etag,
                               const HttpTransport &transport = sendRequest);
// The same for a resource that a read found missing (404): taken only while
// there is still none (If-None-Match: *).
QFuture<HttpReply> sendIfAbsent(const solid_oidc::AuthData &authData, const QByteArray &method,
                                const QString &url, const QByteArray &contentType,
                                const QString &body, const HttpTransport &transport = sendRequest);

// Lists a container (URL ending in "/"): its direct children, folders without
// their "/" and files, in listing order. Fails with "Failed to load profile
// data! ..." unless the server answers 200 with a Turtle listing.
QFuture<ContainerList> getContainerList(const solid_oidc::AuthData &authData,
                                        const QString &containerUrl);

// Probes with the proof given; isFile picks the Resource or the container
// headers. 200/204 "exist", 404 "not-exist", anything else "other-error".
QFuture<QString> checkResourceExistsNew(const QString &url, const QString &token,
                                        const QString &proof, bool isFile);
// The same probe without credentials, with the container headers.
QFuture<QString> checkResourceExists(const QString &url);

// The probe of checkResourceExistsNew, answering the server's reply whatever
// its status, so that its headers can be read too (the Link header names the
// resource's access-control document, also for a resource not there yet).
QFuture<HttpReply> probeResource(const QString &url, const QString &token, const QString &proof,
                                 bool isFile);
// The status word of a probe's reply: 200/204 "exist", 404 "not-exist",
// anything else "other-error".
QString probeWord(const HttpReply &reply);

// Creates a folder or a file at its own address, the pod path parentPath
// followed by "/" and the name (a folder's ending in "/"), by PUT while there
// is none there (If-None-Match: *), so that a create that arrives late can
// only be refused, never make a second copy. A file goes with its fileType
// (text/turtle with aclFlag, an access-control document), a folder with its
// body as octet stream. A file needs its fileType. Answers "ok" when the pod
// took it (settled_write.h: a file read back must hold the body, a folder
// must be there); anything else fails with "Failed to create resource! ...".
// A file found holding the first bytes of the body alone (an upload cut short
// on its way, kept by the server) is made whole on its version (If-Match).
// An unsafe name fails before any request.
QFuture<QString> createItem(bool isFile, const QString &name, const QString &body,
                            const QString &webId, const solid_oidc::AuthData &authData,
                            const QString &parentPath, bool aclFlag = false,
                            const std::optional<QString> &fileType = std::nullopt,
                            const HttpTransport &transport = sendRequest);

// PUT of a whole Turtle file with the proof given: any 2xx "ok", anything
// else "error". Without the login's key it cannot read back: callers that
// have the login write with createItem.
QFuture<QString> updatePodFile(const QString &url, const QString &proof, const QString &token,
                               const QString &body);

// DELETE: "ok" once the pod took it (settled_write.h: gone when read back)
// or answered that it is not there (404), else fails with "Failed to delete
// resource! ...".
QFuture<QString> deleteItem(const solid_oidc::AuthData &authData, const QString &url,
                            const HttpTransport &transport = sendRequest);

// SPARQL Update by PATCH with the proof given: any 2xx "ok", anything else
// fails with "Failed to write profile data! ...".
QFuture<QString> updateProfile(const QString &url, const QString &token, const QString &proof,
                               const QString &query);

// GET with the proof given: 200 the body, 403 "permission denied", else "error".
QFuture<QString> fetchSharedData(const QString &url, const QString &token, const QString &proof);

// GET with its own proof: 200 the body, else fails with "Failed to load profile data! ...".
QFuture<QString> fetchPermissionLog(const solid_oidc::AuthData &authData, const QString &url);

struct SurveyTexts {
    QString privateText; // "" when it cannot be read
    QString publicText;
};

// The private survey file (as fetchPrvData), then the public one read
// without credentials; a failure of the public read fails the whole call.
QFuture<SurveyTexts> fetchSurveyData(const QString &privateUrl, const QString &publicUrl,
                                     const QString &token, const QString &proof);

} // namespace models
