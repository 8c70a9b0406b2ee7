// The graph readers on the files they serve: the encrypted-file envelope, the
// per-file key file and the permission log, as the app writes them, with full
// IRIs, and as the pod server rewrites them after a PATCH.
#include <models/common/pod_error.h>
#include <models/rdf/readers.h>

#include <QTest>

#include <variant>

using namespace models;

#include "graph_fixtures.h"

// Gives the graph readers the same statements in several spellings and expects one result from all
// of them. Each slot ending in _data fills a table that Qt Test builds before it calls the slot of
// the same name once per row. QFETCH finds a column by name and type, so a column renamed or
// retyped in one of the pair must change in the other.
class TestGraphReaders : public QObject {
    Q_OBJECT

private slots:
    void envelopeValuesInEveryForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("subject");
        QTest::newRow("prefixed") << QString::fromUtf8(envelope) << "#me";
        QTest::newRow("rewritten") << QString::fromUtf8(rewrittenEnvelope) << "#me";
        // The subject is a column because it comes back in the form of the row: the whole IRI
        // here, the bare fragment in the two rows above.
        QTest::newRow("full IRIs")
            << QString::fromUtf8(fullIriEnvelope)
            << "https://pod.example/jane/solid-health/personal/profile.ttl#me";
    }

    void envelopeValuesInEveryForm() {
        QFETCH(QString, text);
        QFETCH(QString, subject);
        const OrderedMap<SubjectValue> content = getFileContent(text);
        QCOMPARE(content.value("ivz").value, QStringLiteral("MDAxMTIyMzM0NDU1NjY3Nw=="));
        QCOMPARE(content.value("encryptVal").value, QStringLiteral("U2FsdGVk+/AB=="));
        QCOMPARE(content.value("encryptVal").subject, subject);
        // The class is expected as a whole IRI in every row, so a prefixed name has to be expanded
        // before it is returned.
        QCOMPARE(content.value("type").value,
                 QStringLiteral("http://xmlns.com/foaf/0.1/PersonalProfileDocument"));
        // Title and name: their namespaces end in "/", so they have no local name.
        QCOMPARE(content.keys(), (QStringList{"type", "ivz", "encryptVal"}));
    }

    // The bytes as read answer what their text answers: a byte order mark
    // first, bytes that are not UTF-8 (replaced in the text) and blanks
    // beyond ASCII included.
    void bytesReadAsTheirText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("envelope") << QByteArray(envelope);
        QTest::newRow("rewritten") << QByteArray(rewrittenEnvelope);
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + envelope;
        // E9 opens a three-byte UTF-8 sequence, but a line break follows it, so the byte is
        // invalid and decodes to a replacement character.
        QTest::newRow("not UTF-8 in a comment") << QByteArray("# caf\xE9\n") + envelope;
        // The literal is split after \xFF because a hex escape takes in every hex digit that
        // follows, and the d of dGVk is one.
        QTest::newRow("not UTF-8 in a value")
            << QByteArray(envelope).replace("U2FsdGVk", "U2Fs\xFF" "dGVk");
        // ED A0 80 would be the code point U+D800, half of a UTF-16 pair, which UTF-8 does not
        // allow.
        QTest::newRow("a surrogate") << QByteArray(envelope).replace("U2FsdGVk", "\xED\xA0\x80");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("byte order mark alone") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("blanks") << QByteArray(" \t\r\n");
        QTest::newRow("no-break spaces") << QByteArray("  \xC2\xA0\n\xC2\xA0");
        QTest::newRow("no-break space, then Turtle") << QByteArray("\xC2\xA0") + envelope;
        QTest::newRow("not Turtle") << QByteArray("{\"json\": true}");
    }
    void bytesReadAsTheirText() {
        // Only ReaderError is turned into a value to compare; any other exception escapes and
        // fails the test.
        QFETCH(QByteArray, bytes);
        // The map read, or the reader's message.
        const auto outcome = [](const auto &read) -> std::variant<OrderedMap<SubjectValue>, QString> {
            try {
                return read();
            } catch (const ReaderError &error) {
                return QString::fromUtf8(error.what());
            }
        };
        const auto ofText = outcome([&] { return getFileContent(QString::fromUtf8(bytes)); });
        const auto ofBytes = outcome([&] { return getFileContentOfUtf8(bytes); });
        // QCOMPARE leaves the function when it fails, so past this line both variants hold the
        // same alternative and the std::get calls below cannot throw.
        QCOMPARE(ofBytes.index(), ofText.index());
        if (const auto *message = std::get_if<QString>(&ofText))
            QCOMPARE(std::get<QString>(ofBytes), *message);
        else
            QVERIFY(std::get<0>(ofBytes) == std::get<0>(ofText));
    }

    void lastValueOfALocalNameWins() {
        const OrderedMap<SubjectValue> content = getFileContent(
            "<#a> <#ivz> \"first\".\n<#b> <https://x.example/other#ivz> \"se\\\"cond\\n\".");
        // Subjects and namespaces differ, yet both predicates end in ivz and share one entry. The
        // later statement supplies value and subject, with its escapes decoded.
        QCOMPARE(content.size(), 1);
        QCOMPARE(content.value("ivz"), (SubjectValue{"#b", "se\"cond\n"}));
    }

    void keyFileEntriesInEveryForm_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("prefixed") << QString::fromUtf8(indKeys);
        QTest::newRow("full IRIs") << QString::fromUtf8(fullIriIndKeys);
    }

    void keyFileEntriesInEveryForm() {
        QFETCH(QString, text);
        const OrderedMap<OrderedMap<QString>> entries = getEncFileContent(text);
        QStringList subjects = entries.keys();
        // Leaves just the entries for files. Their expected order is not the alphabetical one,
        // which would put diary before profile.
        subjects.removeAll("me");
        QCOMPARE(subjects, (QStringList{"indEncFile-profile.ttl", "indEncFile-diary.ttl"}));
        const OrderedMap<QString> profile = entries.value("indEncFile-profile.ttl");
        QCOMPARE(profile.keys(), (QStringList{"filePath", "ivz", "indKey"}));
        QCOMPARE(profile.value("filePath"), QStringLiteral("solid-health/personal/profile.ttl"));
        QCOMPARE(entries.value("indEncFile-diary.ttl").value("indKey"), QStringLiteral("a2V5Mg=="));
        // rdf:type and the Dublin Core title are skipped.
        QVERIFY(!entries.value("me").contains("title"));
    }

    void permissionLogEntries() {
        const OrderedMap<OrderedMap<QString>> entries =
            getEncFileContent("@prefix logid: <https://plovar.example.org/predicates/logid#>.\n"
                              "@prefix data: <https://plovar.example.org/predicates/data#>.\n"
                              "<#me> a <http://xmlns.com/foaf/0.1/PersonalProfileDocument>.\n"
                              "logid:20230101T101010 data:log "
                              "\"<20230101T101010;https://b.example/profile/card#me;read>\".\n"
                              "logid:20230202T101010 data:log "
                              "\"<20230202T101010;https://c.example/profile/card#me;write>\".");
        // The local name of each subject becomes the outer key. #me has nothing but an rdf:type
        // statement and so gets no entry.
        QCOMPARE(entries.keys(), (QStringList{"20230101T101010", "20230202T101010"}));
        // Semicolons and angle brackets inside the literal are plain content; the reader hands the
        // record back unsplit.
        QCOMPARE(entries.value("20230202T101010").value("log"),
                 QStringLiteral("<20230202T101010;https://c.example/profile/card#me;write>"));
    }

    void badTextsRaise_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  \n ");
        QTest::newRow("not Turtle") << QStringLiteral("{\"json\": true}");
        QTest::newRow("undeclared prefix") << QStringLiteral("ex:s ex:p \"o\".");
        QTest::newRow("subject without #")
            << QStringLiteral("<https://a.example/x> <https://a.example/p#v> \"o\".");
    }

    void badTextsRaise() {
        QFETCH(QString, text);
        // Only getEncFileContent is held to refusing a subject without a fragment, so that row
        // skips the first check. The row is recognised by its tag and must be renamed in both
        // places; QByteArray makes this a comparison of text, not of pointers.
        const bool bySubject = QByteArray(QTest::currentDataTag()) == "subject without #";
        if (!bySubject)
            QVERIFY_THROWS_EXCEPTION(ReaderError, getFileContent(text));
        QVERIFY_THROWS_EXCEPTION(ReaderError, getEncFileContent(text));
    }
};

QTEST_GUILESS_MAIN(TestGraphReaders)
#include "test_graph_readers.moc"
