// The update-file entries: the time stamp rewritten, the order, and the names
// that are skipped.
#include <models/common/rest_api.h>
#include <models/common/update_files.h>

#include <QTest>

using namespace models;

class TestUpdateFiles : public QObject {
    Q_OBJECT

private slots:
    void entryOfName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dateTime"); // empty: no entry

        QTest::newRow("plain") << "a_20230412T093015.ttl"
                               << "2023/04/12 at 09:30:15";
        QTest::newRow("longer name") << "clinic-data_20231231T235959.ttl"
                                     << "2023/12/31 at 23:59:59";
        QTest::newRow("text after the stamp") << "a_20230412T093015_x.ttl"
                                              << "2023/04/12 at 09:30:15";
        QTest::newRow("two _ before the stamp") << "a_b_20230412T093015.ttl"
                                                << "";
        QTest::newRow("no _") << "a20230412T093015.ttl"
                              << "";
        QTest::newRow("short stamp") << "a_20230412T0930.ttl"
                                     << "";
        QTest::newRow("letters in stamp") << "a_2023ab12T093015.ttl"
                                          << "";
        QTest::newRow("month 13") << "a_20231312T093015.ttl"
                                  << "";
        QTest::newRow("hour 24") << "a_20230412T243015.ttl"
                                 << "";
        QTest::newRow("slash") << "x/a_20230412T093015.ttl"
                               << "";
        QTest::newRow("dot dot") << "..a_20230412T093015.ttl"
                                 << "";
        QTest::newRow("control character") << "a_20230412T093015\n.ttl"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void entryOfName() {
        QFETCH(QString, name);
        QFETCH(QString, dateTime);
        const std::optional<UpdateFileEntry> entry = updateFileEntry(name);
        if (dateTime.isEmpty()) {
            QVERIFY(!entry);
            return;
        }
        QVERIFY(entry);
        QCOMPARE(entry->fileName, name);
        QCOMPARE(entry->fileDateTime, dateTime);
        QCOMPARE(entry->fileFrom, QStringLiteral("Communicare"));
        const std::optional<QDateTime> parsed = parseFileDateTime(entry->fileDateTime);
        QVERIFY(parsed);
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed->toString("yyyyMMddTHHmmss"), name.section('_', 1, 1).left(15));
    }

    void listingIsNewestFirstAndSkipsWhatIsNoUpdateFile() {
        const QStringList names{
            "updateTime.ttl",        "b_20230101T000000.ttl", "bad.ttl",
            "a_20230412T093015.ttl", "c_20221231T235959.ttl", "d_20230412T093015.ttl"};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unexpected name.*bad\\.ttl"));
        const QList<UpdateFileEntry> entries = updateFileEntries(names);
        QStringList order;
        for (const UpdateFileEntry &entry : entries)
            order << entry.fileName;
        // Equal times keep their listing order.
        QCOMPARE(order, (QStringList{"a_20230412T093015.ttl", "d_20230412T093015.ttl",
                                     "b_20230101T000000.ttl", "c_20221231T235959.ttl"}));
    }

    void folderWithOnlyTheTimeFileListsNothing() {
        QVERIFY(updateFileEntries({"updateTime.ttl"}).isEmpty());
        QVERIFY(!latestUpdateFile({"updateTime.ttl"}));
        QVERIFY(!latestUpdateFile({}));
    }

    void latestKeepsTheFirstOfEqualTimes() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unexpected name"));
        QCOMPARE(latestUpdateFile({"updateTime.ttl", "x_20230101T000000.ttl", "a_b_c.ttl",
                                   "first_20230412T093015.ttl", "second_20230412T093015.ttl"}),
                 std::optional<QString>("first_20230412T093015.ttl"));
    }

    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "a_20230412T093015.ttl" << true;
        QTest::newRow("dot file") << ".acl" << true;
        QTest::newRow("unicode") << "müller_1.ttl" << true;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("inner dots") << "a..b" << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("delete") << QString("a") + QChar(0x7f) << false;
        QTest::newRow("empty") << "" << false;
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafePodName(name), safe);
    }
};

QTEST_APPLESS_MAIN(TestUpdateFiles)
#include "test_update_files.moc"
