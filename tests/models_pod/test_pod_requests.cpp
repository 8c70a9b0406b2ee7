// The request layer, the structure check and the activity log against the
// real Solid server, plus the faults only a canned peer can show.
#include "capture_server.h"
#include "login.h"
#include "solid_server.h"
#include "wait.h"

#include <models/common/activity_log.h>
#include <models/common/http_client.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/common/structure_check.h>
#include <models/main/namespaces.h>

#include <plovar/settings.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>

using namespace models;
using namespace plovar::test;

// Runs the pod's reading, writing, probing, listing and logging calls against two accounts on one
// shared Solid server, and against a local CaptureServer where the exact bytes sent or an odd
// answer matter. Qt Test calls the slots in the order they are declared, and that order counts:
// the first test needs a pod without the app's folders, the second creates them, and many later
// tests use those files. The two logins are shared by the tests, the other account's serving to
// provoke refusals on the owner's pod. Results come back as futures: valueOf() takes the value,
// failureOf() the message of the expected failure.
class TestPodRequests : public QObject {
    Q_OBJECT

private:
    // Both accounts live on the same server, so the second one's token is valid there and still
    // gives no right to the owner's files. That makes a refusal different from a broken login,
    // which the tests on reading tell apart.
    Account owner;
    Account other;
    solid_oidc::AuthData ownerAuth;
    solid_oidc::AuthData otherAuth;

    QString ownerUrl(const QString &path) const { return layout::podUrl(owner.webId, path); }
    // A DPoP proof is signed for one address and one method, so the url and method passed here
    // must be those of the request it goes with. It is made anew for each call and not kept,
    // because a server may turn down a proof it has seen before.
    QString proofFor(const solid_oidc::AuthData &auth, const QString &url,
                     const QByteArray &method) const {
        return makeProof(getRsaInfoAccessToken(auth), url, method);
    }

    // The owner's file as an anonymous or owner GET reads it, for checks.
    QString read(const QString &url) {
        // The url goes in twice, once as the address and once into the proof. A failed read comes
        // back as an empty string and not as an exception, so an empty result here can mean a
        // missing or refused file as well as an empty one.
        return valueOf(fetchPrvData(url, ownerAuth.accessToken, proofFor(ownerAuth, url, "GET")));
    }

    // updatePodFile() takes the proof before the token, while fetchPrvData() and updateProfile()
    // take the token first. Both are strings, so a swapped pair would compile and show up only as
    // a refused request.
    QString put(const QString &url, const QString &body) {
        return valueOf(
            updatePodFile(url, proofFor(ownerAuth, url, "PUT"), ownerAuth.accessToken, body));
    }

private slots:
    // Qt Test runs this slot before the tests, and a failed check here skips them, so the tests
    // may rely on two usable logins.
    void initTestCase() {
        SolidServer &server = SolidServer::shared();
        owner = server.createAccount("owner");
        other = server.createAccount("other");
        QVERIFY(!owner.webId.isEmpty() && !other.webId.isEmpty());
        ownerAuth = login(server, owner);
        otherAuth = login(server, other);
        QVERIFY(!ownerAuth.accessToken.isEmpty() && !otherAuth.accessToken.isEmpty());
    }

    void freshPodMissesEveryFolderAndFile() {
        const StructureCheck check = valueOf(initialStructureTest(ownerAuth));
        QVERIFY(!check.allExist);
        QStringList folderUrls;
        // The expected lists follow the order of the layout and QCOMPARE compares lists element by
        // element, so the check must report what is missing in that same order. Addresses and
        // names are parallel lists: entry i of one belongs to entry i of the other.
        for (const QString &folder : layout::folders())
            folderUrls.append(ownerUrl(folder));
        QStringList fileUrls;
        QStringList fileNames;
        for (const layout::LayoutFile &file : layout::files()) {
            fileUrls.append(ownerUrl(file.path()));
            fileNames.append(file.name);
        }
        QCOMPARE(check.missing.folders, folderUrls);
        QCOMPARE(check.missing.folderNames, layout::folders());
        QCOMPARE(check.missing.files, fileUrls);
        QCOMPARE(check.missing.fileNames, fileNames);
        // The fixed numbers pin the size of the layout itself, since the comparisons above would
        // still hold if an entry were dropped from it. Adding a folder or file means changing 9 or
        // 21 here, and also their sum of 30 and both counts in the structure check test further
        // down.
        QCOMPARE(check.missing.folders.size(), 9);
        QCOMPARE(check.missing.files.size(), 21);
    }

    void creatingTheLayoutCompletesTheStructure() {
        // Splits the path into the parent, which keeps its trailing slash, and the name. For
        // "solid-health/shared" the last slash is at 12, giving "solid-health/" and "shared". A
        // path without a slash gives -1: mid(0) is then the whole name, and the parent is empty,
        // meaning the root of the pod.
        for (const QString &folder : layout::folders()) {
            const qsizetype slash = folder.lastIndexOf('/');
            const QString name = folder.mid(slash + 1);
            const QString parent = slash < 0 ? QString() : folder.left(slash + 1);
            QCOMPARE(valueOf(createItem(false, name, QString(), owner.webId, ownerAuth, parent)),
                     QStringLiteral("ok"));
        }
        for (const layout::LayoutFile &file : layout::files()) {
            // An acl takes the place of the rules inherited from the folders above, so it has to
            // name the owner with Control, Read and Write, or the owner would be shut out too. The
            // address <./...> is relative and resolves against the acl's own address, so it points
            // to a neighbour in the same folder.
            const QString body =
                file.isAcl()
                    ? QStringLiteral("@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
                                     "<#owner> a acl:Authorization; acl:accessTo <./%1>; "
                                     "acl:agent <%2>; acl:mode acl:Control, acl:Read, acl:Write.")
                          .arg(file.guardedName(), owner.webId)
                    : QStringLiteral("<#me> <%1title> \"%2\".").arg(ns::dcterms, file.name);
            // An acl is created with the bare folder path and the flag set, another file with a
            // slash after the folder and the flag off. createItem() has to reach the right address
            // from both forms.
            const QString answer =
                file.isAcl()
                    ? valueOf(createItem(true, file.name, body, owner.webId, ownerAuth, file.folder,
                                         true, QStringLiteral("text/turtle")))
                    : valueOf(createItem(true, file.name, body, owner.webId, ownerAuth,
                                         file.folder + '/', false, QStringLiteral("text/turtle")));
            QCOMPARE(answer, QStringLiteral("ok"));
        }
        const StructureCheck check = valueOf(initialStructureTest(ownerAuth));
        QVERIFY(check.allExist);
        QVERIFY(check.unanswered.isEmpty());
        QVERIFY(check.missing.folders.isEmpty() && check.missing.files.isEmpty());
        QVERIFY(check.missing.folderNames.isEmpty() && check.missing.fileNames.isEmpty());
        // The files were made at their own addresses, under their names.
        QVERIFY(read(ownerUrl("solid-health/sharing/public-key.ttl")).contains("public-key.ttl"));
    }

    void oneMissingAclIsReported() {
        // Takes one file away from the complete layout, so the check must name exactly that one
        // and leave the folder list empty.
        const QString acl = ownerUrl("solid-health/shared/.acl");
        QCOMPARE(valueOf(deleteItem(ownerAuth, acl)), QStringLiteral("ok"));
        const StructureCheck check = valueOf(initialStructureTest(ownerAuth));
        QVERIFY(!check.allExist);
        QCOMPARE(check.missing.files, QStringList{acl});
        QCOMPARE(check.missing.fileNames, QStringList{".acl"});
        QVERIFY(check.missing.folders.isEmpty());
        // Puts the acl back at its address, so the tests that follow find the layout's full set of
        // files again.
        QCOMPARE(valueOf(createItem(true, ".acl", "", owner.webId, ownerAuth, "solid-health/shared",
                                    true, QStringLiteral("text/turtle"))),
                 QStringLiteral("ok"));
    }

    void anotherAccountsProbesCountAsPresent() {
        // The other account's token on the owner's pod: the probe is refused.
        const QString url = ownerUrl("solid-health/logs/activity-log.ttl");
        // The last argument chooses the headers of a probe, as probesSendTheirOwnHeaders() shows:
        // true for a file, false for a folder. This file is probed with false, and the answer
        // still follows from the server's refusal.
        QCOMPARE(valueOf(checkResourceExistsNew(url, otherAuth.accessToken,
                                                proofFor(otherAuth, url, "GET"), false)),
                 QStringLiteral("other-error"));
        QCOMPARE(valueOf(checkResourceExistsNew(url, ownerAuth.accessToken,
                                                proofFor(ownerAuth, url, "GET"), true)),
                 QStringLiteral("exist"));
        // The owner may see what is there, so a missing file gives a clear "not-exist". The
        // refused probe above gives "other-error" instead, since a refusal does not tell whether
        // the file exists.
        const QString missing = ownerUrl("solid-health/nothing.ttl");
        QCOMPARE(valueOf(checkResourceExistsNew(missing, ownerAuth.accessToken,
                                                proofFor(ownerAuth, missing, "GET"), false)),
                 QStringLiteral("not-exist"));
    }

    void unauthenticatedProbe() {
        QCOMPARE(valueOf(checkResourceExists(layout::podRoot(owner.webId))),
                 QStringLiteral("exist"));
        // Owner-only: refused anonymously, also when it is missing.
        QCOMPARE(valueOf(checkResourceExists(ownerUrl("solid-health/diary/"))),
                 QStringLiteral("other-error"));
        // The answer is the same as for the existing diary folder, so a caller without a login
        // cannot tell a closed folder from a missing one.
        QCOMPARE(valueOf(checkResourceExists(ownerUrl("solid-health/nothing/"))),
                 QStringLiteral("other-error"));
    }

    void readsAnswerTheirWords() {
        const QString file = ownerUrl("solid-health/medical/communicare.ttl");
        const QString missing = ownerUrl("solid-health/medical/none.ttl");
        // Nothing is expected to listen on port 1, so the connection itself fails and there is no
        // HTTP status at all. This stands for an unreachable server, as opposed to one that
        // answers with an error.
        const QString refused = QStringLiteral("http://localhost:1/x.ttl");
        // fetchPrvData hides every failure.
        QVERIFY(read(file).contains("communicare.ttl"));
        QCOMPARE(
            valueOf(fetchPrvData(file, otherAuth.accessToken, proofFor(otherAuth, file, "GET"))),
            QString());
        QCOMPARE(read(missing), QString());
        QCOMPARE(valueOf(fetchPrvData(refused, ownerAuth.accessToken,
                                      proofFor(ownerAuth, refused, "GET"))),
                 QString());
        // fetchSharedData tells a refusal from the rest.
        auto shared = [&](const solid_oidc::AuthData &auth, const QString &url) {
            return fetchSharedData(url, auth.accessToken, proofFor(auth, url, "GET"));
        };
        // The outcomes differ by cause: the text for the owner, "permission denied" for a valid
        // token without rights, and "error" for a missing file or an unusable token. Where no
        // answer arrives the future throws instead, so a caller must handle both words and
        // exceptions.
        QVERIFY(valueOf(shared(ownerAuth, file)).contains("communicare.ttl"));
        QCOMPARE(valueOf(shared(otherAuth, file)), QStringLiteral("permission denied"));
        QCOMPARE(valueOf(shared(ownerAuth, missing)), QStringLiteral("error"));
        QCOMPARE(
            valueOf(fetchSharedData(file, QStringLiteral("garbage"), QStringLiteral("garbage"))),
            QStringLiteral("error"));
        // waitForFinished() rethrows the exception stored in the future. The future is waited for
        // first, so the throw checked here comes from a request that has already ended.
        QFuture<QString> unsent = shared(ownerAuth, refused);
        QVERIFY(waitFor(unsent));
        QVERIFY_THROWS_EXCEPTION(TransportError, unsent.waitForFinished());
        // fetchPermissionLog raises.
        const QString log = ownerUrl(layout::permissionsLogPath());
        // Unlike the two reads above, this one reports a refusal and a missing file as an
        // exception with the same message, so the caller cannot tell the two apart.
        QVERIFY(valueOf(fetchPermissionLog(ownerAuth, log)).contains("permissions-log.ttl"));
        QCOMPARE(failureOf(fetchPermissionLog(otherAuth, log)),
                 QString::fromLatin1(message::loadFailed));
        QCOMPARE(failureOf(fetchPermissionLog(ownerAuth, missing)),
                 QString::fromLatin1(message::loadFailed));
    }

    void writesAnswerTheirWords() {
        const QString file = ownerUrl("solid-health/medical/observations.ttl");
        const QString fresh = ownerUrl("solid-health/medical/fresh.ttl");
        // PUT: every 2xx is "ok", 205 for a file replaced and 201 for a new one.
        QCOMPARE(put(file, QStringLiteral("<#me> <#v> \"1\".")), QStringLiteral("ok"));
        QCOMPARE(put(fresh, QStringLiteral("<#me> <#v> \"1\".")), QStringLiteral("ok"));
        QCOMPARE(valueOf(updatePodFile(file, proofFor(otherAuth, file, "PUT"),
                                       otherAuth.accessToken, "x")),
                 QStringLiteral("error"));
        // The refused PUT carried the body "x". Finding the owner's "1" still there shows that the
        // refusal left the file as it was.
        QVERIFY(read(file).contains("\"1\""));
        // PATCH: 205, and 201 for a file the update creates, are "ok".
        auto patch = [&](const solid_oidc::AuthData &auth, const QString &url,
                         const QString &query) {
            return updateProfile(url, auth.accessToken, proofFor(auth, url, "PATCH"), query);
        };
        // The update adds a triple to a file that already holds one, while the next one names a
        // file that does not exist yet, which the server then creates. Both count as success.
        QCOMPARE(valueOf(patch(ownerAuth, file, "INSERT DATA {<#me> <#w> \"2\"};")),
                 QStringLiteral("ok"));
        const QString created = ownerUrl("solid-health/medical/patched.ttl");
        QCOMPARE(valueOf(patch(ownerAuth, created, "INSERT DATA {<#me> <#w> \"3\"};")),
                 QStringLiteral("ok"));
        QVERIFY(read(created).contains("\"3\""));
        // A refused PATCH raises, whereas the refused PUT above answers the word "error". A caller
        // that moves from one call to the other has to change how it notices a failure. A query
        // that does not parse, as in the next check, fails with the same message.
        QCOMPARE(failureOf(patch(otherAuth, file, "INSERT DATA {<#me> <#w> \"4\"};")),
                 QString::fromLatin1(message::writeFailed));
        QCOMPARE(failureOf(patch(ownerAuth, file, "INSERT {{ nonsense")),
                 QString::fromLatin1(message::writeFailed));
        QVERIFY(!read(file).contains("\"4\""));
        // DELETE: gone is "ok", also for a file that was not there (404);
        // one the pod refuses fails.
        QCOMPARE(valueOf(deleteItem(ownerAuth, fresh)), QStringLiteral("ok"));
        QCOMPARE(valueOf(deleteItem(ownerAuth, fresh)), QStringLiteral("ok"));
        // The file made by the PATCH above serves as the target, because the owner has just
        // deleted the other new one. A delete of a missing file counts as "ok", so a refusal can
        // be shown only on a file that exists.
        QCOMPARE(failureOf(deleteItem(otherAuth, created)),
                 QString::fromLatin1(message::deleteFailed));
        QVERIFY(read(created).contains("\"3\""));
        // A folder made in another account's pod.
        QCOMPARE(failureOf(createItem(false, "intruder", QString(), owner.webId, otherAuth,
                                      "solid-health/")),
                 QString::fromLatin1(message::createFailed));
    }

    void nonAsciiBodiesArriveWhole() {
        const QString file = ownerUrl("solid-health/medical/observations.ttl");
        // Mixes characters of two, three and four bytes in UTF-8. As a QString the text is 21
        // units long, the pill counting as two, and in UTF-8 it is 29 bytes, so a length taken
        // from the wrong form shows.
        const QString text = QStringLiteral("Zoë Ngāti 💊 “quoted”");
        QCOMPARE(
            valueOf(updateProfile(file, ownerAuth.accessToken, proofFor(ownerAuth, file, "PATCH"),
                                  QStringLiteral("INSERT DATA {<#me> <#name> \"%1\"};").arg(text))),
            QStringLiteral("ok"));
        // The server writes characters outside the BMP as \U escapes.
        QVERIFY(read(file).contains(QStringLiteral("\"Zoë Ngāti \\U0001f48a “quoted”\"")));

        // The real server shows only what it stored. The canned peer records the request itself,
        // so the headers and bytes can be compared one by one. It answers by path, which is why
        // one entry serves both the PATCH and the PUT.
        CaptureServer peer;
        peer.answer("/f.ttl", {205, {}, {}});
        const QString url = QString::fromLatin1(peer.url("/f.ttl"));
        const QString query = QStringLiteral("INSERT DATA {<#me> <#name> \"%1\"};").arg(text);
        QCOMPARE(valueOf(updateProfile(url, "token", "proof", query)), QStringLiteral("ok"));
        QCOMPARE(valueOf(updatePodFile(url, "proof", "token", text)), QStringLiteral("ok"));
        QCOMPARE(peer.requests().size(), 2);
        const CapturedRequest &patchRequest = peer.requests().at(0);
        QCOMPARE(patchRequest.method, QByteArray("PATCH"));
        // The length must count UTF-8 bytes. Taken from the QString it would be 8 too small here,
        // and the server would cut off the end of the query. The check after this one makes sure
        // that the text does tell the two counts apart.
        QCOMPARE(patchRequest.header("Content-Length"), QByteArray::number(query.toUtf8().size()));
        QVERIFY(query.toUtf8().size() > query.size());
        QCOMPARE(patchRequest.body, query.toUtf8());
        QCOMPARE(patchRequest.header("Content-Type"),
                 QByteArray("application/sparql-update; charset=utf-8"));
        QCOMPARE(patchRequest.header("Authorization"), QByteArray("DPoP token"));
        QCOMPARE(patchRequest.header("DPoP"), QByteArray("proof"));
        QCOMPARE(patchRequest.header("Accept"), QByteArray("*/*"));
        QCOMPARE(patchRequest.header("Connection").toLower(), QByteArray("keep-alive"));
        QCOMPARE(peer.requests().at(1).header("Content-Type"),
                 QByteArray("text/turtle; charset=utf-8"));
        QCOMPARE(peer.requests().at(1).header("Content-Length"),
                 QByteArray::number(text.toUtf8().size()));
    }

    void podFileAnswersAreCappedBySetting() {
        // The setting is widened before the multiplication, because a product in 32-bit int would
        // overflow from 2048 MiB on. The limit is inclusive: a body of exactly cap bytes passes
        // and one byte more is refused.
        const qsizetype cap = qsizetype(plovar::settings::maxPodFileMiB) * 1024 * 1024;
        CaptureServer peer;
        peer.answer("/whole.ttl", {200, {}, QByteArray(cap, 'x')});
        peer.answer("/over.ttl", {200, {}, QByteArray(cap + 1, 'x')});
        const HttpHeaders none;
        QCOMPARE(valueOf(sendRequest("GET", QUrl(QString::fromLatin1(peer.url("/whole.ttl"))), none,
                                     {}, Credentials::Attached))
                     .body.size(),
                 cap);
        // failureAs() gives a value only if the failure is of the named type, so this also proves
        // that an oversized answer is reported as a TransportError and not as a bad status.
        const auto over = failureAs<TransportError>(
            sendRequest("GET", QUrl(QString::fromLatin1(peer.url("/over.ttl"))), none, {},
                        Credentials::Attached));
        QVERIFY(over);
        QCOMPARE(over->message(),
                 QStringLiteral("The answer of localhost is larger than %1 MiB and was refused.")
                     .arg(plovar::settings::maxPodFileMiB));
        // The reads that hide failures answer nothing for it.
        QCOMPARE(valueOf(fetchPrvData(QString::fromLatin1(peer.url("/over.ttl")), "t", "p")),
                 QString());
    }

    void probesSendTheirOwnHeaders() {
        CaptureServer peer;
        // 204 carries no body, so this also shows that a probe goes by the status and that a
        // success other than 200 counts as "exist".
        peer.answer("/c/", {204, {}, {}});
        const QString url = QString::fromLatin1(peer.url("/c/"));
        QCOMPARE(valueOf(checkResourceExistsNew(url, "token", "proof", true)),
                 QStringLiteral("exist"));
        QCOMPARE(valueOf(checkResourceExistsNew(url, "token", "proof", false)),
                 QStringLiteral("exist"));
        QCOMPARE(valueOf(checkResourceExists(url)), QStringLiteral("exist"));
        QCOMPARE(peer.requests().size(), 3);
        // The requests are stored in the order they were sent: the file probe, the folder probe,
        // then the one without a login. The checks below rely on that order.
        const CapturedRequest &file = peer.requests().at(0);
        QCOMPARE(file.header("Content-Type"), QByteArray("*/*"));
        QCOMPARE(file.header("Link"),
                 QByteArray("<http://www.w3.org/ns/ldp#Resource>; rel=\"type\""));
        QVERIFY(!file.hasHeader("Accept"));
        const CapturedRequest &folder = peer.requests().at(1);
        QCOMPARE(folder.header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(folder.header("Link"),
                 QByteArray("<http://www.w3.org/ns/ldp#BasicContainer>; rel=\"type\""));
        QCOMPARE(folder.header("DPoP"), QByteArray("proof"));
        // The probe without a login still describes its target as a container. It must not send
        // Authorization or DPoP, even as empty headers.
        const CapturedRequest &anonymous = peer.requests().at(2);
        QVERIFY(!anonymous.hasHeader("Authorization") && !anonymous.hasHeader("DPoP"));
        QCOMPARE(anonymous.header("Link"),
                 QByteArray("<http://www.w3.org/ns/ldp#BasicContainer>; rel=\"type\""));
    }

    // A request that carries the login follows no redirect, also not on its
    // own origin: the proof names the address asked. It fails saying so.
    void requestsWithTheLoginFollowNoRedirect_data() {
        QTest::addColumn<QByteArray>("path");
        // One target stays on the pod and the other leaves it, because a client that guards only
        // against a change of origin would pass the second row and fail the first.
        QTest::newRow("302 on the same origin") << QByteArray("/here");
        QTest::newRow("307 to another origin") << QByteArray("/away");
    }

    void requestsWithTheLoginFollowNoRedirect() {
        QFETCH(QByteArray, path);
        // A second server on its own port is another origin. Its record of requests shows whether
        // a login was carried there, which the error returned by the call could not prove.
        CaptureServer elsewhere;
        elsewhere.answer("/x", {200, {}, "stolen"});
        CaptureServer pod;
        pod.answer("/away", {307, {{"Location", elsewhere.url("/x")}}, {}});
        pod.answer("/here", {302, {{"Location", "/there"}}, {}});
        pod.answer("/there", {200, {}, "moved"});
        const QString url = QString::fromLatin1(pod.url(path));
        // The failure must be of the type RedirectRefused, and its message must name the host that
        // answered and mention the redirect. With another type failureAs() gives no value and the
        // result is false.
        const auto refused = [](auto future) {
            const std::optional<RedirectRefused> error = failureAs<RedirectRefused>(future);
            return error && error->message().contains(QLatin1String("redirect")) &&
                   error->message().startsWith(QLatin1String("localhost answered"));
        };
        QVERIFY(refused(fetchSharedData(url, "token", "proof")));
        QVERIFY(refused(checkResourceExistsNew(url, "token", "proof", false)));
        QVERIFY(refused(updateProfile(url, "token", "proof", "INSERT DATA {};")));
        QVERIFY(refused(updatePodFile(url, "proof", "token", "<#a> <#b> <#c>.")));
        QVERIFY(refused(fetchPermissionLog(ownerAuth, url)));
        QVERIFY(refused(deleteItem(ownerAuth, url)));
        QVERIFY(refused(fetchVersioned(ownerAuth, url)));
        QVERIFY(refused(sendIfMatch(ownerAuth, "PUT", url, "text/turtle", "<#a> <#b> <#c>.", {})));
        // fetchPrvData() hides this failure like its others, so it cannot go through the helper
        // above. The counts that follow cover it as well.
        QCOMPARE(valueOf(fetchPrvData(url, "token", "proof")), QString());
        // Must come before the probe without a login, which does follow the redirect and would add
        // a request. Up to here the pod may have seen nothing but the address first asked, so
        // "/there" must not appear.
        QCOMPARE(elsewhere.requests().size(), 0);
        for (const CapturedRequest &request : pod.requests())
            QCOMPARE(request.path, path);
        // A request without credentials carries nothing to protect and follows.
        QCOMPARE(valueOf(checkResourceExists(url)), QStringLiteral("exist"));
        // For "/here" the redirect stays on the pod, so its last request is "/there" and the other
        // server sees none. For "/away" the pod's last request is still "/away", and the other
        // server has received one.
        QCOMPARE(pod.requests().last().path, path == "/here" ? QByteArray("/there") : path);
        QVERIFY(!pod.requests().last().hasHeader("Authorization"));
        QCOMPARE(elsewhere.requests().size(), path == "/away" ? 1 : 0);
    }

    void listingAsTheServerWritesIt() {
        const QString updates = ownerUrl(layout::updatesFolderPath());
        // Fills the folder with three files, and a subfolder after them, so the listing has to
        // sort entries into files and folders.
        for (const char *name :
             {"a_20230101T000000.ttl", "b_20230202T101010.ttl", "updateTime.ttl"})
            QCOMPARE(
                valueOf(createItem(true, name, "<#me> <#v> \"1\".", owner.webId, ownerAuth,
                                   "solid-health/updates/", false, QStringLiteral("text/turtle"))),
                QStringLiteral("ok"));
        QCOMPARE(valueOf(createItem(false, "archive", QString(), owner.webId, ownerAuth,
                                    "solid-health/updates/")),
                 QStringLiteral("ok"));
        const ContainerList list = valueOf(getContainerList(ownerAuth, updates));
        QCOMPARE(list.folders, QStringList{"archive"});
        // The server does not promise an order for its entries, so the lists are sorted before
        // they are compared. Folder names are expected without their trailing slash.
        QStringList files = list.files;
        files.sort();
        QCOMPARE(files,
                 (QStringList{"a_20230101T000000.ttl", "b_20230202T101010.ttl", "updateTime.ttl"}));
        const ContainerList root = valueOf(getContainerList(ownerAuth, ownerUrl("solid-health/")));
        QStringList folders = root.folders;
        folders.sort();
        // These are eight of the nine folders of the layout; the ninth is "solid-health" itself,
        // whose content is listed here.
        QCOMPARE(folders, (QStringList{"diary", "encryption", "logs", "medical", "personal",
                                       "shared", "sharing", "updates"}));
        // A listing that cannot be read raises, so a caller does not mistake a refused or missing
        // folder for an empty one.
        QCOMPARE(failureOf(getContainerList(otherAuth, updates)),
                 QString::fromLatin1(message::loadFailed));
        QCOMPARE(failureOf(getContainerList(ownerAuth, ownerUrl("solid-health/nothing/"))),
                 QString::fromLatin1(message::loadFailed));
    }

    // The app this one replaces posted its folders with a charset in the
    // content type; the server lists such a folder with a blank node.
    void folderPostedWithACharsetListsItsFiles() {
        const QString parent = ownerUrl("solid-health/personal/");
        const QString folder = parent + "legacy/";
        // Built by hand because createItem() uses PUT and sends no charset for a folder. The POST
        // goes to the parent, so the proof names the parent's address, and the Slug asks the
        // server to call the new folder "legacy".
        const HttpHeaders headers{{"Authorization", "DPoP " + ownerAuth.accessToken.toUtf8()},
                                  {"DPoP", proofFor(ownerAuth, parent, "POST").toUtf8()},
                                  {"Content-Type", "application/octet-stream; charset=utf-8"},
                                  {"Link", ns::ldpBasicContainerLink().toUtf8()},
                                  {"Slug", "legacy"}};
        QCOMPARE(
            valueOf(sendRequest("POST", QUrl(parent), headers, {}, Credentials::Attached)).status,
            201);
        for (const char *name : {"h.ttl", "f_20230101T000000.ttl"})
            QCOMPARE(valueOf(createItem(true, name, "<#me> <#v> \"1\".", owner.webId, ownerAuth,
                                        "solid-health/personal/legacy/", false,
                                        QStringLiteral("text/turtle"))),
                     QStringLiteral("ok"));
        QCOMPARE(valueOf(createItem(false, "sub", QString(), owner.webId, ownerAuth,
                                    "solid-health/personal/legacy/")),
                 QStringLiteral("ok"));
        // Makes sure that the server did write the blank node into the listing. Without it the
        // checks below would pass without covering the case this test is for.
        QVERIFY(read(folder).contains("contentTypeParameter> _:"));

        const ContainerList list = valueOf(getContainerList(ownerAuth, folder));
        QCOMPARE(list.folders, QStringList{"sub"});
        QStringList files = list.files;
        files.sort();
        QCOMPARE(files, (QStringList{"f_20230101T000000.ttl", "h.ttl"}));
    }

    void badListingsAreRefusedOrFiltered() {
        CaptureServer pod;
        // Direct children of /c/ are to be kept: "ok.ttl", "sub/", and "full.ttl" although it is
        // written as a full address. The others are to be dropped: "../up.ttl" resolves to
        // /up.ttl, "%2E%2E" is the same step up in escaped form, "a/b.ttl" and "deep/er/" lie two
        // levels down, and one is on another host.
        pod.answer("/c/",
                   {200,
                    {{"Content-Type", "text/turtle"}},
                    "@prefix ldp: <http://www.w3.org/ns/ldp#>.\n"
                    "<> ldp:contains <ok.ttl>, <sub/>, <../up.ttl>, <a/b.ttl>, <%2E%2E/x.ttl>,\n"
                    "    <http://elsewhere.example/c/x.ttl>, <deep/er/>, <" +
                        pod.url("/c/full.ttl") + ">."});
        pod.answer("/text/", {200, {{"Content-Type", "text/plain"}}, "this is { not turtle"});
        // A 200 with an empty body must fail too. Read as a listing it would look like a folder
        // without files, and a caller could act on that.
        pod.answer("/empty/", {200, {{"Content-Type", "text/turtle"}}, ""});
        const ContainerList list =
            valueOf(getContainerList(ownerAuth, QString::fromLatin1(pod.url("/c/"))));
        QCOMPARE(list.folders, QStringList{"sub"});
        QCOMPARE(list.files, (QStringList{"ok.ttl", "full.ttl"}));
        QCOMPARE(failureOf(getContainerList(ownerAuth, QString::fromLatin1(pod.url("/text/")))),
                 QString::fromLatin1(message::loadFailed));
        QCOMPARE(failureOf(getContainerList(ownerAuth, QString::fromLatin1(pod.url("/empty/")))),
                 QString::fromLatin1(message::loadFailed));
    }

    // Each folder and file is made by PUT at its own address, only while
    // there is none there; a folder goes as an octet stream, a file with its
    // type and body. Nothing is POSTed, and one request each on a clear answer.
    void eachResourceIsMadeAtItsOwnAddress() {
        CaptureServer pod;
        pod.answerOthers({201, {}, {}});
        // The pod's root comes from the WebID by dropping "profile/card#me", which leaves "/p/"
        // here. With the parent "solid-health/" and the name "made" the folder's address becomes
        // "/p/solid-health/made/".
        const QString webId = QString::fromLatin1(pod.url("/p/profile/card#me"));
        QCOMPARE(valueOf(createItem(false, "made", QString(), webId, ownerAuth, "solid-health/")),
                 QStringLiteral("ok"));
        QCOMPARE(valueOf(createItem(true, "x.ttl", "<#a> <#b> <#c>.", webId, ownerAuth,
                                    "solid-health/made", false, QStringLiteral("text/turtle"))),
                 QStringLiteral("ok"));
        QCOMPARE(valueOf(createItem(true, ".acl", "<#a> <#b> <#c>.", webId, ownerAuth,
                                    "solid-health/made", true, QStringLiteral("text/turtle"))),
                 QStringLiteral("ok"));
        const QList<CapturedRequest> &sent = pod.requests();
        QCOMPARE(sent.size(), 3);
        const QList<QByteArray> paths{"/p/solid-health/made/", "/p/solid-health/made/x.ttl",
                                      "/p/solid-health/made/.acl"};
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent.at(i).method, QByteArray("PUT"));
            QCOMPARE(sent.at(i).path, paths.at(i));
            // With "If-None-Match: *" the server carries out the PUT only if nothing exists at the
            // address, so creating an item cannot overwrite data already there.
            QCOMPARE(sent.at(i).header("If-None-Match"), QByteArray("*"));
            QVERIFY(!sent.at(i).hasHeader("Slug"));
        }
        QCOMPARE(sent.at(0).header("Content-Type"), QByteArray("application/octet-stream"));
        QVERIFY(sent.at(0).body.isEmpty());
        QCOMPARE(sent.at(1).header("Content-Type"), QByteArray("text/turtle; charset=utf-8"));
        QCOMPARE(sent.at(1).body, QByteArray("<#a> <#b> <#c>."));
    }

    void badInputFailsBeforeAnyRequest() {
        CaptureServer pod;
        const QString webId = QString::fromLatin1(pod.url("/profile/card#me"));
        // A file needs a content type. Both this call and the next leave it out, one without and
        // one with the acl flag, and must fail before anything is sent.
        QCOMPARE(failureOf(createItem(true, "x.ttl", "", webId, ownerAuth, "solid-health/")),
                 QString::fromLatin1(message::createFailed));
        QCOMPARE(failureOf(createItem(true, "x.ttl", "", webId, ownerAuth, "solid-health", true)),
                 QString::fromLatin1(message::createFailed));
        // The content type is given here, so the name is the reason for the failure. Each name
        // would lead out of the folder or into another one, "%2e%2e" being ".." in escaped form.
        for (const char *name : {"../escape.ttl", "a/b.ttl", "..", "%2e%2e"})
            QVERIFY(!failureOf(createItem(true, name, "", webId, ownerAuth, "solid-health", true,
                                          QStringLiteral("text/turtle")))
                         .isEmpty());
        solid_oidc::AuthData empty;
        QVERIFY(!failureOf(createItem(false, "x", "", webId, empty, "solid-health/")).isEmpty());
        QVERIFY(!failureOf(deleteItem(empty, QString::fromLatin1(pod.url("/x")))).isEmpty());
        QVERIFY(!failureOf(getContainerList(empty, QString::fromLatin1(pod.url("/c/")))).isEmpty());
        // A token without its WebID claim stops the structure check.
        solid_oidc::AuthData noClaim = ownerAuth;
        noClaim.accessToken = QStringLiteral("eyJhbGciOiJFUzI1NiJ9.eyJzdWIiOiJ4In0.c2ln");
        QCOMPARE(failureOf(initialStructureTest(noClaim)),
                 QStringLiteral("The access token names no WebID."));
        // Checked last, so it covers the calls above that name this pod: failing is not enough,
        // they must fail before a request goes out.
        QCOMPARE(pod.requests().size(), 0);
    }

    void structureCheckProbesInOrderAndCountsRefusalsAsPresent_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("allExist");
        // Of these answers only 404 makes an entry missing. A refusal or a server error leaves
        // open whether it exists, so it counts as present and is not reported for creation.
        QTest::newRow("all missing") << 404 << false;
        QTest::newRow("all refused") << 403 << true;
        QTest::newRow("server error") << 500 << true;
    }

    void structureCheckProbesInOrderAndCountsRefusalsAsPresent() {
        QFETCH(int, status);
        CaptureServer pod;
        pod.answerOthers({status, {}, {}});
        const QString webId = QString::fromLatin1(pod.url("/jane/profile/card#me"));
        solid_oidc::AuthData auth = ownerAuth;
        // Builds a token of three parts joined by dots, with the middle one holding the WebID
        // claim as JSON in unpadded base64url, the form used in a JWT. The check takes the pod's
        // address from this claim, so its probes go to the canned peer under "/jane/". The owner's
        // key still signs the proofs.
        auth.accessToken = QString::fromLatin1(
            "eyJhbGciOiJFUzI1NiJ9." +
            QJsonDocument(QJsonObject{{"webid", webId}})
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
            ".c2ln");
        const StructureCheck check = valueOf(initialStructureTest(auth));
        QTEST(check.allExist, "allExist");
        QStringList paths;
        QSet<QByteArray> proofs;
        for (const CapturedRequest &request : pod.requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            paths.append(QString::fromLatin1(request.path));
            // A set drops duplicates, so 30 entries at the end mean that the probes of 9 folders
            // and 21 files each had a proof of their own.
            proofs.insert(request.header("DPoP"));
            QCOMPARE(request.header("Link"),
                     QByteArray("<http://www.w3.org/ns/ldp#BasicContainer>; rel=\"type\""));
        }
        // Folders come first, with a trailing slash, then the files, both in the order of the
        // layout. Comparing the whole list also shows that nothing is probed twice or left out.
        QStringList expected;
        for (const QString &folder : layout::folders())
            expected.append("/jane/" + folder + '/');
        for (const layout::LayoutFile &file : layout::files())
            expected.append("/jane/" + file.path());
        QCOMPARE(paths, expected);
        QCOMPARE(proofs.size(), 30);
        QCOMPARE(check.missing.files.size(), status == 404 ? 21 : 0);
        QCOMPARE(check.missing.folders.size(), status == 404 ? 9 : 0);
    }

    void surveyReadsBothFiles() {
        const QString privateUrl = layout::podUrl(owner.webId, layout::surveyPrivatePath);
        QCOMPARE(put(privateUrl, "<#me> <#answer> \"yes\"."), QStringLiteral("ok")); // 201
        const QString publicUrl = layout::podRoot(owner.webId); // readable by anyone
        // One proof is passed, made for the private address. The public text has to be readable by
        // anyone, for which the listing of the pod's root serves here.
        const SurveyTexts texts = valueOf(fetchSurveyData(
            privateUrl, publicUrl, ownerAuth.accessToken, proofFor(ownerAuth, privateUrl, "GET")));
        QVERIFY(texts.privateText.contains("\"yes\""));
        QVERIFY(texts.publicText.contains("ldp:contains"));
        // An unreadable private file reads as ""; a refused public read fails the call.
        const SurveyTexts refused = valueOf(fetchSurveyData(
            privateUrl, publicUrl, otherAuth.accessToken, proofFor(otherAuth, privateUrl, "GET")));
        QCOMPARE(refused.privateText, QString());
        // The private file is given as the public one too. The same login could read it as the
        // private text above, so it is the second read that fails, and that failure reaches the
        // caller.
        QVERIFY(!failureOf(fetchSurveyData(privateUrl, privateUrl, ownerAuth.accessToken,
                                           proofFor(ownerAuth, privateUrl, "GET")))
                     .isEmpty());
    }

    void activityLogEntriesLand() {
        const QString log = ownerUrl(layout::activityLogPath());
        // writeLogData() hands back a finished future at once and writes in the background, so a
        // caller is not held up by the log. The second entry starts while the first may still be
        // under way, and neither may get lost.
        QFuture<void> first =
            writeLogData(owner.webId, ownerAuth, "Medical", "Appointments", "goto-new-page");
        QFuture<void> second = writeLogData(owner.webId, ownerAuth, "Home", "Profile", "view-data");
        QVERIFY(first.isFinished() && second.isFinished());
        // A finished future says nothing about the write, so the file is read again until both
        // entries show up or 20 seconds have passed.
        QTRY_VERIFY_WITH_TIMEOUT(read(log).contains(";Medical;Appointments;goto-new-page>") &&
                                     read(log).contains(";Home;Profile;view-data>"),
                                 20000);
        // addActivityLogLine() is the form that can be waited for: its future ends with the result
        // of the write, so the line can be looked up directly afterwards. The line and its time
        // stamp come from one entry and belong together.
        const ActivityLogLine entry = buildActivityLogLine("LoginScreen", "loginButton", "login");
        QCOMPARE(valueOf(addActivityLogLine(owner.webId, ownerAuth, entry.line, entry.timeStamp)),
                 QStringLiteral("ok"));
        QVERIFY(read(log).contains(entry.line));
    }

    void refusedLogWritesReachNoCaller() {
        const QString log = ownerUrl(layout::activityLogPath());
        // The comparison at the end needs a log that nobody else is still writing to. The test
        // before this one waited until its own entries had landed.
        const QString before = read(log);
        QFuture<void> dropped =
            writeLogData(owner.webId, otherAuth, "Privacy", "Intruder", "view-data");
        QVERIFY(dropped.isFinished());
        // waitForFinished() would rethrow a stored exception, so returning normally shows that the
        // refused write is kept from the caller. The waitable form below reports the same refusal.
        dropped.waitForFinished(); // no exception
        const ActivityLogLine entry = buildActivityLogLine("Privacy", "Intruder", "edit-data");
        QCOMPARE(failureOf(addActivityLogLine(owner.webId, otherAuth, entry.line, entry.timeStamp)),
                 QString::fromLatin1(message::logWriteFailed));
        QVERIFY(!read(log).contains("Intruder"));
        QCOMPARE(read(log), before);
    }
};

// Creates a main() with a QCoreApplication, which gives the network code an event loop without
// needing a display. The class with Q_OBJECT is defined in this source file, so its moc output has
// to be included after it.
QTEST_GUILESS_MAIN(TestPodRequests)
#include "test_pod_requests.moc"
