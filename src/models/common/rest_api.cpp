/*
 * Sends the app's HTTP requests to the pod and turns the answers into texts, words or errors. A
 * call with a login takes the key pair and token from it, signs a proof for the method and URL,
 * builds the headers and sends; other calls are handed a token and proof that are ready made.
 * Creating and deleting go through settleWrite(), which is given a way to send and a test for
 * whether the write has arrived. Failures are reported in different ways: some calls fail their
 * future, others answer a word or an empty text, so callers must know which kind they use.
 */
#include "models/common/rest_api.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/pod_layout.h"
#include "models/common/settled_write.h"
#include "models/common/version_notice.h"
#include "models/main/namespaces.h"

#include <solid_oidc/dpop.h>
#include <solid_oidc/http_util.h>
#include <solid_oidc/jwt.h>
#include <solid_oidc/solid_oidc.h>

#include <QUrl>

namespace models {

using detail::guarded;
using detail::readHeaders;
using detail::writeHeaders;

namespace detail {

// The token goes under the DPoP scheme, not Bearer, and the proof has its own header. The proof
// must have been made for the method and URL of this very request, or the server refuses it.
HttpHeaders readHeaders(const QString &token, const QString &proof) {
    return {{"Accept", "*/*"},
            {"Authorization", "DPoP " + token.toUtf8()},
            {"Connection", "keep-alive"},
            {"DPoP", proof.toUtf8()}};
}

HttpHeaders writeHeaders(const QString &token, const QString &proof, const QByteArray &contentType,
                         const QByteArray &body) {
    HttpHeaders headers = readHeaders(token, proof);
    headers.append({QByteArray("Content-Type"), contentType});
    // Counts bytes, not characters: a body of one "é" has length 2. The request must therefore
    // carry this same byte array.
    headers.append({QByteArray("Content-Length"), QByteArray::number(body.size())});
    return headers;
}

} // namespace detail

namespace {

// Sets no Accept header. isFile picks both the content type and the Link type, so a probe for a
// folder asks with the container type.
HttpHeaders probeHeaders(const QString &token, const QString &proof, bool isFile) {
    return {{"Content-Type", isFile ? "*/*" : "application/octet-stream"},
            {"Authorization", "DPoP " + token.toUtf8()},
            {"DPoP", proof.toUtf8()},
            {"Link", (isFile ? ns::ldpResourceLink() : ns::ldpBasicContainerLink()).toUtf8()}};
}

// Goes straight to sendRequest, so the calls that use it cannot be given another transport.
QFuture<HttpReply> send(const QByteArray &method, const QString &url, const HttpHeaders &headers,
                        const QByteArray &body = {},
                        Credentials credentials = Credentials::Attached) {
    return sendRequest(method, QUrl(url), headers, body, credentials);
}

// 200 answers the body; anything else fails with the message.
QString bodyOr(const HttpReply &reply, const char *failure) {
    if (reply.status != 200)
        throw ReadError(QLatin1String(failure), reply.status);
    return QString::fromUtf8(reply.body);
}

bool hasControlCharacter(const QString &text) {
    // Covers U+0000 to U+001F and U+007F to U+009F, such as a line break or a tab; a space passes.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

// Throws at once and not through a future, so the request functions call it inside guarded(). The
// checks keep a request from being signed with an empty key or sent without a token.
RsaInfoAccessToken getRsaInfoAccessToken(const solid_oidc::AuthData &authData) {
    const solid_oidc::RsaKeyPair &pair = authData.rsaInfo.rsa;
    if (pair.privateKeyPem.isEmpty() || authData.rsaInfo.pubKeyJwk.isEmpty() ||
        authData.accessToken.isEmpty())
        throw PodError(QStringLiteral("The login record has no key pair or access token."));
    return {pair, authData.rsaInfo.pubKeyJwk, authData.accessToken};
}

QString webIdFromAccessToken(const QString &accessToken) {
    // A token that cannot be decoded and one without the claim both give "", which then fails the
    // test of the ending below.
    const std::optional<QJsonObject> claims = solid_oidc::decodeJwtClaims(accessToken);
    const QString webId = claims ? claims->value(QLatin1String("webid")).toString() : QString();
    // Pod addresses are made by replacing the ending: without it every
    // request would go to the profile document itself.
    const QUrl url(webId);
    // Plain http gets past this test and is left to the stricter one that follows.
    if (!webId.endsWith(QLatin1String(layout::webIdEnding)) || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        throw PodError(QStringLiteral("The access token names no WebID."));
    // Every pod request sends the login's token and proof there.
    if (!solid_oidc::isSecureOrLoopback(url))
        throw PodError(QStringLiteral("The WebID %1 must start with https://.").arg(webId));
    return webId;
}

// A proof covers one method and one URL, and servers may refuse one they have seen before. Make a
// new one for each request, also when the same request is sent again.
QString makeProof(const RsaInfoAccessToken &credentials, const QString &url,
                  const QByteArray &method) {
    return solid_oidc::genDpopToken(url, credentials.keyPair, credentials.pubKeyJwk,
                                    QString::fromLatin1(method));
}

// The empty "<>" is a relative address that stands for the document itself, so the text needs no
// URL filled in.
QString dirBody() {
    return QStringLiteral("<> <%1title> \"Basic container\" .").arg(QLatin1String(ns::dcterms));
}

bool isSafePodName(const QString &name) {
    // Both forms are tested because a server decodes the path: "a%2Fb" has no "/" as written but
    // becomes "a/b". The test for ".." looks anywhere in the name, so "a..b" is refused as well.
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    for (const QString &form : {name, decoded}) {
        // "?" and "#" would end the path and "\\" is a separator to some
        // servers: each could point the request at another resource.
        if (form.isEmpty() || form.contains(QLatin1Char('/')) || form.contains(QLatin1Char('\\')) ||
            form.contains(QLatin1Char('?')) || form.contains(QLatin1Char('#')) ||
            form.contains(QLatin1String("..")) || hasControlCharacter(form))
            return false;
    }
    return true;
}

// Does not fail: another status, an exception and a cancelled request all answer "". A caller
// cannot tell an empty file from one that is missing or refused.
QFuture<QString> fetchPrvData(const QString &url, const QString &token, const QString &proof) {
    return guarded<QString>([&] {
               return send("GET", url, readHeaders(token, proof)).then([](const HttpReply &reply) {
                   return reply.status == 200 ? QString::fromUtf8(reply.body) : QString();
               });
           })
        // A request ended by the app's shutdown answers "" too.
        .onCanceled([] { return QString(); })
        .onFailed([] { return QString(); });
}

QFuture<VersionedBytes> fetchVersionedBytes(const solid_oidc::AuthData &authData,
                                            const QString &url, const HttpTransport &transport) {
    // A status other than 200 is an answer here and not a failure, so callers can treat 404 in
    // their own way. The future fails when the login is incomplete or the request itself fails.
    return guarded<VersionedBytes>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, "GET");
        return transport("GET", QUrl(url), readHeaders(credentials.accessToken, proof), {},
                         Credentials::Attached)
            .then([url](const HttpReply &reply) {
                // An answer other than 200 is not noted as a read, and its body is dropped below
                // so that an error page is not taken for the file's content.
                if (reply.status == 200)
                    VersionNotice::instance().noteRead(url, reply.etag);
                return VersionedBytes{reply.status,
                                      reply.status == 200 ? reply.body : QByteArray(), reply.etag,
                                      reply.link};
            });
    });
}

QFuture<VersionedText> fetchVersioned(const solid_oidc::AuthData &authData, const QString &url,
                                      const HttpTransport &transport) {
    // The text is "" for a status other than 200 and also for an empty file, so callers must look
    // at the status first.
    return fetchVersionedBytes(authData, url, transport).then([](const VersionedBytes &read) {
        return VersionedText{read.status, QString::fromUtf8(read.body), read.etag, read.link};
    });
}

namespace {

// A write with its own fresh proof and the condition given ("" for none).
QFuture<HttpReply> sendOn(const solid_oidc::AuthData &authData, const QByteArray &method,
                          const QString &url, const QByteArray &contentType, const QString &body,
                          const HttpHeaders &condition, const HttpTransport &transport) {
    // An incomplete login fails the returned future instead of throwing at the caller.
    return guarded<HttpReply>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, method);
        // Converted once, so that the length in the headers and the bytes sent agree.
        const QByteArray bytes = body.toUtf8();
        HttpHeaders headers = writeHeaders(credentials.accessToken, proof, contentType, bytes);
        headers.append(condition);
        return transport(method, QUrl(url), headers, bytes, Credentials::Attached);
    });
}

} // namespace

QFuture<HttpReply> sendIfMatch(const solid_oidc::AuthData &authData, const QByteArray &method,
                               const QString &url, const QByteArray &contentType,
                               const QString &body, const QByteArray &etag,
                               const HttpTransport &transport) {
    // Without an ETag there is nothing to compare with: the write goes out with no condition,
    // would replace whatever is there, and is noted as such. An If-Match header with an empty
    // value is not sent.
    if (etag.isEmpty())
        VersionNotice::instance().noteUnconditionalWrite(url);
    return sendOn(authData, method, url, contentType, body,
                  etag.isEmpty() ? HttpHeaders() : HttpHeaders{{"If-Match", etag}}, transport);
}

QFuture<HttpReply> sendIfAbsent(const solid_oidc::AuthData &authData, const QByteArray &method,
                                const QString &url, const QByteArray &contentType,
                                const QString &body, const HttpTransport &transport) {
    // The "*" matches any stored version, so the server is to answer 412 when something already
    // exists at the address.
    return sendOn(authData, method, url, contentType, body, {{"If-None-Match", "*"}}, transport);
}

// A missing container is a failure too: 404 gives a ReadError with that status, not an empty list.
QFuture<ContainerList> getContainerList(const solid_oidc::AuthData &authData,
                                        const QString &containerUrl) {
    return guarded<ContainerList>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, containerUrl, "GET");
        return send("GET", containerUrl, readHeaders(credentials.accessToken, proof))
            .then([containerUrl](const HttpReply &reply) {
                if (reply.status != 200)
                    throw ReadError(QLatin1String(message::loadFailed), reply.status);
                return detail::parseListing(reply.body, containerUrl);
            });
    });
}

// Only 404 counts as absent. A refusal such as 401 or 403 is kept apart, since a caller that took
// it for absence might create a file that is already there.
QString probeWord(const HttpReply &reply) {
    if (reply.status == 200 || reply.status == 204)
        return QLatin1String(word::exist);
    if (reply.status == 404)
        return QLatin1String(word::notExist);
    return QLatin1String(word::otherError);
}

QFuture<QString> checkResourceExistsNew(const QString &url, const QString &token,
                                        const QString &proof, bool isFile) {
    return probeResource(url, token, proof, isFile).then(probeWord);
}

// The probe is a GET, so the proof passed in must be made for "GET" and this URL. Callers that
// need more than the three words of probeWord() get the whole reply here.
QFuture<HttpReply> probeResource(const QString &url, const QString &token, const QString &proof,
                                 bool isFile) {
    return guarded<HttpReply>([&] { return send("GET", url, probeHeaders(token, proof, isFile)); });
}

// Asks without the login, so a resource that needs one is answered with an error status and
// reported as the "other error" word, not as existing.
QFuture<QString> checkResourceExists(const QString &url) {
    const HttpHeaders headers{{"Content-Type", "application/octet-stream"},
                              {"Link", ns::ldpBasicContainerLink().toUtf8()}};
    return guarded<QString>(
        [&] { return send("GET", url, headers, {}, Credentials::None).then(probeWord); });
}

// Checks its input, builds the address, and has settleWrite() send a PUT that is valid only while
// nothing is there. If a file turns out to hold just the beginning of this body, a second PUT
// bound to that version completes it. Anything else that was not done fails with the create
// message, also when another file already has the name, which is then left as it was.
QFuture<QString> createItem(bool isFile, const QString &name, const QString &body,
                            const QString &webId, const solid_oidc::AuthData &authData,
                            const QString &parentPath, bool aclFlag,
                            const std::optional<QString> &fileType,
                            const HttpTransport &transport) {
    return guarded<QString>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        // The type is required even when aclFlag is set and "text/turtle" will be used in its
        // place.
        if (isFile && !fileType) {
            qCWarning(lcModels) << "a file is created without its content type:" << name;
            throw PodError(QLatin1String(message::createFailed));
        }
        if (!isSafePodName(name))
            throw PodError(QStringLiteral("The resource name is not valid."));
        const QByteArray bytes = body.toUtf8();
        // At its own address, the folder's followed by the name (a folder's
        // ending in "/"), so that a create sent late can only meet 412 there,
        // never make a copy under a name the server chose.
        QString path = parentPath;
        // Parent "solid-health" and folder "x" give "solid-health/x/", and a file "a.ttl" gives
        // "solid-health/a.ttl". An empty parent puts the item directly under the pod root, with no
        // "/" in front.
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += name + (isFile ? QString() : QStringLiteral("/"));
        const QByteArray type = !isFile   ? QByteArray("application/octet-stream")
                                : aclFlag ? QByteArray("text/turtle")
                                          : fileType->toUtf8();
        PodWrite write;
        write.method = "PUT";
        write.url = layout::podUrl(webId, path);
        // A file counts as arrived when it holds these exact bytes, a folder as soon as it is
        // there, since it has no body to compare.
        write.held = isFile ? holdsBytes(bytes) : isPresent();
        write.precondition = Precondition::IfNoneMatch;
        if (isFile)
            write.whole = bytes;
        // May be called after this function has returned, so it owns copies of all it uses. The
        // proof is made inside it, which gives a repeated send a new one.
        write.send = [credentials, url = write.url, bytes, type, isFile, transport] {
            const QString proof = makeProof(credentials, url, "PUT");
            HttpHeaders headers = writeHeaders(credentials.accessToken, proof, type, bytes);
            headers.append({QByteArray("If-None-Match"), QByteArray("*")});
            QFuture<HttpReply> sent =
                transport("PUT", QUrl(url), headers, bytes, Credentials::Attached);
            if (isFile)
                return sent;
            // The server answers a PUT of a folder that is there with 409:
            // for this create that is its precondition failing.
            return sent.then([](HttpReply reply) {
                // Changed for folders alone. For a file a 409 reaches settleWrite() as the server
                // sent it.
                if (reply.status == 409)
                    reply.status = 412;
                return reply;
            });
        };
        // Shared by both attempts, so the first write and the completing one report in the same
        // way.
        const auto madeOrRefused = [](const WriteOutcome &outcome) {
            if (!outcome.done)
                throw PodError(QLatin1String(message::createFailed));
            return QString::fromLatin1(word::ok);
        };
        return settleWrite(authData, write, transport)
            .then([=](const WriteOutcome &outcome) {
                // With a body of 100 bytes, a found file holding its first 40 is completed; one of
                // 100 bytes or more, or with a differing byte, is left alone. A found file of 0
                // bytes also counts as a beginning. An ETag is required, because without it the
                // second write could not be tied to what was found.
                const HttpReply &found = outcome.found.reply;
                // What reached the server of a file cut short on its way, this
                // create's first bytes: made whole on its version.
                if (outcome.done || !isFile || !outcome.found.present() || found.etag.isEmpty() ||
                    found.body.size() >= bytes.size() || !bytes.startsWith(found.body))
                    return QtFuture::makeReadyFuture(madeOrRefused(outcome));
                qCInfo(lcModels) << "a cut copy of" << name << "is made whole";
                // The copy keeps the address, the whole body and the test for arrival. Only the
                // condition and the ways to send change: If-Match on the version found means that
                // a file changed by someone else in between is not overwritten.
                PodWrite mend = write;
                mend.precondition = Precondition::IfMatch;
                mend.version = found.etag;
                mend.send = [authData, url = write.url, body, type, transport, etag = found.etag] {
                    return sendIfMatch(authData, "PUT", url, type, body, etag, transport);
                };
                // The empty ETag makes sendIfMatch() leave out the condition and note an
                // unconditional write.
                mend.sendUnversioned = [authData, url = write.url, body, type, transport] {
                    return sendIfMatch(authData, "PUT", url, type, body, {}, transport);
                };
                // This result is final: a second cut copy is not completed again but reported as a
                // failed create.
                return settleWrite(authData, mend, transport).then(madeOrRefused);
            })
            .unwrap();
    });
}

// Takes the proof before the token, the reverse of fetchPrvData(), and both are strings, so a swap
// would compile. The PUT has no condition and replaces what is stored. A bad status answers the
// error word, while a request that cannot be sent fails the future.
QFuture<QString> updatePodFile(const QString &url, const QString &proof, const QString &token,
                               const QString &body) {
    return guarded<QString>([&] {
        const QByteArray bytes = body.toUtf8();
        return send("PUT", url, writeHeaders(token, proof, "text/turtle", bytes), bytes)
            .then([](const HttpReply &reply) {
                return QString::fromLatin1(isSuccessStatus(reply.status) ? word::ok : word::error);
            });
    });
}

QFuture<QString> deleteItem(const solid_oidc::AuthData &authData, const QString &url,
                            const HttpTransport &transport) {
    return guarded<QString>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        // No body and no ETag are given; the write counts as arrived once the resource is absent.
        // As in createItem(), the proof is made anew on each send.
        PodWrite write{"DELETE", url,
                       [credentials, url, transport] {
                           const QString proof = makeProof(credentials, url, "DELETE");
                           HttpHeaders headers = readHeaders(credentials.accessToken, proof);
                           headers.append({QByteArray("Content-Type"), "text/turtle"});
                           headers.append({QByteArray("Link"), ns::ldpResourceLink().toUtf8()});
                           return transport("DELETE", QUrl(url), headers, {},
                                            Credentials::Attached);
                       },
                       isAbsent()};
        return settleWrite(authData, write, transport).then([url](const WriteOutcome &outcome) {
            // Not there (404): what a DELETE is for is done, whichever took it.
            if (outcome.status == 404)
                qCInfo(lcModels).noquote()
                    << "the resource to delete was gone already:" << solid_oidc::logUrl(QUrl(url));
            else if (!outcome.done)
                throw PodError(QLatin1String(message::deleteFailed));
            return QString::fromLatin1(word::ok);
        });
    });
}

// The proof must be made for "PATCH". Unlike updatePodFile(), a status outside the success range
// fails the future, so the word is returned on success alone.
QFuture<QString> updateProfile(const QString &url, const QString &token, const QString &proof,
                               const QString &query) {
    return guarded<QString>([&] {
        const QByteArray bytes = query.toUtf8();
        return send("PATCH", url, writeHeaders(token, proof, "application/sparql-update", bytes),
                    bytes)
            .then([](const HttpReply &reply) {
                if (!isSuccessStatus(reply.status))
                    throw PodError(QLatin1String(message::writeFailed));
                return QString::fromLatin1(word::ok);
            });
    });
}

// The answer is either the file's text or one of two words, in the same string. Callers must
// compare it with the words before they parse it; 404 and 401 both give the error word.
QFuture<QString> fetchSharedData(const QString &url, const QString &token, const QString &proof) {
    return guarded<QString>([&] {
        return send("GET", url, readHeaders(token, proof)).then([](const HttpReply &reply) {
            if (reply.status == 200)
                return QString::fromUtf8(reply.body);
            return QString::fromLatin1(reply.status == 403 ? word::permissionDenied : word::error);
        });
    });
}

QFuture<QString> fetchPermissionLog(const solid_oidc::AuthData &authData, const QString &url) {
    return guarded<QString>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, "GET");
        // A missing log is a failure here: 404 gives a ReadError with that status.
        return send("GET", url, readHeaders(credentials.accessToken, proof))
            .then([](const HttpReply &reply) { return bodyOr(reply, message::loadFailed); });
    });
}

QFuture<SurveyTexts> fetchSurveyData(const QString &privateUrl, const QString &publicUrl,
                                     const QString &token, const QString &proof) {
    // The two reads run one after the other. The private one answers "" when it fails, so the
    // public one is still made, and a failure of the result comes from the public read. The token
    // and proof go to the private address alone.
    return fetchPrvData(privateUrl, token, proof)
        .then([publicUrl](const QString &privateText) {
            return solid_oidc::fetchProfileData(QUrl(publicUrl))
                .then([privateText](const QString &publicText) {
                    return SurveyTexts{privateText, publicText};
                });
        })
        .unwrap();
}

} // namespace models
