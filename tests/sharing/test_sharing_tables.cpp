// The rules of the sharing tab and the permission log, without a server: the
// sharing-log reader and its table map, the log's grouping, the search, the
// table's rows and widths, the CSV text, the export's names and its dialogs,
// and which addresses a shared resource may be read from.
#include "capture_server.h"
#include "kit_fixture.h"
#include "wait.h"

#include "screens/settings/permission_log.h"
#include "screens/settings/permission_log_search.h"
#include "screens/settings/permission_log_table.h"
#include "screens/settings/scrolling_table.h"
#include "screens/settings/share_log_button.h"
#include "screens/settings/view_resources.h"
#include "utils/theme.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/data_table.h"
#include "widgets/err_card.h"
#include "widgets/shared_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/text_table_model.h"

#include <models/common/initial_files.h>
#include <models/common/permission_log_read.h>
#include <models/common/pod_layout.h>
#include <models/main/namespaces.h>
#include <models/common/pod_error.h>
#include <models/common/shared_resource.h>
#include <models/rdf/permission_log.h>
#include <models/rdf/sharing_log.h>
#include <solid_oidc/solid_oidc.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace plovar;
using namespace plovar::test;
using models::PermissionLogByDate;
using models::PermissionRecord;

namespace {

// Ends in a slash, so paths are appended to it without one: srv + "ava/x.ttl". The search test
// also counts on its host name being "localhost".
const QString srv = QStringLiteral("http://localhost:3000/"); // the default server

// Builds one log record of seven parts in the log's order: stamp, resource, owner, action, who
// acted, who it was for, details. The sixth part is fixed to a pod called bob on another server,
// which the search test and the table test both use. Owner and actor are pod names, from which
// full WebIDs are made.
PermissionRecord record(const QString &stamp, const QString &file, const QString &owner,
                        const QString &actor, const QString &details = QStringLiteral("d")) {
    // The order matters: tests join these parts with ";" to get an entry as it stands in a log,
    // and the readers split it again by position.
    return {stamp,
            srv + "ava/solid-health/" + file,
            srv + owner + "/profile/card#me",
            QStringLiteral("Read"),
            srv + actor + "/profile/card#me",
            "https://elsewhere.example/bob/profile/card#me",
            details};
}

// Two days: 05 March with two records, 06 March with one.
PermissionLogByDate twoDays() {
    // The search and table tests rely on who is named where: "nurse" and "diary" stand only on 05
    // March, "gp" on both days, and "notes" only on 06 March. The details one, two and three tell
    // the rows apart.
    PermissionLogByDate days;
    // The key must be the day of the stamps in it, written as the log's grouping writes it:
    // 20240305 becomes "05 March 2024".
    days.insert("05 March 2024", {record("20240305T101500", "diary.ttl", "ava", "nurse", "one"),
                                  record("20240305T120000", "blood.ttl", "ava", "gp", "two")});
    days.insert("06 March 2024", {record("20240306T090000", "notes.txt", "ava", "gp", "three")});
    return days;
}

// Wraps raw entries in a Turtle document, one statement for each value, so that a test can hand
// over whole logs as plain lists. Only quotes and line feeds are escaped, so a value given here
// must hold no backslash.
QString logTurtle(const QStringList &values) {
    // The title statement is not a log entry, so a document made from an empty list is valid
    // Turtle that yields no records.
    QString text = QStringLiteral("@prefix l: <https://app.example/logid#> .\n"
                                  "<#doc> a <https://app.example/logid#Log> ;\n"
                                  "  <http://purl.org/dc/terms/title> \"Permissions Log\" .\n");
    // The first value gets the subject #e1, the second #e2, and so on. The grouping test adds
    // another statement about #e2 and counts on this numbering.
    int id = 0;
    for (const QString &value : values) {
        QString escaped = value;
        escaped.replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
        // The number is filled in before the value. The other way round, a "%1" inside a value
        // would be taken for the number's place.
        text += QStringLiteral("<#e%1> l:log \"%2\" .\n").arg(++id).arg(escaped);
    }
    return text;
}

// A log as a clinic's apps write it: short entries, and one with a long file
// name and long details.
QStringList realisticLog() {
    // Holds its own closing ";", so it can be put straight between two parts of an entry.
    const QString ava = srv + "ava/profile/card#me;";
    return {"20240305T101500;" + srv + "ava/solid-health/medical/diary.ttl;" + ava + "Read;" + srv +
                "nurse/profile/card#me;" + srv + "nurse/profile/card#me;Routine check",
            "20240930T143000;" + srv +
                "ava/solid-health/medical/2024-09-30_blood-glucose-readings_after-the-clinic-"
                "visit.ttl;" +
                ava + "Append;" + srv + "gp/profile/card#me;" + srv +
                "pharmacy/profile/card#me;Shared for the diabetes review: the clinic may read "
                "the readings until the end of the month"};
}

// The same long file name in the sharing log, beside a short one.
QString realisticSharingLog() {
    // Sharing-log JSON maps each resource's address to an object whose keys are WebIDs. The empty
    // objects under the WebIDs are enough, as the reader passes over what they hold.
    return "{\"" + srv +
           "ava/solid-health/medical/2024-09-30_blood-glucose-readings_after-the-clinic-"
           "visit.ttl\": {\"" +
           srv + "pharmacy/profile/card#me\": {}}, \"" + srv +
           "ava/solid-health/medical/diary.ttl\": {\"" + srv + "nurse/profile/card#me\": {}}}";
}

// Makes the screen fill the window's page.
void fill(KitWindow &window, QWidget *screen) {
    // Made with the page as its parent, the layout belongs to the page, which must have none yet:
    // call this once for each window. With no margins, a width the screen measures is the window's
    // own, which the column tests compare to the pixel.
    auto *layout = new QVBoxLayout(window.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
}

// A table as a patient sees it in `room` pixels: every heading whole on one
// line, the columns in `whole` (dates, times) never cut short, a scroll bar
// only when `scrolls`, and, while a text is cut short, no strip left empty:
// the room is all shown, the columns fill it, and no column whose texts are
// whole is wider than they need. `shown` is the width the table is shown in
// (the scroll area's viewport) and `bar` its sideways scroll bar. Answers
// whether a text is cut short.
bool verifyColumnsShareTheWidth(const QTableView *view, const QScrollBar *bar, int shown, int room,
                                bool scrolls, const QList<int> &whole) {
    // Works in two passes. The first goes over the columns, checks headings and whole columns, and
    // gathers what each column needs and the width used. The second judges the table as one:
    // heading height, scroll bar, total width, and how the room was shared.
    const QHeaderView *heading = view->horizontalHeader();
    const QAbstractItemModel *model = view->model();
    int used = 0;
    bool cut = false;
    QList<int> needs;
    for (int column = 0; column < model->columnCount(); ++column) {
        // The width that the column's widest cell asks for, found by asking the view for each
        // row's size hint. It stays 0 in a table without rows, where then only the heading counts.
        int widest = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            widest = std::max(widest, view->sizeHintForIndex(model->index(row, column)).width());
        const int width = view->columnWidth(column);
        const int headingWidth = heading->sectionSizeHint(column);
        const QString name = model->headerData(column, Qt::Horizontal).toString();
        // QVERIFY2 leaves the function around it with a plain return when it fails, which a
        // function that answers a bool cannot hold. The lambda takes that return, and
        // currentTestFailed() then tells this function to stop.
        [&] {
            QVERIFY2(
                width >= headingWidth,
                qPrintable(
                    QStringLiteral("\"%1\" cut: %2 < %3").arg(name).arg(width).arg(headingWidth)));
            QVERIFY2(
                !whole.contains(column) || width >= widest,
                qPrintable(QStringLiteral("%1 cut: %2 < %3").arg(name).arg(width).arg(widest)));
        }();
        // A failed check inside the lambda ends only the lambda, so without this test the loop
        // would go on and report further failures for the same table.
        if (QTest::currentTestFailed())
            return cut;
        cut = cut || width < widest;
        // -1 marks a column with a text cut short, for which the last loop sets no upper limit.
        // The others keep the larger of text and heading: texts of 60 under a heading of 90 need
        // 90.
        needs.append(width < widest ? -1 : std::max(widest, headingWidth));
        used += width;
    }
    // This pass runs only when no column failed, so its sums cover the whole table.
    [&] {
        QCOMPARE(heading->height(), heading->sizeHint().height()); // one line
        QCOMPARE(bar->isVisible(), scrolls);
        // With a scroll bar the columns must really be wider than what is shown, or the bar would
        // have nothing to scroll. Without one the sum must match to the pixel: neither a strip
        // left over nor a column running out of sight.
        if (scrolls)
            QVERIFY(used > shown);
        else
            QCOMPARE(used, shown); // the last column takes the rest
        // While all texts are whole, spare width takes nothing from anyone, so the stricter checks
        // below do not apply.
        if (!cut)
            return;
        // A text may be cut short only once the table has been given all of its room. A table 380
        // wide in a room of 400 would fail here.
        QCOMPARE(shown, room);
        // A column whose texts are whole may be at most 16 pixels wider than its need. One that
        // needs 90 passes at 106 and fails at 107, since the excess could have gone to a text that
        // is cut short.
        for (int column = 0; column < needs.size(); ++column)
            QVERIFY2(needs.at(column) < 0 || view->columnWidth(column) <= needs.at(column) + 16,
                     qPrintable(QStringLiteral("column %1 holds %2 beside a cut text: needs %3")
                                    .arg(column)
                                    .arg(view->columnWidth(column))
                                    .arg(needs.at(column))));
    }();
    return cut;
}

// The same for a table in its box, which is as wide as the table's columns
// or the box.
bool verifyColumnsShareTheWidth(const ScrollingTable *box, int room, bool scrolls,
                                const QList<int> &whole) {
    // Here the box scrolls and the table inside it is laid out at full width, so the bar and the
    // visible width are taken from the box and not from the view.
    const QTableView *view = box->table();
    const bool cut = verifyColumnsShareTheWidth(view, box->horizontalScrollBar(), box->viewport()->width(),
                                                room, scrolls, whole);
    if (QTest::currentTestFailed())
        return cut;
    [&] {
        // Columns of 500 in a viewport of 400 make the table 500 wide, and the box scrolls over
        // it; columns of 300 leave it at 400, so that it fills the box.
        QCOMPARE(view->width(), std::max(view->horizontalHeader()->length(), box->viewport()->width()));
        if (cut)
            QCOMPARE(box->width(), room);
    }();
    return cut;
}

// The dates of the log's table that are not shown whole: each must fit its
// column on one line, or on two, broken at its last blank, with the room a
// cell keeps around its text.
QStringList datesNotWhole(const QTableView *view) {
    // Works from font metrics and not from the cell's size hint, because a date may be broken over
    // two lines, so its width on one line alone does not decide. An empty list means that all
    // dates are whole.
    const QFontMetrics metrics = view->fontMetrics();
    // Column 0 holds the dates. The 24 pixels are the blank room a cell keeps, so a column of 120
    // leaves 96 for the text.
    const int room = view->columnWidth(0) - 24;
    QStringList cut;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QString date = view->model()->index(row, 0).data().toString();
        // The last blank parts the year from the rest: "30 September 2024" breaks into "30
        // September" and "2024".
        const qsizetype blank = date.lastIndexOf(u' ');
        const bool oneLine = metrics.horizontalAdvance(date) <= room;
        // A date without a blank gives -1 here and so has only the one-line way to fit. Otherwise
        // both pieces must fit, each by itself, with the blank between them dropped.
        const bool twoLines = blank > 0 && metrics.horizontalAdvance(date.left(blank)) <= room &&
                              metrics.horizontalAdvance(date.mid(blank + 1)) <= room;
        if (!oneLine && !twoLines)
            cut.append(date);
    }
    return cut;
}

// The same for the log's table, which scrolls itself: its times whole, its
// dates whole on one line or two.
bool verifyColumnsShareTheWidth(const PermissionLogTable *table, int room, bool scrolls) {
    // The log's table scrolls by its own bar, unlike the boxed one. Only column 1, the time, is
    // named as never cut; column 0 is left out because a date may go onto two lines, and it is
    // checked afterwards by datesNotWhole().
    const QTableView *view = table->table();
    const bool cut = verifyColumnsShareTheWidth(view, view->horizontalScrollBar(),
                                                view->viewport()->width(), room, scrolls, {1});
    if (QTest::currentTestFailed())
        return cut;
    [&] {
        const QStringList dates = datesNotWhole(view);
        QVERIFY2(dates.isEmpty(), qPrintable(dates.join(u',')));
    }();
    return cut;
}

// Writes the members as "resource>WebID", parted by ";", so that a test row can hold the whole
// expected answer, order included, in one string. No members give the empty string.
QString joined(const QList<models::SharedResource> &members) {
    QStringList texts;
    for (const auto &member : members)
        texts.append(member.resourceUrl + u'>' + member.webId);
    return texts.join(u';');
}

// Writes the map as "file=receiver", parted by ";", in the map's own order. An empty map gives the
// empty string, which is what the row without JSON expects.
QString joined(const models::OrderedMap<QString> &map) {
    QStringList texts;
    for (const auto &[file, receiver] : map)
        texts.append(file + u'=' + receiver);
    return texts.join(u';');
}

// Makes a future that already holds its answer, to stand for a folder chooser that has been
// closed. An answer without a value means that the user cancelled.
QFuture<std::optional<QString>> answered(std::optional<QString> folder) {
    QPromise<std::optional<QString>> promise;
    promise.start();
    promise.addResult(folder);
    // Must come before the promise goes out of scope: a QPromise destroyed unfinished cancels its
    // future, and the caller would then see no answer at all. The result lives in state shared
    // with the future, so it outlasts the promise.
    promise.finish();
    return promise.future();
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with "_data" adds, so a new
// case is usually one new row. Slots that build widgets show them and wait for them to be exposed
// before measuring, since widths are settled only by the layout. Reader and text tests need no
// window.
class TestSharingTables : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test, so that the widgets of all tests are built and measured in
    // the app's look.
    void initTestCase() { applyAppTheme(*qApp); }
    // Runs after each test and each of its rows, failed ones too. The chooser set in
    // exportDialogs() refers to local variables of that slot, which are gone once it returns.
    void cleanup() { setFolderChooser({}); }

    // Each row gives a sharing-log text and the members expected of it, in the form joined()
    // writes. An empty text counts as a log without members, and is not refused.
    void sharingLogReader_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("members"); // "!" when the text is refused
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("empty object") << " {} "
                                      << "";
        // zed stands first in the text and amy first in the alphabet. The answer is zed, so a
        // parser that sorts an object's keys would fail this row.
        QTest::newRow("first WebID in text order")
            << "{\"https://p/a.ttl\": {\"https://s/zed/profile/card#me\": {}, "
               "\"https://s/amy/profile/card#me\": {}}}"
            << "https://p/a.ttl>https://s/zed/profile/card#me";
        // The same for the resources: z.ttl comes before a.ttl, as written. The values 1 and null
        // show that only the WebID keys matter, not what stands under them.
        QTest::newRow("members keep the text's order")
            << "{\"https://p/z.ttl\": {\"w1\": 1}, \"https://p/a.ttl\": {\"w2\": null}}"
            << "https://p/z.ttl>w1;https://p/a.ttl>w2";
        // Both entries are kept, each with its own WebID. A parser that stores objects as maps
        // would keep only one of the two.
        QTest::newRow("a resource twice") << "{\"u\": {\"w1\": {}}, \"u\": {\"w2\": {}}}"
                                          << "u>w1;u>w2";
        // The strings hold "}" and an escaped quote followed by "}", so counting braces without
        // following the strings would end the object too soon. w2 is passed over too, because only
        // the first WebID of a resource is taken.
        QTest::newRow("values under the WebIDs are passed over")
            << "{\"u\": {\"w1\": {\"a\": [1, {\"b\": \"}\"}], \"c\": \"x\\\"}y\"}, \"w2\": 3}, "
               "\"v\": {\"w3\": []}}"
            << "u>w1;v>w3";
        QTest::newRow("escapes") << "{\"https:\\/\\/p\\/caf\\u00e9.ttl\": {\"w\\\"1\": true}}"
                                 << "https://p/café.ttl>w\"1";
        // u has nobody to show and is dropped, and reading goes on to v.
        QTest::newRow("a resource with no WebID") << "{\"u\": {}, \"v\": {\"w\": {}}}"
                                                  << "v>w";
        // A text that ends in the middle is refused as a whole; the part that could be read is not
        // answered.
        QTest::newRow("cut short") << "{\"u\": {\"w\": "
                                   << "!";
        QTest::newRow("an array") << "[{\"u\": {}}]"
                                  << "!";
        QTest::newRow("a value that is no object") << "{\"u\": \"w\"}"
                                                   << "!";
    }
    // The same slot serves accepted and refused texts: a refusal shows as a ReaderError, an
    // accepted text as its joined members.
    void sharingLogReader() {
        QFETCH(QString, text);
        QFETCH(QString, members);
        try {
            QCOMPARE(joined(models::readSharingLog(text)), members);
        } catch (const models::ReaderError &) {
            // Written so that a refusal fails in rows that expect members: "!" is then compared
            // with those members. In rows that expect "!", a text that is accepted fails above
            // instead.
            QCOMPARE(QStringLiteral("!"), members);
        }
    }

    // From the log's text to what the table shows: the file's bare name, and the receiver's pod
    // name with a capital. The expected rows are in the form joined() writes for a map.
    void sharingTableMap_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows");
        // Two resources share the name x.ttl. The later one replaces the receiver but keeps the
        // earlier one's place, so x.ttl stays first and reads Dan, not Bob.
        QTest::newRow("one file name in two folders")
            << "{\"https://p/a/x.ttl\": {\"https://s/bob/profile/card#me\": {}}, "
               "\"https://p/other.ttl\": {\"https://s/cy/profile/card#me\": {}}, "
               "\"https://p/b/x.ttl\": {\"https://s/dan/profile/card#me\": {}}}"
            << "x.ttl=Dan;other.ttl=Cy";
        // The name is what follows the last slash, and a folder's address ends in one, so its name
        // is empty and the row still appears.
        QTest::newRow("a folder")
            << "{\"https://p/folder/\": {\"https://s/bob/profile/card#me\": 1}}"
            << "=Bob";
        // Where no pod name can be taken from the WebID, it is shown whole and with its letters as
        // they are.
        QTest::newRow("a WebID without a pod name") << "{\"https://p/f.ttl\": {\"mailto:a@b\": 1}}"
                                                    << "f.ttl=mailto:a@b";
        // Unlike the reader, the table's map does not throw: a text that is no JSON gives a table
        // without rows.
        QTest::newRow("no JSON") << "not json"
                                 << "";
    }
    void sharingTableMap() {
        QFETCH(QString, text);
        QFETCH(QString, rows);
        QCOMPARE(joined(plovar::sharingTableMap(text)), rows);
    }

    // The table holds every entry of the map, in its order, under its two
    // headings, in rows of one height: its height is counted from them.
    void theSharedFilesTableShowsTheMap() {
        models::OrderedMap<QString> map;
        for (int i = 0; i < 3; ++i)
            map.insert(QStringLiteral("file-%1.ttl").arg(i), QStringLiteral("Receiver %1").arg(i));
        QWidget page;
        // The name given here goes to the table inside, not to the box around it, which is how the
        // column test can tell this table from others.
        ScrollingTable *box = buildSharedFilesTable(map, &page, QStringLiteral("sharedByMeTable"));
        QTableView *table = box->table();
        QCOMPARE(table->objectName(), QStringLiteral("sharedByMeTable"));
        const QAbstractItemModel *model = table->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Receiver"));
        QVERIFY(model->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        // Compared as a whole list, so a missing row, an extra one and a wrong order all show up
        // in one message.
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->index(row, 0).data().toString() + " -> " +
                        model->index(row, 1).data().toString());
        QCOMPARE(rows, (QStringList{"file-0.ttl -> Receiver 0", "file-1.ttl -> Receiver 1",
                                    "file-2.ttl -> Receiver 2"}));
        // To the pixel: the heading and three rows, with no strip left over below the last row.
        QCOMPARE(table->height(), table->horizontalHeader()->height() + 3 * sharedFilesRowHeight);
    }

    void theLogIsGroupedByDayInFileOrder() {
        // a and c fall on 05 March and b on 06 March, with b between the others in the log, so
        // grouping has to bring c back to a day that is already there.
        const PermissionRecord a = record("20240305T101500", "a.ttl", "ava", "nurse");
        const PermissionRecord b = record("20240306T090000", "b.ttl", "ava", "gp");
        const PermissionRecord c = record("20240305T180000", "c.ttl", "ava", "gp", "x;y");
        // Of these six, three are kept: the third has too few parts, the fifth repeats a, and the
        // sixth names a 99th of March. c is joined from seven parts but holds eight once split,
        // because its details are "x;y".
        const QStringList values{a.join(u';'), b.join(u';'), "20240305T101500;too;few",
                                 c.join(u';'), a.join(u';'), "20240399T101500;a;b;c;d;e;f"};
        QString text = logTurtle(values);
        // A statement about a blank node, and a second value on one subject.
        text += "[] <https://app.example/logid#log> \"" + b.join(u';') + "\" .\n";
        // logTurtle() gave b the subject #e2, so this is a second value beside it, and 06 March
        // counts two: b and this one. The blank node above only repeats b and adds nothing.
        text += "<#e2> <https://app.example/logid#log> \"" +
                record("20240306T100000", "d.ttl", "ava", "gp").join(u';') + "\" .\n";
        const PermissionLogByDate days = models::groupPermissionLog(text);
        // The order of the days is that in which the log first names them.
        QCOMPARE(days.keys(), (QStringList{"05 March 2024", "06 March 2024"}));
        // The details keep their ";".
        QCOMPARE(days.value("05 March 2024"), (QList<PermissionRecord>{a, c}));
        // The eighth piece went back into the details, so a record has seven parts here too.
        QCOMPARE(days.value("05 March 2024").last().size(), 7);
        QCOMPARE(days.value("06 March 2024").size(), 2);
        // A log without entries and an empty text are both empty logs, and only Turtle that cannot
        // be parsed, here an address that is never closed, throws.
        QVERIFY(models::groupPermissionLog(logTurtle({})).isEmpty());
        QVERIFY(models::groupPermissionLog({}).isEmpty());
        QVERIFY_THROWS_EXCEPTION(models::ReaderError, models::groupPermissionLog("<a> <b"));
    }

    // A record can be shown when it has at least seven parts and its stamp is a real date and time
    // of the form YYYYMMDDTHHMMSS. The single letters show that the other parts are not looked
    // into.
    void recordsThatCanBeShown_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("seven parts") << "20240305T101500;a;b;c;d;e;f" << true;
        // More than seven is allowed, since a ";" in the details splits them into further pieces.
        QTest::newRow("eight parts") << "20240305T101500;a;b;c;d;e;f;g" << true;
        QTest::newRow("six parts") << "20240305T101500;a;b;c;d;e" << false;
        QTest::newRow("29 February of a leap year") << "20240229T000000;a;b;c;d;e;f" << true;
        // Eight digits are not enough: the day must exist in its month and year. 29 February
        // passes in 2024, a leap year.
        QTest::newRow("30 February") << "20240230T101500;a;b;c;d;e;f" << false;
        QTest::newRow("month 13") << "20241305T101500;a;b;c;d;e;f" << false;
        // Hours run from 00 to 23, so 24 is refused although some formats allow it for midnight.
        QTest::newRow("hour 24") << "20240305T240000;a;b;c;d;e;f" << false;
        QTest::newRow("no T") << "20240305 101500;a;b;c;d;e;f" << false;
        // This stamp has the right length and its T in the right place, so only a check that each
        // place holds a digit catches it. Number parsing alone would take "+202" for a number.
        QTest::newRow("a sign") << "+2024035T101500;a;b;c;d;e;f" << false;
        // 13 characters, with no seconds: the stamp must be complete.
        QTest::newRow("short") << "20240305T1015;a;b;c;d;e;f" << false;
    }
    void recordsThatCanBeShown() {
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QCOMPARE(models::isPermissionRecord(text.split(u';')), shown);
    }

    // Log texts as anyone may append them, and what the page makes of them:
    // each day as "date: details, details".
    void logTexts_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("days");
        // All that stands between the stamp and the details, five parts with their closing ";", so
        // a stamp in front and a text behind make a full entry of seven.
        const QString parts = "http://localhost:3000/ava/x.ttl;" + srv + "ava/profile/card#me;Read;" +
                              srv + "gp/profile/card#me;" + srv + "nurse/profile/card#me;";
        const QString d1 = "20240305T101500;" + parts;
        const QString d2 = "20240306T090000;" + parts;
        // Five entries give three rows. The three equal ones of 05 March show once, in the place
        // of the first, also where another day's entry stands between them; the same details on 06
        // March are a record of their own.
        QTest::newRow("the same record twice on a day, and once more later")
            << QStringList{d1 + "one", d1 + "two", d1 + "one", d2 + "one", d1 + "one"}
            << QStringList{"05 March 2024: one, two", "06 March 2024: one"};
        // One second apart is enough: entries count as the same only when all of their parts are
        // equal, so "one" shows twice.
        QTest::newRow("records that differ only in a part")
            << QStringList{d1 + "one", "20240305T101501;" + parts + "one"}
            << QStringList{"05 March 2024: one, one"};
        // Two ";" in a row survive as well, so the details are put together again exactly and no
        // empty piece is dropped.
        QTest::newRow("\";\" inside the details")
            << QStringList{d1 + "a;b;;c", d1 + "a;b"}
            << QStringList{"05 March 2024: a;b;;c, a;b"};
        // Such a character can reverse how the text around it is displayed, so a log entry could
        // look like another one. The page shows a visible mark in its place: U+202E becomes
        // "[U+202E]".
        QTest::newRow("bidirectional controls shown as marks")
            << QStringList{d1 + QString::fromUtf16(u"\u202Ecinilc \u2066x\u2069 \u200F"),
                           d2 + QString::fromUtf16(u"\u061Cx")}
            << QStringList{"05 March 2024: [U+202E]cinilc [U+2066]x[U+2069] [U+200F]",
                           "06 March 2024: [U+061C]x"};
        QTest::newRow("too few parts") << QStringList{"20240305T101500;a;b;c;d;e", d2 + "kept"}
                                       << QStringList{"06 March 2024: kept"};
        // The second stamp has 15 characters like a good one but its T is one place too early, and
        // the third has hour 25 and minute 60. The entry after the five bad ones is still kept, so
        // a bad entry does not stop the reading.
        QTest::newRow("bad dates")
            << QStringList{"20240230T101500;" + parts + "x", "2024035T1015000;" + parts + "x",
                           "20240305T256000;" + parts + "x", "yesterday;" + parts + "x",
                           ";" + parts + "x", d1 + "kept"}
            << QStringList{"05 March 2024: kept"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }
    void logTexts() {
        QFETCH(QStringList, values);
        QFETCH(QStringList, days);
        QStringList shown;
        for (const auto &[date, day] : models::groupPermissionLog(logTurtle(values))) {
            QStringList details;
            for (const PermissionRecord &record : day) {
                // Holds for each row, those with ";" in their details included; otherwise last()
                // would be just the final piece of the details.
                QCOMPARE(record.size(), 7);
                details.append(record.last());
            }
            shown.append(date + ": " + details.join(", "));
        }
        QCOMPARE(shown, days);
    }

    // Every bidirectional control shows as its mark, in any part; the
    // characters beside them in Unicode stay as they are.
    void everyBidirectionalControlIsMarked_data() {
        // The rows are made in two loops, one for the characters that are marked and one for those
        // that are not, and are named by the code point.
        QTest::addColumn<char16_t>("character");
        QTest::addColumn<bool>("marked");
        for (const char16_t c : {u'\u061C', u'\u200E', u'\u200F', u'\u202A', u'\u202B', u'\u202C',
                                 u'\u202D', u'\u202E', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
            QTest::addRow("U+%04X", unsigned(c)) << c << true;
        // These are the nearest characters on either side of each marked run: 200D and 2010 around
        // 200E and 200F, 2065 and 206A around 2066 to 2069. A range that reaches one character too
        // far fails here.
        for (const char16_t c : {u'\u061B', u'\u061D', u'\u200D', u'\u2010', u'\u2029', u'\u202F',
                                 u'\u2065', u'\u206A'})
            QTest::addRow("U+%04X beside them", unsigned(c)) << c << false;
    }
    void everyBidirectionalControlIsMarked() {
        QFETCH(char16_t, character);
        QFETCH(bool, marked);
        const QString c(QChar{character});
        // The character stands at the end of one part, and both inside and at the end of the
        // details, so marking only the first one found, or only one part, would fail.
        const PermissionRecord record =
            models::permissionRecord("20240305T101500;u" + c + ";o;a;x;y;de" + c + "tails" + c);
        // Four hexadecimal digits, filled up with zeros and in capitals: 0x61C gives "[U+061C]".
        const QString mark =
            QStringLiteral("[U+%1]").arg(unsigned(character), 4, 16, QChar(u'0')).toUpper();
        const QString shown = marked ? mark : c;
        QCOMPARE(record.value(1), "u" + shown);
        QCOMPARE(record.value(6), "de" + shown + "tails" + shown);
    }

    // Only the newest records of a long log are kept, and that is told.
    void theNewestRecordsAreKept() {
        // Five records on five days, from 1 to 5 March, the oldest first as a log grows. Both
        // places of the number in the text are filled by the one arg(): i = 0 gives 20240301 and
        // r1.
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values.append(QStringLiteral("2024030%1T101500;u;o;a;x;y;r%1").arg(i + 1));
        bool cut = false;
        // With a limit of 2 the records of 4 and 5 March stay, in the log's order, and cut becomes
        // true.
        PermissionLogByDate days = models::groupPermissionLog(logTurtle(values), 2, &cut);
        QVERIFY(cut);
        QCOMPARE(days.keys(), (QStringList{"04 March 2024", "05 March 2024"}));
        // As many records as the limit are not too many. cut still holds true from the call
        // before, so this also shows that the function sets it back to false.
        days = models::groupPermissionLog(logTurtle(values), 5, &cut);
        QVERIFY(!cut);
        QCOMPARE(days.size(), 5);
    }

    // The end of a log read apart from its head: reading starts at the first
    // whole statement, under the head's prefixes.
    void theEndOfALog_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QStringList>("details"); // "!" when nothing can be read
        // Three statements, the second made to mislead: its value holds an escaped quote, a full
        // stop and an escaped line feed, and the statement goes on over a second line. A search
        // for a full stop or a line feed alone would take one of these for a statement's end.
        const QByteArray entries = "<#e1> l:log \"20240305T101500;u;o;a;x;y;first\".\n"
                                   "<#e2> l:log \"20240305T111500;u;o;a;x;y;second; with \\\" "
                                   "and .\\n\";\n    l:note \"x\".\n"
                                   "<#e3> l:log \"20240305T121500;u;o;a;x;y;third\".\n";
        // Drops the first ten characters, so the text starts inside the predicate of #e1. That
        // entry is lost, and reading starts at #e2.
        QTest::newRow("cut inside the first statement")
            << entries.mid(10) << QStringList{"second; with \" and .\n", "third"};
        // The text starts in the indent of the second line of #e2. That line looks whole but has
        // no subject of its own, so reading must wait for #e3.
        QTest::newRow("cut inside a statement's second line")
            << entries.mid(entries.indexOf("l:note") - 2) << QStringList{"third"};
        // The text starts with the line feed before #e3, so the first statement after the cut is
        // whole and must not be lost.
        QTest::newRow("cut just before a line")
            << entries.mid(entries.indexOf("<#e3>") - 1) << QStringList{"third"};
        // The last twelve characters hold only the tail of the third value. That is an empty
        // answer and no error, since the text simply ends before another statement starts.
        QTest::newRow("nothing after the cut") << entries.right(12) << QStringList{};
        // Here line after line follows and none starts a statement, so the text cannot be read at
        // all. This is told as an error, unlike the short rest in the row before.
        QTest::newRow("no statement starts")
            << QByteArray("x\n") + QByteArray("    l:note \"x\";\n").repeated(70)
            << QStringList{"!"};
    }
    void theEndOfALog() {
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, details);
        // Ends in the middle of an entry, as a part cut by its number of bytes would. Both ways of
        // declaring a prefix stand in it, and the entries of the tail need the first one, "l:".
        const QByteArray head = "@prefix l: <https://app.example/logid#> .\n"
                                "PREFIX dc: <http://purl.org/dc/terms/>\n"
                                "<#doc> dc:title \"Permissions Log\" .\n<#e0> l:log \"";
        // The three steps of reading a long log: take the prefix declarations from the head, read
        // the tail's values under them, then group the values. With -1 as the limit all of a row's
        // values come back, and the null pointer stands for a caller who does not ask whether
        // records were left out.
        QStringList read;
        try {
            for (const auto &[date, day] :
                 models::groupPermissionLogValues(
                     models::permissionLogTailValues(models::permissionLogDeclarations(head), tail),
                     -1, nullptr))
                for (const PermissionRecord &record : day)
                    read.append(record.last());
        } catch (const models::ReaderError &) {
            read.append("!");
        }
        QCOMPARE(read, details);
    }

    // A part sent for a log's end or head counts only when its Content-Range
    // is of the file the HEAD told of (any when not told), the body is all of
    // its range, and it runs to the file's last byte or from its first.
    void thePartsOfALog_data() {
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<qint64>("fileLength"); // -1: not told
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("head");
        // Bytes 100 to 199 are 100 bytes, which is the body's size, and 199 is the last byte of a
        // file of 200. The range does not start at 0, so it is an end and no head.
        QTest::newRow("the end") << QByteArray("bytes 100-199/200") << 100 << 200ll << true
                                 << false;
        // With -1 there is no length to compare with, and the total after the slash is taken as it
        // stands.
        QTest::newRow("the end, length not told")
            << QByteArray("bytes 100-199/200") << 100 << -1ll << true << false;
        // The one row that is both: it starts at byte 0 and runs to byte 199 of 200.
        QTest::newRow("the whole file") << QByteArray("bytes 0-199/200") << 200 << 200ll << true
                                        << true;
        // Capitals in the unit and extra blanks do not matter.
        QTest::newRow("unit in capitals, blanks around")
            << QByteArray(" Bytes  100-199/200 ") << 100 << 200ll << true << false;
        QTest::newRow("the start") << QByteArray("bytes 0-99/200") << 100 << 200ll << false
                                   << true;
        QTest::newRow("the middle") << QByteArray("bytes 50-149/200") << 100 << 200ll << false
                                    << false;
        // By itself this is a faultless answer: 242 bytes, from the first to the last of a file of
        // 242. It is refused only because the HEAD spoke of a much longer file.
        QTest::newRow("a whole file of another length, after a HEAD of 17 MiB")
            << QByteArray("bytes 0-241/242") << 242 << 17ll * 1024 * 1024 << false << false;
        // The length told was 200 and the header says 300, so byte 199 is not the end of the file
        // that this part comes from.
        QTest::newRow("the end of a longer file")
            << QByteArray("bytes 100-199/300") << 100 << 200ll << false << false;
        // The size of a range is last minus first plus one. With the largest signed 64-bit number
        // as the last byte that sum overflows, so the check must not rest on computing it.
        QTest::newRow("numbers whose sum overflows")
            << QByteArray("bytes 0-9223372036854775807/9223372036854775807") << 100
            << 9223372036854775807ll << false << false;
        // These do not fit into 64 bits, and must be refused rather than read as 0 or as some
        // shortened number.
        QTest::newRow("numbers past 64 bits")
            << QByteArray("bytes 0-99999999999999999999/99999999999999999999") << 100 << -1ll
            << false << false;
        // The body has the 101 bytes that the range promises, so only the check against the file's
        // length refuses it: the last byte of a file of 200 is number 199.
        QTest::newRow("past the end") << QByteArray("bytes 100-200/200") << 101 << 200ll << false
                                      << false;
        QTest::newRow("a body shorter than the range")
            << QByteArray("bytes 100-199/200") << 99 << 200ll << false << false;
        QTest::newRow("a body longer than the range")
            << QByteArray("bytes 100-199/200") << 101 << 200ll << false << false;
        // With "*" for the total nobody can tell whether byte 199 is the last, so the part does
        // not count, even though no length was told before.
        QTest::newRow("length not known") << QByteArray("bytes 100-199/*") << 100 << -1ll << false
                                          << false;
        QTest::newRow("nothing satisfied") << QByteArray("bytes */200") << 0 << 200ll << false
                                           << false;
        // 199 minus 200 plus one is 0, which matches the empty body, and 199 is the last byte.
        // Only a check that the first byte does not come after the last refuses it.
        QTest::newRow("first after last") << QByteArray("bytes 200-199/200") << 0 << 200ll
                                          << false << false;
        // Only digits count: Qt's number parsing by itself would take "+100" for 100.
        QTest::newRow("signed numbers") << QByteArray("bytes +100-199/200") << 100 << 200ll
                                        << false << false;
        QTest::newRow("none") << QByteArray() << 100 << 200ll << false << false;
        QTest::newRow("another unit") << QByteArray("items 100-199/200") << 100 << 200ll << false
                                      << false;
    }
    void thePartsOfALog() {
        QFETCH(QByteArray, contentRange);
        QFETCH(int, bodySize);
        QFETCH(qint64, fileLength);
        // QTEST compares with the column of that name in the current row, so one row checks both
        // questions on the same header and body.
        QTEST(models::partEndsAtFileEnd(contentRange, bodySize, fileLength), "end");
        QTEST(models::partStartsAtFileStart(contentRange, bodySize, fileLength), "head");
    }

    // A log over the read cap is read as its end and its head, two ranges
    // asked at once after the question for its length: the end under the
    // head's prefixes, whatever they are called. Parts that are not of the
    // file the HEAD told of are refused, as a pod that did not send the
    // newest part alone.
    void aLogOverTheCapIsReadAsItsEndUnderItsHeadsPrefixes_data() {
        QTest::addColumn<QByteArray>("head");   // the log's declarations and title
        QTest::addColumn<QByteArray>("prefix"); // of the entries' predicate
        QTest::addColumn<QString>("fault");     // of the pod's answers; "" for none
        // The address of the log's own predicates, written into the foreign head below so that its
        // prefix "perm" means the same as the app's "logid".
        const QByteArray ns = models::ns::logIdPredicates().toUtf8();
        // Taken from the app's own template for a new log, so the test follows that template when
        // its declarations change.
        const QByteArray own = models::initialFileBody(
                                   QLatin1String(models::layout::file::permissionsLog), {}, {})
                                   .toUtf8();
        // A comment line first and both ways of declaring a prefix, so reading the head must not
        // depend on the layout of the app's own files.
        const QByteArray foreign = "# kept by the clinic's record system\n"
                                   "PREFIX dct: <http://purl.org/dc/terms/>\n"
                                   "@prefix perm: <" +
                                   ns + "> .\n<#doc> dct:title \"Permissions Log\" .\n";
        QTest::newRow("the app's prefixes") << own << QByteArray("logid") << QString();
        QTest::newRow("prefixes of its own") << foreign << QByteArray("perm") << QString();
        // A fault names the part it spoils, then the Content-Range to send instead. The pod also
        // sends a body that fits the false header, so the header alone gives it away.
        QTest::newRow("an end that is a whole file of its own")
            << own << QByteArray("logid") << QStringLiteral("end: bytes 0-241/242");
        QTest::newRow("an end whose numbers overflow a sum")
            << own << QByteArray("logid")
            << QStringLiteral("end: bytes 0-9223372036854775807/9223372036854775807");
        // The range is right for what was asked, but the total of 65536 is not the length that the
        // HEAD gave.
        QTest::newRow("a head of a file of another length")
            << foreign << QByteArray("perm") << QStringLiteral("head: bytes 0-65535/65536");
        // Ends in a slash, so the pod fills in the file's true length. Size and total then agree,
        // and only the start at byte 1 instead of 0 is wrong.
        QTest::newRow("a head that is not the file's start")
            << foreign << QByteArray("perm") << QStringLiteral("head: bytes 1-65536/");
    }
    void aLogOverTheCapIsReadAsItsEndUnderItsHeadsPrefixes() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, prefix);
        QFETCH(QString, fault);
        // The same entries after either head: about 1.2 MiB, of which the
        // last MiB is read.
        QByteArray entries;
        // 1200 KiB is more than the 1024 KiB that are read, so the log is over the cap. Each entry
        // is one line of plain ASCII, which makes bytes and characters the same when the end is
        // cut off by bytes.
        for (int i = 0; entries.size() < 1200 * 1024; ++i)
            entries += "<#e" + QByteArray::number(i) + "> " + prefix +
                       ":log \"20240305T101500;" + srv.toUtf8() + "ava/solid-health/f" +
                       QByteArray::number(i) + ".ttl;" + srv.toUtf8() +
                       "ava/profile/card#me;Read;" + srv.toUtf8() + "gp/profile/card#me;" +
                       srv.toUtf8() + "nurse/profile/card#me;entry " + QByteArray::number(i) +
                       "\" .\n";
        const QByteArray file = head + entries;
        const QByteArray length = QByteArray::number(file.size());
        const qint64 readBytes = 1024 * 1024;
        // The entries whose statement starts inside the end that is read.
        QStringList newest;
        // The expected values are worked out here without the code under test: the last MiB of the
        // file, from the line after its first line feed.
        const QByteArray end = file.right(readBytes);
        for (const QByteArray &line : end.mid(end.indexOf('\n') + 1).split('\n')) {
            // The split leaves an empty piece behind the last line feed. In a line, the value
            // starts after the first quote, and the three characters taken off its end are the
            // quote, the blank and the full stop.
            if (!line.isEmpty())
                newest.append(QString::fromUtf8(line.mid(line.indexOf('"') + 1).chopped(3)));
        }

        // The pod: the file's length, and its parts as asked, unless the
        // fault answers a part with another Content-Range (the part of the
        // file that it names, its last number the file's length when none).
        CaptureServer pod;
        // Answers one part with status 206. The body is always cut by the header that is sent,
        // whether true or spoiled, so header and body fit together as far as the file allows.
        const auto part = [&](QByteArray told, const QByteArray &which) {
            if (fault.startsWith(QString::fromLatin1(which + ": "))) {
                // Skips the part's name and the ": " after it: from "end: bytes 0-241/242" the
                // text "bytes 0-241/242" remains.
                told = fault.mid(which.size() + 2).toLatin1();
                if (told.endsWith('/'))
                    told += length;
            }
            // Six characters for "bytes " and then up to the slash: "bytes 0-65535/1300000" gives
            // "0-65535".
            const QByteArray numbers = told.mid(6, told.indexOf('/') - 6);
            const qint64 first = numbers.left(numbers.indexOf('-')).toLongLong();
            // Keeps the body inside the file and at most 1 MiB long. For the row with the huge
            // numbers, first is 0 and last becomes 1048575, so nothing is cut beyond the file and
            // the header alone stays absurd.
            const qint64 last =
                std::min({numbers.mid(numbers.indexOf('-') + 1).toLongLong(),
                          qint64(file.size()) - 1, first + readBytes - 1});
            return CaptureServer::Canned{206, {{"Content-Range", told}},
                                         file.mid(first, last - first + 1)};
        };
        // Knows just three requests: HEAD for the length, the last MiB, and the first 64 KiB. All
        // others get 416, so a reading that asks for different ranges does not pass by luck.
        pod.respond = [&](const CapturedRequest &request) -> CaptureServer::Canned {
            const QByteArray range = request.header("Range");
            if (request.method == "HEAD")
                return {200, {{"Content-Length", length}}, {}};
            // A range that starts with a minus asks for the last so many bytes, whatever the
            // file's length.
            if (range == "bytes=-" + QByteArray::number(readBytes))
                return part("bytes " + QByteArray::number(file.size() - readBytes) + '-' +
                                QByteArray::number(file.size() - 1) + '/' + length,
                            "end");
            if (range == "bytes=0-65535")
                return part("bytes 0-65535/" + length, "head");
            return {416, {}, {}};
        };
        // Needs real keys, because a login without them fails before a request is sent and the pod
        // would see nothing.
        solid_oidc::AuthData auth;
        auth.rsaInfo = valueOf(solid_oidc::genRsaKeyPair());
        auth.accessToken = QStringLiteral("token");
        // Lowers the cap from 16 MiB so that a file of about 1.2 MiB is already over it. The
        // setting is shared by the whole process and must be in place before the reading starts.
        models::setPermissionLogReadMiB(1);
        // Sets 16 again however the slot ends, also when a check fails and returns early.
        // Otherwise later tests would read with the small cap.
        const auto restore = qScopeGuard([] { models::setPermissionLogReadMiB(16); });
        QFuture<models::PermissionLogRead> reading =
            models::readPermissionLog(auth, QString::fromLatin1(pod.url("/log.ttl")));
        QVERIFY(waitFor(reading));
        // Lists the requests as method, blank, range. A HEAD without a range leaves "HEAD " with
        // its blank, as the expected list has it.
        const auto asked = [&pod] {
            QStringList requests;
            for (const CapturedRequest &request : pod.requests())
                requests.append(
                    QString::fromLatin1(request.method + ' ' + request.header("Range")));
            requests.sort(); // the two ranges are asked at once
            return requests;
        };
        // In sorted order "-" comes before "0", so the end stands before the head. The list also
        // shows that nothing else was asked for: no GET of the whole file, and no second try.
        QTRY_COMPARE_WITH_TIMEOUT(
            asked(),
            (QStringList{"GET bytes=-" + QString::number(readBytes), "GET bytes=0-65535", "HEAD "}),
            30000);
        // The failing rows end here, since result() would throw on a failed future. The message is
        // the same for each fault and names the cap of 1 MiB.
        if (!fault.isEmpty()) {
            QCOMPARE(failureOf(reading), QStringLiteral("It is larger than 1 MiB, and the pod "
                                                        "did not send its newest part alone."));
            return;
        }
        const models::PermissionLogRead log = reading.result();
        // The values before the last MiB were left out, and the reading has to say so.
        QVERIFY(log.cut);
        // Makes sure that the expected list is really long. Were it empty by a mistake in this
        // test, the comparison below could pass without showing anything.
        QVERIFY(newest.size() > 3000);
        QCOMPARE(log.values, newest);
    }

    // The query is looked for in pod names on the user's server and in file names. Actions,
    // details, dates and the server's address give no match.
    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("days");
        const QStringList first{"05 March 2024"};
        // The log has "nurse" in small letters, so case does not matter.
        QTest::newRow("a pod name in capitals") << "NURSE" << first;
        // Matches "gp", who acted on both days.
        QTest::newRow("part of a pod name") << "g" << QStringList{"05 March 2024", "06 March 2024"};
        QTest::newRow("a file name") << "diary" << first;
        QTest::newRow("the owner, on every day")
            << "ava" << QStringList{"05 March 2024", "06 March 2024"};
        // Each record names bob as its sixth part, but on another server, and no day is found.
        QTest::newRow("a pod on another server") << "bob" << QStringList{};
        QTest::newRow("an action") << "read" << QStringList{};
        QTest::newRow("details") << "three" << QStringList{};
        QTest::newRow("a date") << "20240306" << QStringList{};
        QTest::newRow("the server's address") << "localhost" << QStringList{};
        // An empty text is contained in any other, so without a rule of its own this query would
        // match all days. It matches none.
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, days);
        const PermissionLogByDate matches = searchPermissionLog(twoDays(), query);
        QCOMPARE(matches.keys(), days);
        // A matching day comes back whole. "NURSE" is in just one record of 05 March, yet the
        // record of the gp on that day is answered too.
        for (const QString &day : days)
            QCOMPARE(matches.value(day), twoDays().value(day));
    }

    // A log that cannot be shown says why inside its card, and Try again
    // stands in the card too; it reads the log again.
    void anUnreadableLogSaysWhyInsideItsCard_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void anUnreadableLogSaysWhyInsideItsCard() {
        QFETCH(int, width);
        // The two widths are a phone's and a desktop's, where the card has little room or plenty
        // of it.
        KitWindow window(width);
        // A login without keys: every read fails before it is sent.
        auto *log = new PermissionLog(kitAuth(), kitWebId, {});
        fill(window, log);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // The first read has to be over and its own card in place before another reason is shown,
        // or its late answer could replace the card under test.
        QTRY_VERIFY_WITH_TIMEOUT(log->isLoaded(), 30000);
        log->showUnreadable(QStringLiteral("Connection closed"));
        // The card of the failed read goes; this one stays.
        QTRY_COMPARE_WITH_TIMEOUT(log->findChildren<ReadErrorCard *>().size(), 1, 30000);
        auto *card = log->findChild<ReadErrorCard *>("permissionLogUnreadable");
        QVERIFY(card);
        auto *panel = card->findChild<QWidget *>("errCardPanel");
        QVERIFY(panel);
        // Maps the part's top left corner into the panel's coordinates and asks for the whole
        // rectangle to be inside, so a button that hangs over the edge fails. A null pointer
        // answers false.
        const auto insidePanel = [panel](QWidget *part) {
            return part && part->isVisible() &&
                   panel->rect().contains(QRect(part->mapTo(panel, QPoint()), part->size()));
        };
        auto *reason = panel->findChild<QLabel *>("errCardMessage");
        QVERIFY(reason);
        QCOMPARE(reason->text(), QStringLiteral("Connection closed"));
        QVERIFY(insidePanel(reason));
        QVERIFY(insidePanel(card->tryAgainButton()));
        // Nothing of it stands outside the card.
        for (QLabel *label : log->findChildren<QLabel *>())
            QVERIFY(!label->isVisible() || label->text() != reason->text() || label == reason);
        // Must stand before the click, so that a read that ends at once is not missed.
        QSignalSpy loaded(log, &PermissionLog::loaded);
        card->tryAgainButton()->click();
        // The signal arrives again, which shows that the button starts another read and does not
        // just hide the card.
        QVERIFY(loaded.wait(10000));
    }

    // White space that a writer put in an entry hides nothing of its text: a
    // cell shows it on one line without the blanks at its ends, where its
    // column has room for it; the tooltip keeps it as written.
    // A read that fails says why in the words of the other pages: a pod that
    // closes the connection before it answers could not be reached (not the
    // network library's bare "Connection closed"); a status is the pod's.
    void aFailedReadSaysWhyInThePagesWords_data() {
        QTest::addColumn<bool>("closes"); // the pod closes every connection at once
        QTest::addColumn<QString>("reason");
        QTest::newRow("connection closed")
            << true << QStringLiteral("The pod could not be reached: Connection closed.");
        QTest::newRow("status 500") << false << QStringLiteral("The pod answered 500.");
    }
    void aFailedReadSaysWhyInThePagesWords() {
        QFETCH(bool, closes);
        QFETCH(QString, reason);
        RecordingServices services;
        // Port 0 lets the system choose a free one. Both servers are set up in each row, and the
        // row then picks the address of one of them.
        QTcpServer closing;
        QVERIFY(closing.listen(QHostAddress::LocalHost, 0));
        connect(&closing, &QTcpServer::newConnection, &closing, [&closing] {
            // One signal can stand for several waiting connections, so the loop takes them all. A
            // socket left in the queue would stay open and the read would hang instead of failing.
            while (QTcpSocket *socket = closing.nextPendingConnection()) {
                socket->close();
                socket->deleteLater();
            }
        });
        CaptureServer failing;
        failing.answerOthers({500, {}, {}});
        const QString pod = closes ? QStringLiteral("http://localhost:%1").arg(closing.serverPort())
                                   : QString::fromLatin1(failing.url({}));
        // A copy, because the keys are added next and the kit's shared login has to stay without
        // them.
        auto auth = std::make_shared<solid_oidc::AuthData>(*kitAuth());
        // With keys the request really goes out. Without them the read would fail earlier, for
        // another reason than the row describes.
        auth->rsaInfo = valueOf(solid_oidc::genRsaKeyPair());
        KitWindow window(1200);
        auto *log = new PermissionLog(auth, pod + "/ava/profile/card#me", {});
        fill(window, log);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QTRY_VERIFY_WITH_TIMEOUT(log->findChild<ReadErrorCard *>("permissionLogUnreadable"), 30000);
        auto *card = log->findChild<ReadErrorCard *>("permissionLogUnreadable");
        auto *shown = card->findChild<QLabel *>("errCardMessage");
        QVERIFY(shown);
        // Compared whole: the page's own sentence and its full stop around the network's words,
        // and for a status just the number.
        QCOMPARE(shown->text(), reason);
    }

    void cellsShowTheirTextWhateverItsWhiteSpace_data() {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a tab first") << "\tShared the file" << "Shared the file";
        QTest::newRow("blanks at both ends") << "   Shared   " << "Shared";
        // A carriage return with its line feed counts as one break, and each break becomes a
        // single blank.
        QTest::newRow("lines") << "Shared\r\nthe\nfile" << "Shared the file";
        QTest::newRow("tabs between") << "Shared\t\tthe file" << "Shared the file";
    }
    void cellsShowTheirTextWhateverItsWhiteSpace() {
        QFETCH(QString, details);
        QFETCH(QString, shown);
        PermissionLogByDate days;
        days.insert("05 March 2024",
                    {{"20240305T101500", srv + "ava/x.ttl", srv + "ava/profile/card#me", "Read",
                      srv + "gp/profile/card#me", srv + "cy/profile/card#me", details}});
        PermissionLogTable table;
        table.setRecords({}, days);
        // A window of 1200 less the side menu and the page's margins gives 920, enough for these
        // short texts to be shown whole.
        table.resize(1200 - 250 - 30, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTest::qWait(50);
        // Column 7 holds the details, the last of the record's parts.
        const QModelIndex cell = table.model()->index(0, 7);
        QCOMPARE(cell.data().toString(), shown);
        // The cell's text is changed for display only; the tooltip is made from the details as the
        // log has them.
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), plainToolTip(details));
        QTableView *view = table.table();
        // The cell's need must not be more than its column. A leading tab that still counted in
        // the measure would cut the text short here.
        QVERIFY(view->sizeHintForIndex(cell).width() <= view->columnWidth(7));
    }

    void tableRowsComeNewestDayFirstAndMatchingDaysAreTinted() {
        PermissionLogByDate days = twoDays();
        // A later record of 05 March joins its day, on top of that day's rows.
        days["05 March 2024"].append(record("20240305T200000", "late", "ava", "gp", "four"));
        // Chosen for the edges of the display: a resource without any slash, an owner different
        // from the others, and a ";" inside the details.
        days["05 March 2024"].append({"20240305T210000", "no-slash", srv + "cy/profile/card#me",
                                      "Write", "x", "y", "five;and more"});
        PermissionLogTable table;
        // The first argument is what the search found, the second all the records: the table shows
        // the second and tints the days that are in the first.
        table.setRecords(searchPermissionLog(days, "nurse"), days);
        PermissionLogModel *rows = table.model();
        const auto text = [rows](int row, int column) {
            return rows->index(row, column).data().toString();
        };
        const auto tip = [rows](int row, int column) {
            return rows->index(row, column).data(Qt::ToolTipRole).toString();
        };
        // Eight columns from seven parts, since the stamp fills two of them, date and time. From
        // the file on, a part's column is its place plus one: the details, at place 6, are in
        // column 7.
        QCOMPARE(rows->columnCount(), 8);
        QStringList details, tinted;
        for (int row = 0; row < rows->rowCount(); ++row) {
            details.append(text(row, 7));
            // Tinting is checked twice, by the colour that a cell gives and by the model's own
            // answer, so the two cannot drift apart.
            const bool tint = rows->index(row, 3).data(Qt::BackgroundRole).value<QBrush>().color() ==
                              PermissionLogTable::highlightColour();
            QCOMPARE(tint, rows->isTinted(row));
            if (tint)
                tinted.append(text(row, 7));
        }
        // Two rules of order at once: the later day is on top, and within a day the last record of
        // the log comes first. 05 March was one, two, four, five, so it reads backwards here.
        QCOMPARE(details, (QStringList{"three", "five;and more", "four", "two", "one"}));
        // All four rows of 05 March are tinted, though only "one" names the nurse, because a match
        // counts for the whole day.
        QCOMPARE(tinted, (QStringList{"five;and more", "four", "two", "one"}));
        // The time comes from the second half of the stamp: T210000 shows as 21:00:00.
        QCOMPARE(text(1, 1), QStringLiteral("21:00:00"));
        // With no slash to cut at, the whole address stands for the file's name.
        QCOMPARE(text(1, 2), QStringLiteral("no-slash"));
        QCOMPARE(text(1, 3), QStringLiteral("cy"));
        // Cells show short names, and the full address is in the tooltip, made by plainToolTip()
        // like the others.
        QCOMPARE(tip(1, 3), plainToolTip(srv + "cy/profile/card#me"));
        QCOMPARE(tip(0, 2), plainToolTip(srv + "ava/solid-health/notes.txt"));
        QCOMPARE(tip(1, 7), plainToolTip("five;and more"));
        QVERIFY(tip(0, 0).isEmpty() && tip(0, 1).isEmpty());
        QCOMPARE(text(0, 6), QStringLiteral("bob"));
        // Who acted is only what the entry says.
        QVERIFY2(tip(0, 5).contains(QLatin1String("not verified")), qPrintable(tip(0, 5)));
        // The tooltip starts with the WebID and then goes on with the note, so the last four
        // characters of the plain form are left out of the comparison.
        QVERIFY(tip(0, 5).startsWith(plainToolTip(srv + "gp/profile/card#me").chopped(4)));
        QVERIFY(rows->headerData(5, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .contains(QLatin1String("not verified")));
        QCOMPARE(rows->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Action by"));

        // A new search tints other rows without new rows.
        table.setMatches(searchPermissionLog(days, "notes"));
        QCOMPARE(rows->rowCount(), 5);
        QVERIFY(rows->isTinted(0) && !rows->isTinted(1) && !rows->isTinted(4));

        table.setRecords({}, {});
        QCOMPARE(rows->rowCount(), 0);
    }

    // Each row gives what the columns need, the least they may get, the room, and the widths
    // expected. The numbers are small enough to check by hand, and no widget is needed.
    void columnsShareTheWidth_data() {
        QTest::addColumn<QList<int>>("needed");
        QTest::addColumn<QList<int>>("floors");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        const QList<int> low{44, 44, 44, 44};
        // 130 needed of 300: the columns get their need and no more. fitColumns() hands out no
        // spare room, which here would be 170.
        QTest::newRow("room to spare") << QList<int>{50, 80} << low << 300 << QList<int>{50, 80};
        QTest::newRow("exactly") << QList<int>{50, 80} << low << 130 << QList<int>{50, 80};
        // 410 needed of 300. The two narrow columns keep their 60 and 70, and the widest gets the
        // rest: 300 - 130 = 170.
        QTest::newRow("the widest gives way")
            << QList<int>{60, 280, 70} << low << 300 << QList<int>{60, 170, 70};
        // 400 less the narrow 60 and 40 leaves 300, shared evenly: 150 and 150, although one
        // needed 280 and the other 250.
        QTest::newRow("two wide ones share")
            << QList<int>{60, 280, 250, 40} << low << 400 << QList<int>{60, 150, 150, 40};
        // An even share would be 30 each, below the floor of 44. The floors win, and the sum of
        // 132 is more than the room of 90.
        QTest::newRow("no narrower than the floor")
            << QList<int>{100, 100, 100} << low << 90 << QList<int>{44, 44, 44};
        // A floor is no minimum for a column that needs less: the first stays at 30, under its
        // floor of 44. The others share 90, 45 each.
        QTest::newRow("narrow ones stay")
            << QList<int>{30, 100, 100} << low << 120 << QList<int>{30, 45, 45};
        // A column kept whole has its need as its floor; the others give way
        // around it, to their own floors at most.
        QTest::newRow("a whole column stays")
            << QList<int>{130, 280, 280} << QList<int>{130, 90, 90} << 400
            << QList<int>{130, 135, 135};
        // The floors alone sum up to 370 in a room of 300. Each column stays at its floor, and it
        // is left to the table to scroll.
        QTest::newRow("floors wider than the room")
            << QList<int>{130, 280, 60, 280} << QList<int>{130, 90, 60, 90} << 300
            << QList<int>{130, 90, 60, 90};
        // Past maxColumnWidth only with room to spare, which goes to the long
        // texts, each up to its need, and fills the width to the pixel.
        QTest::newRow("a long file name takes the room")
            << QList<int>{2000, 100} << low << 880 << QList<int>{780, 100};
        // 900 less 100 leaves 800, so 400 each: that is just what the third needs, and the first
        // is cut from 500 to 400.
        QTest::newRow("two long texts share the room")
            << QList<int>{500, 100, 400} << low << 900 << QList<int>{400, 100, 400};
        // An even share of 800 would be 400, but the first needs only 300. What it leaves goes to
        // the third: 900 - 300 - 100 = 500.
        QTest::newRow("one needs less than its share")
            << QList<int>{300, 100, 1000} << low << 900 << QList<int>{300, 100, 500};
        // 601 does not divide by two. The odd pixel goes to the first column, so that the sum is
        // 601 and no strip stays empty.
        QTest::newRow("the last pixel")
            << QList<int>{1000, 1000} << low << 601 << QList<int>{301, 300};
        // After the 100 of the last column 400 are left, and the two long ones get 200 each,
        // however far their needs are over the cap.
        QTest::newRow("capped first when they do not fit")
            << QList<int>{2000, 2000, 100} << low << 500 << QList<int>{200, 200, 100};
        // The first column is to be kept whole, so the cap does not hold it back: it keeps its
        // 400, and the other gets the 200 left over.
        QTest::newRow("a floor over the cap")
            << QList<int>{400, 1000} << QList<int>{400, 90} << 600 << QList<int>{400, 200};
    }
    void columnsShareTheWidth() {
        QFETCH(QList<int>, needed);
        QFETCH(QList<int>, floors);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        // The room stands between the two lists in the call, unlike in the test's columns.
        QCOMPARE(TableColumns::fitColumns(needed, available, floors), widths);
    }

    // A 300-character file name, a long WebID and long details: at a
    // desktop's width every column still shows in the table, the long texts
    // cut short and whole in their tooltips; at a phone's width no column is
    // cut below a readable width (a date and a time never), and the table
    // scrolls sideways instead.
    void longCellsLeaveEveryColumnReadable_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("414") << 414 << true;
        QTest::newRow("1200") << 1200 << false;
    }
    void longCellsLeaveEveryColumnReadable() {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        // The name after the last slash has 304 characters, 300 and ".ttl", which puts it over the
        // length that a cell shows.
        const QString longFile = srv + "ava/solid-health/" + QString(300, u'f') + ".ttl";
        PermissionLogByDate days = twoDays();
        days["06 March 2024"].append({"20240306T100000", longFile,
                                      srv + QString(120, u'o') + "/profile/card#me", "Read",
                                      srv + "gp/profile/card#me", srv + "cy/profile/card#me",
                                      QString(400, u'd')});
        // Inserted last, so it becomes the table's first row. It also brings in the long date "30
        // September 2024", which the date column has to cope with at both widths.
        days.insert("30 September 2024",
                    {{"20240930T235959", srv + "a/b.ttl", srv + "ava/profile/card#me", "Read",
                      srv + "gp/profile/card#me", srv + "cy/profile/card#me", "x"}});
        PermissionLogTable table;
        table.setRecords({}, days);
        // The 30 pixels stand for the page's margins around the table.
        table.resize(width - 30, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTest::qWait(50);
        QTableView *view = table.table();
        const int shown = view->viewport()->width();
        int right = 0;
        for (int column = 0; column < 8; ++column) {
            // What the column would need to show its widest cell whole, measured by the view
            // itself as it would draw it.
            int widest = 0;
            for (int row = 0; row < table.model()->rowCount(); ++row)
                widest = std::max(
                    widest, view->sizeHintForIndex(table.model()->index(row, column)).width());
            // The dates whole on one line or two (below).
            const int least = column == 1   ? widest
                              : column == 0 ? 0
                                            : std::min(widest, table.columns().readableWidth());
            QVERIFY2(view->columnWidth(column) >= least,
                     qPrintable(QStringLiteral("column %1: %2 < %3")
                                    .arg(column)
                                    .arg(view->columnWidth(column))
                                    .arg(least)));
            // Even with a text of 400 characters in it, no column takes more than the cap in this
            // table, so the others keep their place.
            QVERIFY(view->columnWidth(column) <= TableColumns::maxColumnWidth);
            right += view->columnWidth(column);
        }
        QVERIFY2(datesNotWhole(view).isEmpty(), qPrintable(datesNotWhole(view).join(u',')));
        // Ties the readable width to the font in use: it has to hold at least a pod name of this
        // length, whatever the font's size.
        QVERIFY(table.columns().readableWidth() >=
                view->fontMetrics().horizontalAdvance("pharmacy"));
        if (scrolls) {
            QVERIFY2(right > shown, qPrintable(QStringLiteral("%1 <= %2").arg(right).arg(shown)));
            QVERIFY(view->horizontalScrollBar()->isVisible());
        } else {
            // Without scrolling the columns end exactly at the right edge, so none is hidden and
            // no strip is left.
            QCOMPARE(right, shown);
            QVERIFY(!view->horizontalScrollBar()->isVisible());
        }
        // Row 0 is the last day's; the long entry is the first below it.
        const QModelIndex file = table.model()->index(1, 2);
        // The model shortens the text before the view does, and marks the cut with one more
        // character: 304 become 300 and the sign.
        QCOMPARE(file.data().toString().size(), 300 + 1); // cut to 300 and "…"
        QCOMPARE(file.data(Qt::ToolTipRole).toString(), plainToolTip(longFile));
        QCOMPARE(table.model()->index(1, 7).data(Qt::ToolTipRole).toString(),
                 plainToolTip(QString(400, u'd')));
        QCOMPARE(view->textElideMode(), Qt::ElideRight);
    }

    // Realistic rows, a long file name and long details among them, in the
    // Log tab and the Sharing tab: at a phone's width the log scrolls
    // sideways, its dates and times whole; in the page beside the side menu
    // at 1200 and across a 1200 window nothing scrolls, no heading is cut,
    // and the width a column's texts do not need goes to the cut ones.
    void columnsShareTheirWidthBeforeTextsAreCut_data() {
        // The three widths are those of the whole window. The last column of the data speaks of
        // the Sharing tab alone; in the log some text is cut at all three widths.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("fileNameWhole"); // in the Sharing tab
        QTest::newRow("414") << 414 << true << false;
        QTest::newRow("1200 beside the side menu") << 1200 - 250 << false << true;
        QTest::newRow("1200") << 1200 << false << true;
    }
    void columnsShareTheirWidthBeforeTextsAreCut() {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        QFETCH(bool, fileNameWhole);
        {
            // The block closes the log's window before the next is made, so that the two do not
            // compete for being shown.
            KitWindow window(width);
            // No login is needed, as nothing is fetched: loadedScreen() is handed the log's text
            // as if it had just arrived.
            auto *log = new PermissionLog(nullptr, kitWebId, {});
            fill(window, log);
            log->loadedScreen(logTurtle(realisticLog()));
            window.widget.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
            PermissionLogTable *table = log->logTable();
            // The rows are not there as soon as loadedScreen() returns, so the test waits for them
            // before it measures.
            QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2, 30000);
            // Gives the event loop time to lay the table out with its rows; measured earlier, the
            // columns could still have their first widths.
            QTest::qWait(50);
            // The table runs from the page's margin to its right edge.
            QCOMPARE(table->mapTo(&window.widget, QPoint(table->width(), 0)).x(), width);
            // The room is the viewport's own width here, so the check is about how the columns
            // share it. That the table reaches the window's edge was checked just before.
            const bool cut = verifyColumnsShareTheWidth(table, table->table()->viewport()->width(),
                                                        scrolls);
            // The failed check has only been noted so far. Without this return the Sharing tab
            // would be measured as well and blur the report.
            if (QTest::currentTestFailed())
                return;
            // The long details do not fit even at 1200. Without a cut text the strict part of the
            // check would have been skipped, so the test insists on one.
            QVERIFY(cut);
        }
        KitWindow window(width);
        auto *sharing = new ViewResources(nullptr, kitWebId);
        fill(window, sharing);
        sharing->loadedScreen(realisticSharingLog(), {});
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        auto *box = sharing->findChild<ScrollingTable *>();
        QVERIFY(box);
        QCOMPARE(box->table()->objectName(), QStringLiteral("sharedByMeTable"));
        QTest::qWait(50);
        // The room between the page's margins, taken from the layout and not from the box, since
        // the box's own width is part of what is checked.
        const int room = box->parentWidget()->layout()->contentsRect().width();
        // No scrolling even at 414, as two columns can share a phone's width. The empty list means
        // that none of them has to stay whole.
        const bool cut = verifyColumnsShareTheWidth(box, room, false, {});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(cut, !fileNameWhole);
    }

    // Beside the side menu at 1200, with names that take room of their own:
    // a long date goes onto two lines before the file names and the details
    // are cut short to leave it one, and a short one keeps its line.
    void aLongDateTakesTwoLinesBeforeLongTextsAreCut() {
        const QString ava = srv + "ava-thompson/profile/card#me;";
        // The long pod names take room that the columns cannot give up as easily as file names and
        // details do, which makes the shortage that this test is about.
        const QStringList records{
            "20240305T101500;" + srv + "ava-thompson/solid-health/medical/diary.ttl;" + ava +
                "Read;" + srv + "riverside-community-nurse/profile/card#me;" + srv +
                "riverside-community-nurse/profile/card#me;Routine check",
            "20240930T143000;" + srv +
                "ava-thompson/solid-health/medical/2024-09-30_blood-glucose-readings.ttl;" + ava +
                "Append;" + srv + "dr-sarah-mitchell/profile/card#me;" + srv +
                "greenfield-pharmacy/profile/card#me;Shared the yearly review with the pharmacy "
                "for the diabetes clinic"};
        KitWindow window(1200 - 250);
        auto *log = new PermissionLog(nullptr, kitWebId, {});
        fill(window, log);
        log->loadedScreen(logTurtle(records));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        PermissionLogTable *table = log->logTable();
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2, 30000);
        QTest::qWait(50);
        const QTableView *view = table->table();
        const QStringList cut = datesNotWhole(view);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u',')));
        // Row 0 is the newest: "30 September 2024", its file name and details cut short.
        const QFontMetrics metrics = view->fontMetrics();
        // First makes sure that the file name and the details really are cut short. With room for
        // all texts, the rest would show nothing about which column gives way first.
        for (int column : {2, 7})
            QVERIFY(metrics.horizontalAdvance(table->model()->index(0, column).data().toString()) >
                    view->columnWidth(column) - 24);
        // The date no wider than the cut texts, or than its two lines need
        // with the room a whole column keeps around its text (the time's).
        const int date = view->columnWidth(0);
        // The time is shown whole, so what its column has beyond its text is the blank room that a
        // whole column keeps. Measured this way, the number follows the table's look.
        const int cellRoom =
            view->columnWidth(1) -
            metrics.horizontalAdvance(table->model()->index(0, 1).data().toString());
        const int twoLines = metrics.horizontalAdvance(QStringLiteral("30 September")) + cellRoom;
        // The date may be as wide as the narrower of the two cut columns, or as its longer line
        // "30 September" needs. Any wider, it would hold room that the cut texts should have had.
        QVERIFY2(date <= std::max(std::min(view->columnWidth(2), view->columnWidth(7)), twoLines),
                 qPrintable(QStringLiteral("Date %1 (on two lines %2), File %3, Details %4")
                                .arg(date)
                                .arg(twoLines)
                                .arg(view->columnWidth(2))
                                .arg(view->columnWidth(7))));
        // The short date keeps one line: it has to fit into the column less the 24 pixels of blank
        // room.
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("05 March 2024")) <= date - 24);
        // The answer is not used. A failed check inside is noted by Qt Test and makes this slot
        // fail anyway.
        verifyColumnsShareTheWidth(table, view->viewport()->width(), false);
        // The long date is drawn on two lines: ink in the top and the bottom
        // quarter of its cell, where a line in the middle leaves none.
        const QRect cell = view->visualRect(table->model()->index(0, 0));
        // Grabs the cell as it is painted, because widths alone do not show whether the text was
        // really broken over two lines.
        const QImage image = view->viewport()->grab(cell).toImage();
        // Counts the dark pixels between two rows of the image. Grey runs from 0 for black to 255
        // for white, so the letters fall below 128 and a light background does not.
        const auto inkIn = [&image](int from, int to) {
            int dark = 0;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            return dark;
        };
        const int quarter = image.height() / 4;
        QVERIFY(inkIn(0, quarter) > 0);
        // The last row of pixels is left out, since a dark line along the cell's edge would count
        // as ink.
        QVERIFY(inkIn(image.height() - quarter, image.height() - 1) > 0);
    }

    // A heading wider than a readable width keeps its width where the
    // columns cannot share the room: the table scrolls rather than cut it.
    void aHeadingIsNeverCut() {
        auto *table = new QTableView;
        auto *model = new TextTableModel(
            {QStringLiteral("File Name"), QStringLiteral("Receiver's pod name")}, table);
        model->setRows({{QString(200, u'f'), QStringLiteral("Gp")}});
        table->setModel(model);
        applyDataTableLook(table);
        // Comes after the model is set, since the height of the table is counted from its rows.
        setRowsOfOneHeight(table, sharedFilesRowHeight);
        ScrollingTable box(table);
        // 200 pixels are too few for both columns at their least width, so the only way left to
        // keep the heading whole is to scroll.
        box.resize(200, box.height());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::qWait(50);
        verifyColumnsShareTheWidth(&box, 200, true, {});
    }

    void csvText_data() {
        QTest::addColumn<PermissionLogByDate>("days");
        QTest::addColumn<QString>("csv");
        const QString heading = "Date,Time,File,Owner,Action,Action by,Action to,Details";
        // No days give the heading line alone, with no line end after it: line ends stand between
        // the lines, not behind each.
        QTest::newRow("empty") << PermissionLogByDate{} << heading;
        PermissionLogByDate quoted;
        // One record with the three things that force quotes: a comma, a quote and a line break.
        quoted.insert("05 March 2024",
                      {{"20240305T101500", "u,1", "o", "a\"b", "x", "y", "line\r\nbreak"}});
        // Fields with such characters are put in quotes, and a quote inside is doubled: a"b
        // becomes "a""b". The others stay bare. Unlike the table, the time field holds the whole
        // stamp.
        QTest::newRow("quotes")
            << quoted
            << heading +
                   "\r\n05 March 2024,20240305T101500,\"u,1\",o,\"a\"\"b\",x,y,\"line\r\nbreak\"";
        // Read from a log: details holding ";" stay one field, under "Details".
        const PermissionLogByDate read = models::groupPermissionLog(
            logTurtle({"20240306T090000;u;o;a;x;y;d1;d2", "20240305T090000;u;o;a;x;y;d"}));
        // The days come as the log first names them, not sorted by date. "d1;d2" needs no quotes,
        // as the fields are parted by commas.
        QTest::newRow("details with \";\", days in the log's order")
            << read
            << heading + "\r\n06 March 2024,20240306T090000,u,o,a,x,y,d1;d2"
                         "\r\n05 March 2024,20240305T090000,u,o,a,x,y,d";
        PermissionLogByDate formulas;
        // A spreadsheet may run a cell that starts with "=", "+", "-" or "@" as a formula, so such
        // fields, and those that start with a tab or a carriage return, get an apostrophe in
        // front. The second record has the borders: a sign after a blank or a line feed, and a
        // carriage return at the end.
        formulas.insert("05 March 2024", {{"20240305T101500", "=HYPERLINK(\"x\")", "+1", "-1",
                                           "@SUM(A1)", "\tx", "=a,b", "a=b"},
                                          {"20240305T101501", "\r=1+1", "x\r", "\n=1", " =1",
                                           "y", "d;e"}});
        // The apostrophe goes in before the quotes: =a,b becomes "'=a,b" with the apostrophe
        // inside them. a=b and the field that starts with a blank stay as they are, and the one
        // that starts with a line feed gets quotes but no apostrophe.
        QTest::newRow("formulas") << formulas
                                  << heading + "\r\n05 March 2024,20240305T101500,"
                                               "\"'=HYPERLINK(\"\"x\"\")\",'+1,'-1,'@SUM(A1),"
                                               "'\tx,\"'=a,b\",a=b"
                                               "\r\n05 March 2024,20240305T101501,"
                                               "\"'\r=1+1\",\"x\r\",\"\n=1\", =1,y,d;e";
    }
    void csvText() {
        QFETCH(PermissionLogByDate, days);
        QFETCH(QString, csv);
        QCOMPARE(mapToCsv(days), csv);
    }

    // Each row gives a typed name and the file name that comes of it. The name must be a plain one
    // in the chosen folder, so names that lead elsewhere are refused.
    void exportNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name"); // "" when refused
        QTest::newRow("default") << "log.csv"
                                 << "log.csv";
        QTest::newRow("no extension added") << "log"
                                            << "log";
        QTest::newRow("blanks around") << "  report "
                                       << "report";
        // Nothing is left once the blanks are gone, so the default name is used instead of
        // refusing.
        QTest::newRow("blanks only") << "   "
                                     << "log.csv";
        QTest::newRow("up a folder") << "../x"
                                     << "";
        QTest::newRow("into a folder") << "a/b"
                                       << "";
        // Refused on all platforms, not only where a backslash parts folders.
        QTest::newRow("a backslash") << "a\\b"
                                     << "";
        // Holds no slash, so it needs a rule of its own: it would name the folder above.
        QTest::newRow("dots") << ".."
                              << "";
    }
    void exportNames() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        // Two steps, in this order: exportFileName() tidies what was typed, then
        // exportNameProblem() judges the tidied name. An empty problem means that the name can be
        // used.
        const QString file = exportFileName(typed);
        QCOMPARE(exportNameProblem(file).isEmpty() ? file : QString(), name);
    }

    // The file-name dialog, the folder chooser and what each ending shows.
    void exportDialogs_data() {
        // Each row is one way through the export: the name typed, the folder chosen, the file
        // expected there, and what the user sees last. An empty text in the last two means no file
        // and no message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder"); // "-" cancelled, "missing" a folder that is not there
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown"); // the dialog on top, or "snack: text"
        QTest::newRow("saved") << " report "
                               << "tmp"
                               << "report"
                               << "Download Successful";
        QTest::newRow("blank name") << "  "
                                    << "tmp"
                                    << "log.csv"
                                    << "Download Successful";
        // Cancelling is the user's own choice, so neither a dialog nor an error follows.
        QTest::newRow("cancelled") << "log.csv"
                                   << "-"
                                   << ""
                                   << "";
        QTest::newRow("missing folder") << "log.csv"
                                        << "missing"
                                        << ""
                                        << "snack: Error saving log: ";
        // A folder stands ready, but the name is refused first, so the chooser is never opened.
        QTest::newRow("refused name") << "../x"
                                      << "tmp"
                                      << ""
                                      << "snack: Error saving log: ";
    }
    void exportDialogs() {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        // Turns the row's word into a path. "-" gives the empty string, which the chooser below
        // answers as cancelled.
        const QString chosen = folder == "tmp"       ? dir.path()
                               : folder == "missing" ? dir.path() + "/missing"
                                                     : QString();
        int asked = 0;
        // Stands in for the system's folder dialog, which a test cannot operate, and counts how
        // often it is asked. It refers to this slot's local variables, and cleanup() takes it away
        // again.
        setFolderChooser([&](QWidget *) {
            ++asked;
            return answered(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
        });
        KitWindow window;
        auto *button = new ShareLogButton(twoDays(), window.page);
        window.widget.show();
        // Set up before the button is used, as the saving may end within a click.
        QSignalSpy finished(button, &ShareLogButton::saveFinished);
        button->click();
        // The dialog is on top as soon as click() returns, so no waiting is needed here.
        auto *dialog = qobject_cast<ActionDialog *>(window.navigator->top());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("fileNameDialog"));
        auto *field = dialog->findChild<QLineEdit *>("fileNameField");
        QCOMPARE(field->text(), QStringLiteral("log.csv"));
        field->setText(typed);
        dialog->actionButton(1)->click();
        // The chooser's answer is there at once, so the export may be finished already. wait()
        // counts only signals that come after it is called, and would then run into its time
        // limit.
        if (finished.isEmpty())
            QVERIFY(finished.wait(30000));
        // The folder is asked for once in each row but the one with "../x", where the name is
        // refused beforehand. Cancelling still counts as asked.
        QCOMPARE(asked, folder == "tmp" && typed.contains("..") ? 0 : 1);
        // However the export ended, the file-name dialog must be closed and must not lie over the
        // message.
        QVERIFY(!qobject_cast<ActionDialog *>(window.navigator->top()) ||
                window.navigator->top()->objectName() != QLatin1String("fileNameDialog"));

        QDir folderView(dir.path());
        // The whole folder is compared, so a half-written or temporary file left behind by a
        // failed export would show up.
        QCOMPARE(folderView.entryList(QDir::Files),
                 written.isEmpty() ? QStringList{} : QStringList{written});
        if (!written.isEmpty()) {
            QFile file(dir.filePath(written));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file holds exactly the text that mapToCsv() makes, in UTF-8 and with its line
            // ends unchanged.
            QCOMPARE(QString::fromUtf8(file.readAll()), mapToCsv(twoDays()));
            QCOMPARE(finished.first().first().toString(), dir.filePath(written));
        }
        auto *alert = qobject_cast<AlertDialog *>(window.navigator->top());
        auto *snack = window.widget.findChild<SnackBar *>();
        if (shown.startsWith("snack: ")) {
            QVERIFY(!alert);
            QVERIFY(snack);
            // "snack: " has seven characters, and what follows must start the message. The rest is
            // not compared, since the system's reason differs.
            QVERIFY2(snack->text().startsWith(shown.mid(7)), qPrintable(snack->text()));
            // A reason has to follow the opening words: a message that ends after "Error saving
            // log: " fails.
            QVERIFY(snack->text().size() > shown.size() - 7);
        } else if (shown.isEmpty()) {
            QVERIFY(!alert && !snack);
            QCOMPARE(window.navigator->top(), window.page);
        } else {
            QVERIFY(alert && !snack);
            QCOMPARE(alert->title(), shown);
            QCOMPARE(alert->message(), QStringLiteral("The log file has been saved locally."));
            // It stays until OK.
            QTest::qWait(50);
            QCOMPARE(window.navigator->top(), alert);
            alert->okButton()->click();
            // Lets the closing of the dialog run to its end before the top of the stack is looked
            // at.
            QCoreApplication::processEvents();
            QCOMPARE(window.navigator->top(), window.page);
        }
    }

    // Decides with what a resource named by the sharing log may be read, given the user's WebID:
    // with the login on the pod's own server, without it on other https servers, and not at all
    // otherwise.
    void whereASharedResourceIsRead_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("access");
        using models::SharedAccess;
        QTest::newRow("the pod") << "https://pod.example/alice/x.ttl"
                                 << int(SharedAccess::WithLogin);
        // The same server in another spelling: capitals in the host, 443 as the usual port of
        // https, and blanks around. Other users' pods on this server get the login too.
        QTest::newRow("another pod on the server")
            << " https://POD.example:443/bob/x.ttl " << int(SharedAccess::WithLogin);
        // Another port is another server, even on the same host, so the login is not sent there.
        QTest::newRow("another port")
            << "https://pod.example:8443/x" << int(SharedAccess::Anonymous);
        // Starts with the pod's full host name but belongs to another domain. Comparing the
        // beginnings of the two addresses would send the login there.
        QTest::newRow("a longer host")
            << "https://pod.example.evil.test/x" << int(SharedAccess::Anonymous);
        QTest::newRow("another server")
            << "https://other.example/x" << int(SharedAccess::Anonymous);
        // The pod's own host and path, but not encrypted. It is refused and not read anonymously.
        QTest::newRow("plain http")
            << "http://pod.example/alice/x.ttl" << int(SharedAccess::Refused);
        QTest::newRow("empty") << "" << int(SharedAccess::Refused);
        QTest::newRow("blanks") << "   " << int(SharedAccess::Refused);
        QTest::newRow("no host") << "https://" << int(SharedAccess::Refused);
        // The pod's address stands inside the text, so looking for it anywhere in the address is
        // not enough; the scheme decides.
        QTest::newRow("script") << "javascript:x https://pod.example/"
                                << int(SharedAccess::Refused);
        QTest::newRow("a file") << "file:///etc/passwd" << int(SharedAccess::Refused);
    }
    void whereASharedResourceIsRead() {
        QFETCH(QString, address);
        QFETCH(int, access);
        // Both sides are compared as int, as the enum is also put into the data table as int, a
        // type that Qt Test can store and print without further declarations.
        QCOMPARE(
            int(models::sharedResourceAccess(address, "https://pod.example/alice/profile/card#me")),
            access);
    }
};

// Makes the application object that initTestCase() and the widgets need, and runs the slots. The
// class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestSharingTables)
#include "test_sharing_tables.moc"
