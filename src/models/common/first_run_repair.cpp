/*
 * Repairs what an interrupted setup left in a pod, and tells whether stored files hold what was
 * sent. The journal supplies the addresses and sent texts; each file is read, and one that holds
 * only the beginning of its text is copied to a new address and then deleted. The files are
 * handled strictly one after the other through a shared run object, and the first failure ends the
 * run. Writes are judged by a read afterwards, not by their answers. A separate check, which only
 * reads, refuses key files that do not parse.
 */
#include "models/common/first_run_repair.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/first_run_journal.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/main/secure_key.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

#include <QDateTime>
#include <QUrl>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace models {

namespace {

// Blank text gives nothing although an empty document is valid Turtle: a file with no content must
// not pass as a readable one.
std::optional<rdf::Graph> parsedTurtle(const QString &text, const QString &base) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    rdf::Graph graph;
    rdf::ParseOptions options;
    options.skipBlankNodeStatements = true;
    try {
        // The parser gets views that do not own their bytes, so both arrays need names that
        // outlive the call.
        const QByteArray utf8 = text.toUtf8();
        const QByteArray baseUtf8 = base.toUtf8();
        graph.parseTurtle(std::string_view(utf8.constData(), size_t(utf8.size())),
                          std::string_view(baseUtf8.constData(), size_t(baseUtf8.size())), options);
    } catch (const rdf::Error &) {
        return std::nullopt;
    }
    return graph;
}

// The statements of a graph with every address resolved, comparable as text.
std::set<std::string> statements(const rdf::Graph &graph) {
    // A set makes the order and repetition of statements irrelevant.
    std::set<std::string> result;
    for (const rdf::Triple &triple : graph.triples()) {
        // Addresses are resolved so that a relative and a full spelling of the same one compare
        // equal; other objects keep their own text.
        const std::string object = triple.obj.isUriRef()
                                       ? graph.resolve(triple.obj.toUriRef()).toString()
                                       : triple.obj.toString();
        result.insert(graph.resolve(triple.sub).toString() + ' ' +
                      graph.resolve(triple.pre).toString() + ' ' + object);
    }
    return result;
}

// One request with its own fresh proof, whatever the answer. A PUT sends its
// bytes as they are, as plain text, and makes a file only while there is
// none (If-None-Match: *), unless it is sent on a version.
QFuture<HttpReply> sendOwn(const solid_oidc::AuthData &authData, const QByteArray &method,
                           const QString &url, const QByteArray &body = {},
                           const QByteArray &etag = {}) {
    return detail::guarded<HttpReply>([&] {
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        const QString proof = makeProof(credentials, url, method);
        HttpHeaders headers = method == "PUT" ? detail::writeHeaders(credentials.accessToken, proof,
                                                                     "text/plain", body)
                                              : detail::readHeaders(credentials.accessToken, proof);
        // With a version, the request applies only while the file is still the one that was read;
        // this serves DELETE as well as PUT. A GET here is sent without a condition.
        if (!etag.isEmpty())
            headers.append({QByteArray("If-Match"), etag});
        else if (method == "PUT")
            headers.append({QByteArray("If-None-Match"), QByteArray("*")});
        return sendRequest(method, QUrl(url), headers, body, Credentials::Attached);
    });
}

// The outcome of a write is what a read afterwards finds: its answer is not
// waited for as a verdict, and a write that got none is no failure yet.
QFuture<HttpReply> readAfter(QFuture<HttpReply> write, const solid_oidc::AuthData &authData,
                             const QString &url) {
    // The reply is dropped and a failure is turned into a log line, so the read runs in both
    // cases. A failure of the read itself still reaches the caller.
    return write.then([](const HttpReply &) {})
        .onFailed([url] { qCInfo(lcModels) << "no answer to a write of" << url; })
        .then([authData, url] { return sendOwn(authData, "GET", url); })
        .unwrap();
}

QString couldNotMove(const QString &url) {
    return QStringLiteral("Could not repair your pod: %1 is damaged and could not be moved aside. "
                          "Try again in a while.")
        .arg(url);
}

// The state of one run, kept alive by the continuations that capture it. `next` is the index of
// the first file not yet looked at, and one time stamp serves all the files of the run.
struct Moving {
    solid_oidc::AuthData authData;
    QList<FirstRunJournal::File> files;
    qsizetype next = 0;
    QString timeStamp;
    QStringList moved;
};

// Declared ahead because moveOne and moveNext call each other.
QFuture<QStringList> moveNext(std::shared_ptr<Moving> run);

QFuture<QStringList> moveOne(std::shared_ptr<Moving> run, const QString &url,
                             const HttpReply &broken) {
    const QString aside = asideUrl(url, run->timeStamp);
    qCWarning(lcModels) << "moving a damaged file of the setup aside:" << url;
    const solid_oidc::AuthData &authData = run->authData;
    // The copy comes first, so the damaged bytes exist at one address or the other at every
    // moment. The PUT carries no version and therefore never replaces a file already at the aside
    // address.
    return readAfter(sendOwn(authData, "PUT", aside, broken.body), authData, aside)
        .then([run, url, aside, broken](const HttpReply &copy) {
            // Only a byte-for-byte equal copy allows the delete; anything else stops here with the
            // original still in place.
            if (copy.status != 200 || copy.body != broken.body)
                throw PodError(couldNotMove(url));
            return readAfter(sendOwn(run->authData, "DELETE", url, {}, broken.etag), run->authData,
                             url);
        })
        .unwrap()
        .then([run, url, aside](const HttpReply &gone) {
            // Only a 404 shows that the address is free again. If someone changed the file after
            // it was read, the versioned delete is refused, the read finds the file, and the run
            // ends with an error.
            if (gone.status != 404)
                throw PodError(couldNotMove(url));
            run->moved.append(aside);
            return moveNext(run);
        })
        .unwrap();
}

QFuture<QStringList> moveNext(std::shared_ptr<Moving> run) {
    if (run->next == run->files.size())
        return QtFuture::makeReadyFuture(run->moved);
    // The index moves on before the request is sent, so each later call of moveNext takes the
    // following file.
    const FirstRunJournal::File file = run->files.at(run->next++);
    return sendOwn(run->authData, "GET", file.url)
        .then([run, file](const HttpReply &read) {
            // A file that is not there needs no repair; its address is already free.
            if (read.status == 404)
                return moveNext(run);
            // With any other status it is unknown what the file holds, so the run stops rather
            // than guess.
            if (read.status != 200)
                throw PodError(
                    QStringLiteral("Could not check your pod: the server refused or failed the "
                                   "read of %1. Try again in a while, or log in again.")
                        .arg(file.url));
            // Whole files and files with some other text stay where they are.
            if (!isBrokenCopy(read.body, file.text))
                return moveNext(run);
            return moveOne(run, file.url, read);
        })
        .unwrap();
}

} // namespace

// Equal text settles it at once. Otherwise both must parse and give the same statements, which
// accepts a server that stores the same Turtle in another layout. If either does not parse, the
// answer is no.
bool holdsSentText(const QString &stored, const QString &sent, const QString &url) {
    if (stored == sent)
        return true;
    const std::optional<rdf::Graph> storedGraph = parsedTurtle(stored, url);
    const std::optional<rdf::Graph> sentGraph = parsedTurtle(sent, url);
    return storedGraph && sentGraph && statements(*storedGraph) == statements(*sentGraph);
}

// True for a strict beginning of the sent bytes: of 100 bytes sent, the first 40 or none at all
// count as broken, the full 100 do not, nor do 40 different ones. Bytes are compared, not
// characters, because a cut can fall inside a UTF-8 character.
bool isBrokenCopy(const QByteArray &stored, const QString &sent) {
    const QByteArray bytes = sent.toUtf8();
    return stored.size() < bytes.size() && bytes.startsWith(stored);
}

// With the stamp S, "a.ttl?x=1#me" becomes "a.ttl.unreadable-S", in the same folder as the damaged
// file.
QString asideUrl(const QString &url, const QString &timeStamp) {
    // Never under a query or fragment: that would name the file itself.
    const QString plain = QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return plain + QLatin1String(".unreadable-") + timeStamp;
}

QFuture<QStringList> moveAsideBrokenFiles(const solid_oidc::AuthData &authData,
                                          const QString &webId) {
    const std::optional<FirstRunJournal> journal = readFirstRunJournal(webId);
    // Without recorded texts there is nothing to compare with, so no file is touched, even when
    // the journal exists but could not be read.
    if (!journal || journal->files.isEmpty())
        return QtFuture::makeReadyFuture(QStringList());
    auto run = std::make_shared<Moving>();
    run->authData = authData;
    run->files = journal->files;
    run->timeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmss"));
    return moveNext(run);
}

// The text promises that nothing was changed, so the check that throws it belongs before the
// setup's writes.
QString unreadableKeyFileMessage(const QString &fileName) {
    return QStringLiteral("The key file %1 in your pod cannot be read (it may have been cut off "
                          "while it was being written), so the setup cannot go on. Nothing was "
                          "changed in your pod.")
        .arg(fileName);
}

QFuture<void> requireReadableKeyFiles(const solid_oidc::AuthData &authData, const QString &webId,
                                      const QStringList &paths) {
    // Each check is chained to the one before, so the first bad file fails the future and the
    // later ones are not fetched. An empty list succeeds at once.
    QFuture<void> chain = QtFuture::makeReadyFuture();
    for (const QString &path : paths) {
        const QString url = layout::podUrl(webId, path);
        const QString name = path.section(QLatin1Char('/'), -1);
        chain = chain.then([authData, url] { return fetchVersioned(authData, url); })
                    .unwrap()
                    .then([url, name](const VersionedText &read) {
                        // A missing file fails here too, so the paths must name key files that are
                        // expected to exist.
                        if (read.status != 200)
                            throw KeyError(QLatin1String(message::fetchFileFailed));
                        if (!parsedTurtle(read.text, url)) {
                            qCWarning(lcModels) << "a key file is not Turtle:" << url;
                            throw KeyError(unreadableKeyFileMessage(name));
                        }
                    });
    }
    return chain;
}

} // namespace models
