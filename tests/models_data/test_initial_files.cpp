// The first-run files by name: exact bodies, access lists and content types.
#include <models/common/initial_files.h>
#include <models/common/pod_layout.h>
#include <models/main/namespaces.h>
#include <models/main/ontology.h>

#include <QTest>

using namespace models;

namespace {

// The folder name "me-and-me" puts "me" in the address before the fragment too, so code that cut
// or replaced "me" wherever it stands would give something other than the owner below.
const QString webId = "https://pod.example/me-and-me/profile/card#me";
// Written out by hand instead of being taken from ownerPrefix(), so the expected lists do not
// depend on the function under test. Bound to a prefix, it makes c:me and p:me expand to webId
// again.
const QString owner = "https://pod.example/me-and-me/profile/card#";

// A complete set of inputs in which no two texts are alike, so a body built from the wrong field
// fails its comparison. It is returned by value: a test may clear a field in its own copy.
InitialFileValues values() {
    InitialFileValues v;
    v.webId = webId;
    v.fullName = "Ava Nguyen";
    v.publicKey = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8A";
    v.fileTransferPublicKey = "MIIBCgKCAQEAtransfer";
    v.encKeysBody = "ENC-KEYS BODY";
    v.indKeysBody = "IND-KEYS BODY";
    // The pair is the IV first, then the cipher text. Both carry the file's own name, as
    // "IV-diary.ttl" and "CIPHER-diary.ttl", so material taken from another data file shows up.
    for (const QString &name : layout::encryptedDataFiles())
        v.dataFiles.insert(name, {"IV-" + name, "CIPHER-" + name});
    return v;
}

// The expected list with two rules: the owner has full control, and everybody (foaf:Agent) has the
// given mode. The mode goes in as written, so it must bring its own "acl:" prefix.
QString publicAcl(const QString &resource, const QString &mode) {
    return "@prefix : <#>.\n@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
           "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n@prefix c: <" +
           owner + ">.\n\n:owner\n    a acl:Authorization;\n    acl:accessTo <" + resource +
           ">;\n    acl:agent c:me;\n    acl:mode acl:Control, acl:Read, acl:Write.\n\n"
           ":public\n    a acl:Authorization;\n    acl:accessTo <" +
           resource + ">;\n    acl:agentClass foaf:Agent;\n    acl:mode " + mode + ".";
}

// Bodies are compared character by character, so the differences from publicAcl() count: the
// prefix is p instead of c, the rule has another name, and there is no public rule.
QString ownerAcl(const QString &resource) {
    return "@prefix : <#>.\n@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n@prefix p: <" + owner +
           ">.\n\n:ControlReadWrite\n    a acl:Authorization;\n    acl:accessTo <" + resource +
           ">;\n    acl:agent p:me;\n    acl:mode acl:Control, acl:Read, acl:Write.";
}

// The id becomes the logid prefix through ns::clientPredicates(). The title is put between quotes
// without escaping, so a title passed here must hold no quote or backslash.
QString logBody(const QString &logId, const QString &title) {
    return "@prefix : <#>.\n@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
           "@prefix terms: <http://purl.org/dc/terms/>.\n@prefix logid: <" +
           ns::clientPredicates(logId) + ">.\n@prefix data: <" + ns::dataPredicates() +
           ">.\n:me\n    a foaf:PersonalProfileDocument;\n    terms:title \"" + title + "\".";
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once for each row; the column names and types must match what
// QFETCH asks for.
class TestInitialFiles : public QObject {
    Q_OBJECT

private slots:
    void bodies_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        // The key files name themselves by full address, so this must stay equal to the address
        // bodies() starts from.
        const QString url = "https://pod.example/me-and-me/solid-health/sharing/public-key.ttl";

        QTest::newRow("public key")
            << "public-key.ttl"
            << "<" + url + "> <http://purl.org/dc/terms/title> \"Public key\";\n    <" +
                   ns::termsPredicates() + "pubKey> \"MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8A\".";
        // This row too is given the address of public-key.ttl, so the subject expected here is the
        // address passed in, not one worked out from the file's name.
        QTest::newRow("file-transfer public key")
            << "file-transfer-public-key.ttl"
            << "<" + url +
                   "> <http://purl.org/dc/terms/title> \"File transfer public key\";\n    <" +
                   ns::termsPredicates() + "fileTransPubKey> \"MIIBCgKCAQEAtransfer\".";
        // The bodies of enc-keys.ttl and ind-keys.ttl are made elsewhere and handed in; they must
        // come back unchanged.
        QTest::newRow("key check file") << "enc-keys.ttl"
                                        << "ENC-KEYS BODY";
        QTest::newRow("per-file keys") << "ind-keys.ttl"
                                       << "IND-KEYS BODY";
        // Matched by position: title i belongs to file i of layout::encryptedDataFiles(). A file
        // added or moved there needs the same change here, and a list shorter than that one would
        // be read past its end.
        const QStringList titles{"Communicare Data", "Observations", "Blood Glucose Measurements",
                                 "Personal Profile", "Haverly Diary"};
        for (int i = 0; i < layout::encryptedDataFiles().size(); ++i) {
            const QString name = layout::encryptedDataFiles().at(i);
            // The expected text comes from encryptedFileEnvelope() itself, so these rows show that
            // the right title, IV, cipher text and name reach it. The wording of the envelope is
            // pinned by dataFileEnvelopeIsExact().
            QTest::newRow(qPrintable(name))
                << name
                << encryptedFileEnvelope(titles.at(i), "IV-" + name, "CIPHER-" + name,
                                         "Ava Nguyen");
        }
        QTest::newRow("permissions log")
            << "permissions-log.ttl" << logBody("logid", "Permissions Log");
        QTest::newRow("activity log")
            << "activity-log.ttl" << logBody("activityLogid", "User Activity Log");
        QTest::newRow("public key acl")
            << "public-key.ttl.acl" << publicAcl("public-key.ttl", "acl:Read");
        QTest::newRow("transfer key acl") << "file-transfer-public-key.ttl.acl"
                                          << publicAcl("file-transfer-public-key.ttl", "acl:Read");
        // The public mode is Append where the key files have Read: others may add to this log, but
        // its rule does not let them read it.
        QTest::newRow("permissions log acl")
            << "permissions-log.ttl.acl" << publicAcl("permissions-log.ttl", "acl:Append");
        // A folder's list is named ".acl" with nothing before it, and names the folder as <./>.
        // The acl:default line passes the public modes on to resources in the folder that have no
        // list of their own.
        QTest::newRow("shared folder acl")
            << ".acl"
            << "@prefix : <#>.\n@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
               "@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n@prefix shrd: <./>.\n@prefix c: <" +
                   owner +
                   ">.\n\n:owner\n    a acl:Authorization;\n    acl:accessTo shrd:;\n"
                   "    acl:agent c:me;\n    acl:mode acl:Control, acl:Read, acl:Write.\n\n"
                   ":public\n    a acl:Authorization;\n    acl:accessTo shrd:;\n"
                   "    acl:default shrd:;\n    acl:agentClass foaf:Agent;\n"
                   "    acl:mode acl:Read, acl:Write.";
        // The encrypted data files and the activity log share the form without a public rule, so
        // nobody but the owner is given access.
        for (const QString &resource :
             layout::encryptedDataFiles() + QStringList{"activity-log.ttl"})
            QTest::newRow(qPrintable(resource + ".acl")) << resource + ".acl" << ownerAcl(resource);
        // An unknown name gives an empty body, not an exception; exceptions are for known files
        // whose values are missing.
        QTest::newRow("not in the layout") << "notes.ttl"
                                           << "";
        // enc-keys.ttl has a body, but its access list has none, so the .acl name is answered like
        // an unknown one.
        QTest::newRow("key file acl") << "enc-keys.ttl.acl"
                                      << "";
    }
    void bodies() {
        QFETCH(QString, name);
        QFETCH(QString, body);
        // An access list at its own address, beside its resource.
        QString url = "https://pod.example/me-and-me/solid-health/sharing/public-key.ttl";
        // The expected lists name their resource relatively, which holds only if the list is said
        // to lie in the resource's folder. Names that are no access list in the layout keep the
        // address above.
        for (const layout::LayoutFile &file : layout::files()) {
            if (file.name == name && file.isAcl())
                url = layout::podUrl(webId, file.path());
        }
        QCOMPARE(initialFileBody(name, url, values()), body);
    }

    // The list's address decides the form: a relative name when the list lies in its resource's
    // folder, the full address when it lies elsewhere.
    void accessListNamesItsResourceFromWhereItLies_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("aclUrl");
        QTest::addColumn<QString>("named"); // how the list names its resource
        const QString folder = "https://pod.example/me-and-me/solid-health/";
        QTest::newRow("beside it") << "diary.ttl.acl" << folder + "diary/diary.ttl.acl"
                                   << "acl:accessTo <diary.ttl>;";
        // What counts is the folder, not the last part of the address: <diary.ttl> still resolves
        // to diary/diary.ttl from diary/diary-access.
        QTest::newRow("beside it, another name") << "diary.ttl.acl" << folder + "diary/diary-access"
                                                 << "acl:accessTo <diary.ttl>;";
        // Without an address the list is taken to lie beside its resource.
        QTest::newRow("no address given") << "diary.ttl.acl"
                                          << ""
                                          << "acl:accessTo <diary.ttl>;";
        QTest::newRow("in another folder") << "diary.ttl.acl"
                                           << "https://pod.example/access/diary"
                                           << "acl:accessTo <" + folder + "diary/diary.ttl>;";
        // Resolving a relative name drops the query of the base address, so the list still counts
        // as lying in sharing/.
        QTest::newRow("under a query")
            << "public-key.ttl.acl" << folder + "sharing/public-key.ttl?ext=acl"
            << "acl:accessTo <public-key.ttl>;";
        QTest::newRow("the shared folder's, beside it") << ".acl" << folder + "shared/.acl"
                                                        << "@prefix shrd: <./>.";
        QTest::newRow("the shared folder's, elsewhere") << ".acl"
                                                        << "https://pod.example/access/shared"
                                                        << "@prefix shrd: <" + folder + "shared/>.";
    }
    void accessListNamesItsResourceFromWhereItLies() {
        QFETCH(QString, name);
        QFETCH(QString, aclUrl);
        QFETCH(QString, named);
        const QString body = initialFileBody(name, aclUrl, values());
        // The whole body is printed on failure, since a bare contains() would not show what was
        // written instead.
        QVERIFY2(body.contains(named), qPrintable(body));
    }

    // The text is spelled out here, so a change to the envelope's wording fails even though
    // bodies() would follow it. The address has no part in the result: the envelope speaks of
    // itself through <#>.
    void dataFileEnvelopeIsExact() {
        QCOMPARE(
            initialFileBody("profile.ttl", "https://pod.example/x", values()),
            "@prefix : <#>.\n@prefix foaf: <http://xmlns.com/foaf/0.1/>.\n"
            "@prefix terms: <http://purl.org/dc/terms/>.\n@prefix sh-data: <" +
                ns::shData() + ">.\n@prefix sh-onto: <" + ns::shOnto() +
                ">.\n:me\n    a foaf:PersonalProfileDocument;\n"
                "    terms:title \"Personal Profile\";\n    sh-onto:ivz \"IV-profile.ttl\";\n"
                "    sh-onto:encryptVal \"CIPHER-profile.ttl\";\n    foaf:name \"Ava Nguyen\".");
    }

    void ownerIsTheWebIdAlone() {
        // Only the final "me" goes, wherever else "me" stands.
        QCOMPARE(ownerPrefix("https://me.example/meme/profile/card#me"),
                 QStringLiteral("https://me.example/meme/profile/card#"));
        // A WebID that does not end in "#me" is refused, not returned as it is.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ownerPrefix("https://pod.example/profile/card"));
    }

    // The number picks the value that the switch in the test takes away, so the rows and the cases
    // must be changed together.
    void missingKeyMaterialMakesNoFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("missing");
        QTest::newRow("public key") << "public-key.ttl" << 0;
        QTest::newRow("transfer key") << "file-transfer-public-key.ttl" << 1;
        QTest::newRow("enc keys") << "enc-keys.ttl" << 2;
        QTest::newRow("ind keys") << "ind-keys.ttl" << 3;
        QTest::newRow("data file") << "diary.ttl" << 4;
        QTest::newRow("acl without webid") << "diary.ttl.acl" << 5;
    }
    void missingKeyMaterialMakesNoFile() {
        QFETCH(QString, name);
        QFETCH(int, missing);
        InitialFileValues v = values();
        switch (missing) {
        case 0:
            v.publicKey.clear();
            break;
        case 1:
            v.fileTransferPublicKey.clear();
            break;
        case 2:
            v.encKeysBody.clear();
            break;
        case 3:
            v.indKeysBody.clear();
            break;
        case 4:
            // Removes the entries of all data files, so diary.ttl has neither IV nor cipher text.
            v.dataFiles = {};
            break;
        // Number 5 lands here, and so would any new number without a case of its own: it would
        // clear the WebID instead of the value meant.
        default:
            v.webId.clear();
            break;
        }
        // Another exception type, or an empty body, fails the row. The address is arbitrary, as
        // the missing value alone must cause the refusal.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, initialFileBody(name, "https://x/y", v));
    }

    // The type follows from the ending of the name alone, and an unknown ending gives an empty
    // text.
    void contentTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("turtle") << "public-key.ttl"
                                << "text/turtle";
        QTest::newRow("acl") << "public-key.ttl.acl"
                             << "text/turtle";
        // The ending counts even when nothing stands before it.
        QTest::newRow("folder acl") << ".acl"
                                    << "text/turtle";
        QTest::newRow("log") << "sharedbyme.log"
                             << "text/plain";
        QTest::newRow("other") << "avatar.png"
                               << "";
        // Without the dot, "ttl" is a whole name and not an ending.
        QTest::newRow("no extension") << "ttl"
                                      << "";
    }
    void contentTypes() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(initialFileContentType(name), type);
    }
};

// Starts the tests without creating an application object, which suffices for work on texts. The
// moc file must be included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestInitialFiles)
#include "test_initial_files.moc"
