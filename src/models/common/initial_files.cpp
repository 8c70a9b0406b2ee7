/*
 * Builds the text of each file the setup puts in the pod, as Turtle joined from strings, and picks
 * its content type. initialFileBody is the dispatcher: it compares the bare file name with the
 * known ones, takes the matching values through required, and hands them to a builder for a key, a
 * log, a data file or an access list. Access lists first pass through resourceRef, which decides
 * between a relative name and a full address. The code keeps no state and sends nothing; a missing
 * value surfaces as an exception before any text is returned.
 */
#include "models/common/initial_files.h"

#include "models/common/pod_layout.h"
#include "models/main/namespaces.h"
#include "models/main/ontology.h"
#include "rdf/turtle_access.h"

#include <QUrl>

#include <stdexcept>

namespace models {

using detail::iriRef;
using detail::prefixLine;
using detail::quoted;

namespace {

struct DataFile {
    const char *name;
    const char *title;
};
// This table decides more than titles: a name listed here gets an encrypted envelope as its body,
// and its ".acl" gets the owner-only list. A new data file needs its row here for both.
constexpr DataFile dataFiles[] = {
    {"communicare.ttl", "Communicare Data"},
    {"observations.ttl", "Observations"},
    {"blood-glucose.ttl", "Blood Glucose Measurements"},
    {"profile.ttl", "Personal Profile"},
    {"diary.ttl", "Haverly Diary"},
};

// Hands back the same reference it was given, so a call can sit inside an argument list; what goes
// into the exception text and should name the value, not contain it.
const QString &required(const QString &value, const char *what) {
    if (value.isEmpty())
        throw std::invalid_argument(std::string("missing ") + what);
    return value;
}

// Writes full addresses instead of prefixes, so the one statement stands without any prefix lines.
QString publicKeyBody(const QString &fileUrl, const char *title, const QString &predicate,
                      const QString &key) {
    return iriRef(fileUrl) + " " + iriRef(QLatin1String(ns::dcterms) + "title") + " " +
           quoted(QLatin1String(title)) + ";\n    " + iriRef(predicate) + " " + quoted(key) + ".";
}

QString logBody(const QString &logIdNs, const char *title) {
    return QStringList{
        prefixLine("", "#"),
        prefixLine("foaf", ns::foaf),
        prefixLine("terms", ns::dcterms),
        prefixLine("logid", logIdNs),
        prefixLine("data", ns::dataPredicates()),
        ":me",
        "    a foaf:PersonalProfileDocument;",
        "    terms:title " + quoted(QLatin1String(title)) + ".",
    }
        .join('\n');
}

// Owner with control, and anyone reading (or appending to) one resource.
QString publicAcl(const QString &resource, const QString &webId, const char *publicMode) {
    // Both authorizations must name the same resource, so the line is built once.
    const QString accessTo = "    acl:accessTo " + iriRef(resource) + ";";
    return QStringList{
        prefixLine("", "#"),
        prefixLine("acl", ns::acl),
        prefixLine("foaf", ns::foaf),
        prefixLine("c", ownerPrefix(webId)),
        QString(),
        ":owner",
        "    a acl:Authorization;",
        accessTo,
        "    acl:agent c:me;",
        "    acl:mode acl:Control, acl:Read, acl:Write.",
        QString(),
        ":public",
        "    a acl:Authorization;",
        accessTo,
        "    acl:agentClass foaf:Agent;",
        "    acl:mode " + QLatin1String(publicMode) + ".",
    }
        .join('\n');
}

// The shared folder: the owner, and anyone reading and writing the folder and
// by default everything in it (named by folderRef).
QString sharedFolderAcl(const QString &webId, const QString &folderRef) {
    // The prefix shrd stands for the folder itself, so "shrd:" with nothing after the colon is the
    // folder's own address.
    return QStringList{
        prefixLine("", "#"),
        prefixLine("acl", ns::acl),
        prefixLine("foaf", ns::foaf),
        prefixLine("shrd", folderRef),
        prefixLine("c", ownerPrefix(webId)),
        QString(),
        ":owner",
        "    a acl:Authorization;",
        "    acl:accessTo shrd:;",
        "    acl:agent c:me;",
        "    acl:mode acl:Control, acl:Read, acl:Write.",
        QString(),
        ":public",
        "    a acl:Authorization;",
        "    acl:accessTo shrd:;",
        "    acl:default shrd:;",
        "    acl:agentClass foaf:Agent;",
        "    acl:mode acl:Read, acl:Write.",
    }
        .join('\n');
}

// The owner alone.
QString ownerAcl(const QString &resource, const QString &webId) {
    // Access lists only grant, so leaving out a public authorization is what keeps everyone but
    // the owner out.
    return QStringList{
        prefixLine("", "#"),
        prefixLine("acl", ns::acl),
        prefixLine("p", ownerPrefix(webId)),
        QString(),
        ":ControlReadWrite",
        "    a acl:Authorization;",
        "    acl:accessTo " + iriRef(resource) + ";",
        "    acl:agent p:me;",
        "    acl:mode acl:Control, acl:Read, acl:Write.",
    }
        .join('\n');
}

// How an access list names its resource: by the relative name given, which
// resolves against the list's own address when the list lies beside its
// resource (aclUrl empty: taken to be so), else by the resource's address.
QString resourceRef(const QString &aclName, const QString &aclUrl, const QString &webId,
                    const QString &relative) {
    // Without an address there is nothing to resolve against.
    if (aclUrl.isEmpty())
        return relative;
    for (const layout::LayoutFile &file : layout::files()) {
        if (file.name != aclName)
            continue;
        const QString resource =
            layout::podUrl(webId, file.folder + QLatin1Char('/') + file.guardedName());
        // Example: "diary.ttl" against a list at ".../data/diary.ttl.acl" gives
        // ".../data/diary.ttl". If that is the resource, the short name stays; if the server keeps
        // its lists in another folder, the short name would point at a file there, so the full
        // address is used.
        return QUrl(aclUrl).resolved(QUrl(relative)) == QUrl(resource) ? relative : resource;
    }
    return relative;
}

} // namespace

// The empty result doubles as the test for "not a data file", which initialFileBody relies on
// twice, so no title in the table may be empty.
QString dataFileTitle(const QString &fileName) {
    for (const DataFile &file : dataFiles) {
        if (fileName == QLatin1String(file.name))
            return QLatin1String(file.title);
    }
    return QString();
}

QString ownerPrefix(const QString &webId) {
    // Guards the cut below: with another ending, two characters of something else would go, and
    // "c:me" or "p:me" would give control to a different agent.
    if (!webId.endsWith(QLatin1String("#me")))
        throw std::invalid_argument("a WebID ends with #me");
    return webId.chopped(2);
}

QString initialFileBody(const QString &fileName, const QString &fileUrl,
                        const InitialFileValues &values) {
    if (fileName == QLatin1String("public-key.ttl"))
        return publicKeyBody(required(fileUrl, "file URL"), "Public key",
                             ns::termsPredicates() + "pubKey",
                             required(values.publicKey, "public key"));
    if (fileName == QLatin1String("file-transfer-public-key.ttl"))
        return publicKeyBody(required(fileUrl, "file URL"), "File transfer public key",
                             ns::termsPredicates() + "fileTransPubKey",
                             required(values.fileTransferPublicKey, "file-transfer public key"));
    if (fileName == QLatin1String("enc-keys.ttl"))
        return required(values.encKeysBody, "key check file");
    if (fileName == QLatin1String("ind-keys.ttl"))
        return required(values.indKeysBody, "per-file key file");
    const QString title = dataFileTitle(fileName);
    if (!title.isEmpty()) {
        const EncryptedBody body = values.dataFiles.value(fileName);
        // Half a pair could never be decrypted, so either part missing stops the file from being
        // made. The full name is passed on unchecked.
        if (body.iv.isEmpty() || body.cipher.isEmpty())
            throw std::invalid_argument("missing encrypted initial body");
        return encryptedFileEnvelope(title, body.iv, body.cipher, values.fullName);
    }
    if (fileName == QLatin1String("permissions-log.ttl"))
        return logBody(ns::logIdPredicates(), "Permissions Log");
    if (fileName == QLatin1String("activity-log.ttl"))
        return logBody(ns::activityLogIdPredicates(), "User Activity Log");

    // "diary.ttl.acl" becomes "diary.ttl", and ".acl" becomes empty. The cut happens before the
    // ending is known, so resource means something only in the branches below that match an ".acl"
    // name; qMin keeps names under four characters from being cut past their start.
    const QString resource = fileName.chopped(qMin<qsizetype>(4, fileName.size()));
    // A lambda, so that the WebID is demanded only by a branch that needs it: an unknown name
    // still gets the empty text instead of an exception.
    const auto ref = [&](const QString &relative) {
        return resourceRef(fileName, fileUrl, required(values.webId, "WebID"), relative);
    };
    if (fileName == QLatin1String("public-key.ttl.acl") ||
        fileName == QLatin1String("file-transfer-public-key.ttl.acl"))
        return publicAcl(ref(resource), required(values.webId, "WebID"), "acl:Read");
    // Others may add entries to this log but are not granted reading it.
    if (fileName == QLatin1String("permissions-log.ttl.acl"))
        return publicAcl(ref(resource), required(values.webId, "WebID"), "acl:Append");
    // The folder's own list has no file name to point at, so it uses "./", which resolves to the
    // folder that holds the list.
    if (fileName == QLatin1String(".acl"))
        return sharedFolderAcl(required(values.webId, "WebID"), ref(QStringLiteral("./")));
    if (fileName.endsWith(QLatin1String(".acl")) &&
        (!dataFileTitle(resource).isEmpty() || resource == QLatin1String("activity-log.ttl")))
        return ownerAcl(ref(resource), required(values.webId, "WebID"));
    return QString();
}

QString publicReadAcl(const QString &resourceUrl, const QString &aclUrl, const QString &webId) {
    const QString name = QUrl(resourceUrl).fileName();
    // An address ending in "/" has no file name, and an empty reference would resolve to the list
    // itself, hence the first test. A name that does not resolve back to the resource falls to the
    // full address.
    const bool beside = !name.isEmpty() && QUrl(aclUrl).resolved(QUrl(name)) == QUrl(resourceUrl);
    return publicAcl(beside ? name : resourceUrl, required(webId, "WebID"), "acl:Read");
}

QString initialFileContentType(const QString &fileName) {
    // The last dot counts: "public-key.ttl.acl" gives "acl", and ".acl", with its dot at 0, does
    // too. The comparison is case-sensitive.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString extension = fileName.mid(dot + 1);
    if (extension == QLatin1String("acl") || extension == QLatin1String("ttl"))
        return QStringLiteral("text/turtle");
    if (extension == QLatin1String("log"))
        return QStringLiteral("text/plain");
    return QString();
}

} // namespace models
