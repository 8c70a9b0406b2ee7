// The first run's pure rules: where a server puts a resource's access list
// (its Link header), what counts as a file read back whole or left broken, where
// a broken file is moved, and the journal kept on the device.
#include <models/common/first_run_journal.h>
#include <models/common/first_run_repair.h>
#include <models/common/link_header.h>
#include <models/common/pod_error.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace models;

namespace {

// The address most relative links below are resolved against: "<one>" replaces key.ttl and becomes
// .../sharing/one.
const QString resource = QStringLiteral("https://pod.example/p/solid-health/sharing/key.ttl");
const QString acp = QStringLiteral("<http://www.w3.org/ns/solid/acp#AccessControlResource>");

// What the setup sent, in the cases of reading back.
const QString sentForReadBack = "@prefix dc: <http://purl.org/dc/terms/>.\n<#me> dc:title \"A\";\n"
                                "    dc:creator <" +
                                resource + ">.";
// Made to be cut: two statements, so the text can end between them and still be Turtle, and a
// letter that takes two bytes in UTF-8, so it can also end inside a character.
const QString sentForCuts =
    QStringLiteral("@prefix dc: <http://purl.org/dc/terms/>.\n<#me> "
                   "dc:title \"A long titl\u00e9\".\n<#you> dc:title \"B\".");

} // namespace

// The journal folder is set for the whole process, so it is pointed at a temporary folder once for
// all tests. The other tests work on texts alone.
class TestFirstRunRules : public QObject {
    Q_OBJECT

    QTemporaryDir journals;

private slots:
    void initTestCase() {
        // Checked before the path is handed over; a folder that could not be created must not
        // become the place for journals.
        QVERIFY(journals.isValid());
        setFirstRunJournalFolder(journals.path());
    }
    // Runs after the last test, while the temporary folder still exists; it is deleted later,
    // together with this object.
    void cleanupTestCase() { setFirstRunJournalFolder({}); }

    void accessListAddressFromTheLinkHeader_data() {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("address");
        // The fallback when no link names an access list: the resource's address with ".acl"
        // added.
        const QString beside = resource + ".acl";
        QTest::newRow("none sent") << QByteArray() << beside;
        QTest::newRow("others only")
            << QByteArray("<http://www.w3.org/ns/ldp#Resource>; rel=\"type\", <key.ttl.meta>; "
                          "rel=\"describedby\"")
            << beside;
        // Headers as the server sends them, joined by the HTTP stack.
        QTest::newRow("among others")
            << QByteArray("<http://www.w3.org/ns/ldp#Resource>; rel=\"type\", "
                          "<https://pod.example/p/solid-health/sharing/key.ttl.acl>; rel=\"acl\"")
            << beside;
        // Resolved against the resource, key.ttl.acr becomes .../sharing/key.ttl.acr. The ending
        // comes from the server and need not be ".acl".
        QTest::newRow("relative") << QByteArray("<key.ttl.acr>; rel=\"acl\"") << resource + ".acr";
        // Parameter names and relation types ignore case, and the quotes are optional.
        QTest::newRow("unquoted, upper case")
            << QByteArray("<https://pod.example/acl/1>;REL=ACL") << "https://pod.example/acl/1";
        // One rel value may hold several relations separated by blanks. They are compared as whole
        // words, which is also why "aclx" further down does not count.
        QTest::newRow("one of several relations")
            << QByteArray("<https://pod.example/acl/2>; rel=\"describedby acl\"")
            << "https://pod.example/acl/2";
        QTest::newRow("a query") << QByteArray("<key.ttl?ext=acl>; rel=\"acl\"")
                                 << resource + "?ext=acl";
        // Commas separate links and semicolons separate parameters, but neither does so inside
        // <...> or a quoted text. Splitting the header at each comma would cut this address after
        // "a".
        QTest::newRow("commas and semicolons in the address and a title")
            << QByteArray("<https://pod.example/a,b;c>; title=\"a, \\\"b\\\"; c\"; rel=\"acl\"")
            << "https://pod.example/a,b;c";
        // 443 is the default port of https, so this is the resource's own origin. The host comes
        // back in small letters, while the written port stays in the address.
        QTest::newRow("the origin with its port and host in capitals")
            << QByteArray("<https://POD.example:443/acl/3>; rel=acl")
            << "https://pod.example:443/acl/3";
        QTest::newRow("the first of two") << QByteArray("<one>; rel=acl, <two>; rel=acl")
                                          << "https://pod.example/p/solid-health/sharing/one";
        QTest::newRow("a relation that only starts alike")
            << QByteArray("<https://x.example/y>; rel=\"aclx\"") << beside;
        // What cannot be read names nothing after it.
        QTest::newRow("unreadable")
            << QByteArray("garbage <https://x.example/z>; rel=acl") << beside;
    }

    void accessListAddressFromTheLinkHeader() {
        QFETCH(QByteArray, link);
        QFETCH(QString, address);
        QCOMPARE(aclAddress(link, resource), address);
    }

    // The access list is read and written with the login: one named on another
    // origin than its resource's is refused, whatever link follows.
    void accessListOnAnotherOriginIsRefused_data() {
        // The resource's origin is https, pod.example and the implied port 443. The first rows
        // each change one part of it, and one difference is enough for a refusal.
        QTest::addColumn<QByteArray>("link");
        QTest::newRow("another host") << QByteArray("<https://acl.example/key.acl>; rel=acl");
        // The host begins with the pod's full name, so comparing the beginnings of the two
        // addresses would accept it. Hosts have to be equal as a whole.
        QTest::newRow("a host under the pod's")
            << QByteArray("<https://pod.example.evil.example/key.acl>; rel=acl");
        QTest::newRow("another port") << QByteArray("<https://pod.example:8443/key.acl>; rel=acl");
        QTest::newRow("another scheme") << QByteArray("<http://pod.example/key.acl>; rel=acl");
        // An address that starts with two slashes takes just the scheme from the resource and
        // brings its own host, so the check has to come after resolving.
        QTest::newRow("a relative address to another host")
            << QByteArray("<//acl.example/key.acl>; rel=acl");
        // The first link decides. A good one after it is not used instead, and neither is the
        // ".acl" fallback.
        QTest::newRow("the first, before one on the pod")
            << QByteArray("<https://acl.example/key.acl>; rel=acl, <key.ttl.acl>; rel=acl");
    }

    void accessListOnAnotherOriginIsRefused() {
        QFETCH(QByteArray, link);
        // value(0) gives an empty text when no link was found. The next check catches that, so a
        // row that was not read as an access list link cannot pass unnoticed.
        const QString named = linkTargets(link, "acl", QUrl(resource)).value(0);
        QVERIFY(!named.isEmpty());
        try {
            const QString address = aclAddress(link, resource);
            // Reached when aclAddress() returns instead of throwing, and shows which address it
            // accepted.
            QFAIL(qPrintable("taken: " + address));
        } catch (const PodError &error) {
            QCOMPARE(error.message(), aclElsewhereMessage(resource, named));
            QVERIFY2(error.message().contains(QUrl(named).host()), qPrintable(error.message()));
        }
    }

    void accessControlByPolicies_data() {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<bool>("policies");
        // Two things must meet in one link: the target is the access control resource type and the
        // relation is "type". The grant link beside it has another relation and must not disturb
        // the match.
        QTest::newRow("an access control resource")
            << (acp + "; rel=\"type\", <http://www.w3.org/ns/auth/acl#Read>; "
                      "rel=\"http://www.w3.org/ns/solid/acp#grant\"")
                   .toUtf8()
            << true;
        QTest::newRow("an access list")
            << QByteArray("<http://www.w3.org/ns/ldp#Resource>; rel=type") << false;
        // The same target under another relation says nothing about the type of this resource, so
        // searching the header for the address alone would be wrong.
        QTest::newRow("named in another relation")
            << (acp + "; rel=\"describedby\"").toUtf8() << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void accessControlByPolicies() {
        QFETCH(QByteArray, link);
        QFETCH(bool, policies);
        QCOMPARE(namesAcpAccessControl(link, QUrl(resource + ".acr")), policies);
    }

    void readBackWhole_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("whole");
        const QString &sent = sentForReadBack;
        QTest::newRow("the same") << sent << true;
        // The first line takes 41 characters with its line break, so 50 ends the text at "<#me>
        // dc:", in the middle of a statement.
        QTest::newRow("cut") << sent.left(50) << false;
        QTest::newRow("nothing") << QString() << false;
        // The statements come in another order with full IRIs, and <key.ttl> is relative. Resolved
        // against the resource both texts hold the same two statements, so the comparison is by
        // content and not by characters.
        QTest::newRow("the same statements, written otherwise")
            << "<" + resource +
                   "#me> <http://purl.org/dc/terms/creator> <key.ttl>;\n"
                   "  <http://purl.org/dc/terms/title> \"A\" ."
            << true;
        // Valid Turtle that holds a part of what was sent is still not whole.
        QTest::newRow("one statement less")
            << "<#me> <http://purl.org/dc/terms/title> \"A\"." << false;
        QTest::newRow("another value") << QString(sent).replace("\"A\"", "\"B\"") << false;
    }

    void readBackWhole() {
        QFETCH(QString, stored);
        QFETCH(bool, whole);
        QCOMPARE(holdsSentText(stored, sentForReadBack, resource), whole);
    }

    void brokenCopy_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("broken");
        const QByteArray sent = sentForCuts.toUtf8();
        QTest::newRow("whole") << sent << false;
        // 41 bytes for the first line, then 19 more: the text ends at "A l, inside the open
        // string.
        QTest::newRow("cut in a string") << sent.left(60) << true;
        // This one parses, so a Turtle check alone would call it whole. It is broken because it is
        // a shorter beginning of the sent text.
        QTest::newRow("cut between statements, still Turtle")
            << sent.left(sent.indexOf("<#you>")) << true;
        // Keeps the first of the letter's two bytes, which is not valid UTF-8. The stored text is
        // therefore handed over as bytes; decoding it first would replace the half letter and hide
        // that it matches the beginning.
        QTest::newRow("cut inside a letter") << sent.left(sent.indexOf("\xc3\xa9") + 1) << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("other Turtle, written elsewhere")
            << QByteArray("<#me> <http://purl.org/dc/terms/title> \"C\".") << false;
        // The sent text is complete and more follows, so nothing was cut off and the file is left
        // alone.
        QTest::newRow("longer") << sent + "\n<#her> <http://purl.org/dc/terms/title> \"D\"."
                                << false;
        // Not Turtle, but not this setup's either: whoever wrote it knows what it holds.
        QTest::newRow("other text, no Turtle") << QByteArray("<#me> dc:title") << false;
        // Agrees with the sent text for 58 bytes, up to "A, and then differs. A long common
        // beginning is not enough: the whole stored text has to be one.
        QTest::newRow("another text cut")
            << QByteArray("@prefix dc: <http://purl.org/dc/terms/>.\n<#me> dc:title \"Another")
            << false;
    }

    void brokenCopy() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, broken);
        QCOMPARE(isBrokenCopy(stored, sentForCuts), broken);
    }

    void asideBesideTheFile() {
        // The time is added as given, after the full file name, so the moved copy lands in the
        // same folder. A query or fragment is dropped first; otherwise the ending would become
        // part of it and the address would still be that of the file.
        QCOMPARE(asideUrl(resource, "20240301T101010"), resource + ".unreadable-20240301T101010");
        // Never under the file's own address.
        QCOMPARE(asideUrl(resource + "?ext=acl", "20240301T101010"),
                 resource + ".unreadable-20240301T101010");
        QCOMPARE(asideUrl(resource + "#x", "t"), resource + ".unreadable-t");
    }

    void journalPerPodOnTheDevice() {
        const QString webId = "https://pod.example/p/profile/card#me";
        const QString other = "https://pod.example/q/profile/card#me";
        // Relies on the folder being empty at this point, so no other test here may leave a
        // journal behind.
        QVERIFY(!hasFirstRunJournal(webId));
        QVERIFY(!readFirstRunJournal(webId));
        // The texts carry quotes, a line break and nothing at all, so storing them has to keep
        // each of these.
        FirstRunJournal journal{webId, {{resource, "text \"one\"\n"}, {resource + ".acl", ""}}};
        QVERIFY(writeFirstRunJournal(journal));
        QVERIFY(hasFirstRunJournal(webId));
        // Journals are kept per WebID: one pod's unfinished setup must not show up for another pod
        // on the same device.
        QVERIFY(!hasFirstRunJournal(other));
        const std::optional<FirstRunJournal> read = readFirstRunJournal(webId);
        QVERIFY(read);
        QCOMPARE(read->files.size(), 2);
        // The files come back in the order in which they were written.
        QCOMPARE(read->files.at(0).url, resource);
        QCOMPARE(read->files.at(0).text, QStringLiteral("text \"one\"\n"));
        QCOMPARE(read->files.at(1).url, resource + ".acl");
        // A journal that cannot be read still says the setup is unfinished.
        const QStringList files = QDir(journals.path()).entryList(QDir::Files);
        // One journal is one file, however many entries it has, and writing leaves no second file
        // beside it.
        QCOMPARE(files.size(), 1);
        // Readable and writable by the owner alone, as the journal holds the full texts of the
        // files. Qt reports the rights of the current user as well as the owner's, so both pairs
        // are expected.
        QCOMPARE(QFile::permissions(journals.filePath(files.first())),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        QFile damaged(journals.filePath(files.first()));
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // JSON that breaks off inside a string, as an interrupted write could leave it.
        damaged.write("{\"webId\": \"https://pod.ex");
        damaged.close();
        QVERIFY(hasFirstRunJournal(webId));
        // A damaged journal gives a value with no files, while a missing one gives no value at
        // all, as checked at the start. Callers can thus tell an unfinished setup from none.
        QVERIFY(readFirstRunJournal(webId));
        QVERIFY(readFirstRunJournal(webId)->files.isEmpty());
        // Removing has to work on the damaged file too, or the setup would count as unfinished for
        // good.
        removeFirstRunJournal(webId);
        QVERIFY(!hasFirstRunJournal(webId));
    }
};

// Unlike the applessly run body tests, this creates an application object before the tests start.
QTEST_MAIN(TestFirstRunRules)
#include "test_first_run_rules.moc"
