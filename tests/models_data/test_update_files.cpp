// The update-file entries: the time stamp rewritten, the order, and the names
// that are skipped; the clinic record's mark of the update it holds. The
// stamps are zone-less wall-clock values: each reads as itself in every zone
// of the machine, in a daylight-saving gap or repeated hour too.
#include <models/common/applied_update.h>
#include <models/common/pod_error.h>
#include <models/common/rest_api.h>
#include <models/common/update_files.h>
#include <models/main/namespaces.h>

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <ctime>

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
        QCOMPARE(parsed->timeSpec(), Qt::UTC); // a wall-clock value, not an instant here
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

    // The record's marks: only time stamps on the record's own <#me>, in
    // either form the pod writes the subject; the latest is the update held.
    void theRecordMarksTheUpdateItHolds_data() {
        const QString onto = ns::shOnto();
        const QString envelope = "@prefix : <#>.\n@prefix sh-onto: <" + onto +
                                 ">.\n:me sh-onto:ivz \"SVYx\"; sh-onto:encryptVal \"T0xE\"";
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("held"); // "" for none
        QTest::newRow("as written before the mark was kept")
            << envelope + "." << QStringList() << QString();
        QTest::newRow("one mark") << envelope + "; sh-onto:appliedUpdateTime \"20240302T101500\"."
                                  << QStringList{"20240302T101500"} << "20240302T101500";
        QTest::newRow("as the server rewrites it")
            << "<#me> <" + onto + "ivz> \"SVYx\";\n    <" + onto +
                   "appliedUpdateTime> \"20240302T101500\"."
            << QStringList{"20240302T101500"} << "20240302T101500";
        QTest::newRow("the record's full address")
            << "<https://pod.example/a/solid-health/medical/communicare.ttl#me> <" + onto +
                   "appliedUpdateTime> \"20240302T101500\"."
            << QStringList{"20240302T101500"} << "20240302T101500";
        QTest::newRow("two marks: the latest is held")
            << envelope + "; sh-onto:appliedUpdateTime \"20240302T101500\", \"20240401T000000\", "
                          "\"20240101T000000\"."
            << QStringList{"20240302T101500", "20240401T000000", "20240101T000000"}
            << "20240401T000000";
        QTest::newRow("other subject, other namespace, no stamp: passed over")
            << envelope + ".\n<#other> sh-onto:appliedUpdateTime \"20250101T000000\".\n"
                          "<https://pod.example/b/x.ttl#me> sh-onto:appliedUpdateTime "
                          "\"20250101T000000\".\n"
                          "<#me> <https://elsewhere.example/o#appliedUpdateTime> "
                          "\"20250101T000000\";\n"
                          "    sh-onto:appliedUpdateTime \"yesterday\", \"20241341T000000\", "
                          "\"20240302T1015\"."
            << QStringList() << QString();
    }
    void theRecordMarksTheUpdateItHolds() {
        QFETCH(QString, text);
        QFETCH(QStringList, marks);
        QFETCH(QString, held);
        const QString url = "https://pod.example/a/solid-health/medical/communicare.ttl";
        QCOMPARE(appliedUpdateMarks(text, url), marks);
        const std::optional<QDateTime> time = appliedUpdateTime(marks);
        QCOMPARE(time ? markText(*time) : QString(), held);
    }

    void aRecordThatIsNotTurtleHasNoMarks() {
        QVERIFY_THROWS_EXCEPTION(ReaderError, appliedUpdateMarks("<#me> is not", "https://p/x"));
    }

    // An update stamped far in the future marks the time it was applied, so
    // that the updates after it are not all older; a stamp a few hours ahead
    // (another time zone) is kept.
    void theMarkOfAnUpdateIsItsStampUntilADayAhead_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("mark");
        QTest::newRow("past") << "20240302T101500"
                              << "20240302T101500";
        QTest::newRow("now") << "20250601T100000"
                             << "20250601T100000";
        QTest::newRow("ten hours ahead") << "20250601T200000"
                                         << "20250601T200000";
        QTest::newRow("a day ahead") << "20250602T100000"
                                     << "20250602T100000";
        QTest::newRow("a day and a second ahead") << "20250602T100001"
                                                  << "20250601T100000";
        QTest::newRow("the year 9999") << "99991231T235959"
                                       << "20250601T100000";
    }
    void theMarkOfAnUpdateIsItsStampUntilADayAhead() {
        QFETCH(QString, stamp);
        QFETCH(QString, mark);
        const QDateTime now(QDate(2025, 6, 1), QTime(10, 0)); // on this machine's clock
        const QDateTime mine = appliedUpdateMark(*updateFileTime("x_" + stamp + ".ttl"), now);
        QCOMPARE(markText(mine), mark);
    }

    // In a zone whose clocks skip an hour (a gap) and repeat one (a fold), a
    // stamp in either reads as itself: the entry lists it, the mark of it is
    // itself, and the stamps compare as the wall-clock values they write.
    void aStampInADaylightSavingGapOrFoldReadsAsItself_data() {
        QTest::addColumn<QByteArray>("zone"); // POSIX form: needs no zone files
        QTest::addColumn<QString>("gap");     // a stamp the clocks skip
        QTest::addColumn<QString>("fold");    // a stamp the clocks show twice
        QTest::newRow("Berlin") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "20240331T023000"
                                << "20241027T023000";
        QTest::newRow("New York") << QByteArray("EST5EDT,M3.2.0,M11.1.0") << "20240310T023000"
                                  << "20241103T013000";
        QTest::newRow("Lord Howe, half an hour")
            << QByteArray("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0") << "20241006T021500"
            << "20240407T014500";
    }
    void aStampInADaylightSavingGapOrFoldReadsAsItself() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, gap);
        QFETCH(QString, fold);
        const QByteArray before = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        tzset();
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", before);
            else
                qunsetenv("TZ");
            tzset();
        });
        // The machine's clock does skip it.
        const auto local = [](const QString &stamp) {
            return QDateTime(QDate::fromString(stamp.left(8), "yyyyMMdd"),
                             QTime::fromString(stamp.mid(9), "HHmmss"), Qt::LocalTime);
        };
        QVERIFY(local(gap).toString("yyyyMMddTHHmmss") != gap);

        for (const QString &stamp : {gap, fold}) {
            const QString name = "clinic_" + stamp + ".ttl";
            const std::optional<QDateTime> time = updateFileTime(name);
            QVERIFY2(time, qPrintable(stamp));
            QCOMPARE(markText(*time), stamp);
            const std::optional<UpdateFileEntry> entry = updateFileEntry(name);
            QVERIFY(entry);
            const std::optional<QDateTime> parsed = parseFileDateTime(entry->fileDateTime);
            QVERIFY(parsed);
            QCOMPARE(*parsed, *time);
            // Applied now, an old stamp is its own mark.
            QCOMPARE(markText(appliedUpdateMark(*time, QDateTime::currentDateTime())), stamp);
            // A minute before it is older, a minute after it newer.
            const QDateTime held = *time;
            QVERIFY(isOlderThanApplied(held.addSecs(-60), held));
            QVERIFY(!isOlderThanApplied(held.addSecs(60), held));
            QVERIFY(!isOlderThanApplied(held, held));
            // The record's mark of it reads as itself too.
            const QString record =
                "<#me> <" + ns::shOnto() + "appliedUpdateTime> \"" + stamp + "\".";
            const QStringList marks =
                appliedUpdateMarks(record, "https://pod.example/a/solid-health/medical/x.ttl");
            QCOMPARE(marks, QStringList{stamp});
            QCOMPARE(appliedUpdateTime(marks), time);
        }
        // As the clinic wrote them: a quarter hour apart, in their order.
        const QString early = markText(updateFileTime("x_" + gap + ".ttl")->addSecs(-900));
        QVERIFY(isOlderThanApplied(*updateFileTime("a_" + early + ".ttl"),
                                   *updateFileTime("b_" + gap + ".ttl")));
        const QStringList names{"a_" + early + ".ttl", "b_" + gap + ".ttl", "c_" + fold + ".ttl"};
        QStringList newestFirst = names;
        std::sort(newestFirst.begin(), newestFirst.end(), [](const QString &x, const QString &y) {
            return x.section('_', 1) > y.section('_', 1);
        });
        QStringList order;
        for (const UpdateFileEntry &entry : updateFileEntries(names))
            order << entry.fileName;
        QCOMPARE(order, newestFirst);
        // The mark of a stamp more than a day ahead is the machine's wall clock.
        const QDateTime now = local(fold).addSecs(3600 * 2); // two hours after the fold began
        QCOMPARE(markText(appliedUpdateMark(*updateFileTime("x_99991231T235959.ttl"), now)),
                 now.toString("yyyyMMddTHHmmss"));
    }

    void onlyAnUpdateBeforeTheOneHeldIsOlder() {
        const QDateTime held = *updateFileTime("x_20240302T101500.ttl");
        QVERIFY(isOlderThanApplied(*updateFileTime("x_20240302T101459.ttl"), held));
        QVERIFY(!isOlderThanApplied(held, held));
        QVERIFY(!isOlderThanApplied(*updateFileTime("x_20240302T101501.ttl"), held));
        QVERIFY(!isOlderThanApplied(*updateFileTime("x_20000101T000000.ttl"), std::nullopt));
    }
};

QTEST_APPLESS_MAIN(TestUpdateFiles)
#include "test_update_files.moc"
