// Sharing and the permission log on a real pod: entries that a second account
// appends to the patient's permission log, the two sharing logs, and reading
// a resource by its address with the login only where it belongs.
#include "kit_fixture.h"
#include "road_fixture.h"

#include "screens/settings/get_resource_url.h"
#include "screens/settings/permission_log.h"
#include "screens/settings/permission_log_table.h"
#include "screens/settings/view_resources.h"
#include "utils/theme.h"
#include "widgets/action_dialog.h"
#include "widgets/err_card.h"

#include <models/common/initial_files.h>
#include <models/common/permission_log_read.h>
#include <models/common/pod_layout.h>
#include <models/main/namespaces.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>

using namespace plovar;
using namespace plovar::test;

namespace {

// A server of another origin on this machine: answers every request with
// its body and keeps the head of each request it was sent.
class OtherOrigin : public QTcpServer {
public:
    OtherOrigin() {
        // No port is given, so the system picks a free one; address() reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, hence the loop
            // until none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    heads.append(head);
                    // The length is taken from body at the moment of answering, so a test can
                    // change body between two requests and the answer stays well formed.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    // The socket closes once its pending bytes are written, so a body of 1 MiB
                    // still goes out whole.
                    socket->disconnectFromHost();
                });
                // The socket is still inside its own signal here, so it is deleted later from the
                // event loop and not at once.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address(const QString &path) const {
        return QStringLiteral("http://localhost:%1/%2").arg(serverPort()).arg(path);
    }
    // Tests count these to tell whether a request reached this server at all, and look in them for
    // login headers.
    QList<QByteArray> heads;
    QByteArray body = "hello";
};

// A literal for a SPARQL update.
QString literal(QString text) {
    // The backslash must be doubled first. Done last, it would also double the backslashes added
    // for quotes and newlines: a quote would become \\" and end the literal too early.
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\n', QStringLiteral("\\n"));
    return u'"' + text + u'"';
}

// Turns records into joined, sorted lines, so that two lists compare equal whatever order their
// records came in.
QStringList sorted(QList<QStringList> records) {
    QStringList joined;
    for (const QStringList &record : records)
        joined.append(record.join(u'|'));
    joined.sort();
    return joined;
}

} // namespace

// The slots run in the order they are declared and share one pod. The first test leaves three good
// entries in the permission log, and the next one counts on finding them, so tests that overwrite
// the log write its earlier text back.
class TestSharingOnPod : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    // Declared after network, so it is destroyed before the network manager that was handed to
    // solid_oidc.
    std::unique_ptr<RoadHarness> road;
    Account patient;
    Account visitor;
    // The patient's session: its authData signs the owner's requests, and the screens under test
    // are built from it.
    MainScreenArgs signedIn;
    // A second person's login, for requests that must not count as the owner's. requestAs takes a
    // null pointer for a request with no login.
    solid_oidc::AuthData visitorAuth;

    QString podUrl(const QString &path) const {
        return models::layout::podUrl(patient.webId, path);
    }
    QString logUrl() const { return podUrl(models::layout::permissionsLogPath()); }

    // Presses VIEW with the address; answers the dialog it ended on as
    // "title: text" and closes it.
    QString view(GetResourceUrl *screen, KitWindow &window, const QString &address) {
        screen->addressField()->setText(address);
        // The spy has to exist before the click: a refused address can end in its dialog during
        // the click itself. The isEmpty() check below then skips the wait, which would otherwise
        // sit out its 30 seconds for a second signal.
        QSignalSpy shown(screen, &GetResourceUrl::viewShown);
        screen->viewButton()->click();
        if (shown.isEmpty() && !shown.wait(30000))
            return QStringLiteral("<no dialog>");
        auto *dialog = qobject_cast<ActionDialog *>(window.navigator->top());
        // Without a dialog on top, the view may have ended in a failure card inside the screen;
        // its reason is answered with "Card: " in front, so callers can tell the two apart.
        if (!dialog) {
            if (auto *card = qobject_cast<ReadErrorCard *>(screen->failureCard()))
                return QStringLiteral("Card: ") + card->reason();
            return QStringLiteral("<no dialog on top>");
        }
        QString outcome;
        // An alert is an ActionDialog too, so the more special type is tried first. A dialog that
        // is neither an alert nor a file view gives an empty outcome.
        if (auto *alert = qobject_cast<AlertDialog *>(dialog))
            outcome = alert->title() + QStringLiteral(": ") + alert->message();
        else if (auto *content = dialog->findChild<QPlainTextEdit *>("fileContent"))
            outcome = QStringLiteral("File content: ") + content->toPlainText();
        // The texts are copied before this click, as the dialog may be gone after it. Running the
        // pending events then leaves the navigator ready for the next call.
        dialog->actionButton(0)->click();
        QCoreApplication::processEvents();
        return outcome;
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        // Set before any login, so that requests made through solid_oidc can be recorded, refused
        // or altered by the tests.
        solid_oidc::setNetworkAccessManager(&network);
        SolidServer &server = SolidServer::shared();
        QVERIFY(server.isRunning() || server.start());
        patient = server.createAccount("sharer");
        visitor = server.createAccount("visitor");
        // An empty WebID means that the account could not be made. A failure in this slot makes Qt
        // Test skip the tests that follow.
        QVERIFY(!patient.webId.isEmpty() && !visitor.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        // Just the patient's pod gets the app's folders and files; the visitor has a bare account
        // and a login.
        signedIn = road->setUpPod(patient);
        QVERIFY(signedIn.authData);
        QString error;
        visitorAuth = login(server, visitor, &error);
        QVERIFY2(!visitorAuth.accessToken.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { road.reset(); }

    // Anyone may append to the log: the well formed entries show by day, the
    // others are left out, and nothing is drawn as rich text.
    void appendedEntriesShowByDayAndBadOnesAreSkipped() {
        // Records that name this server are plain text to the log: nothing has to exist at these
        // addresses. They are here because the search looks at names on this server.
        const QString srv = QStringLiteral("http://localhost:3000/"); // the default server
        const QString nurse = srv + QStringLiteral("nurse/profile/card#me");
        const QString owner = srv + QStringLiteral("ava/profile/card#me");
        // Seven parts each, split at the semicolons, with the stamp first and the free text last.
        // The third entry falls on the same day as the first, so grouping by day cannot lean on
        // the order of the list.
        const QStringList good{
            "20240305T101500;" + srv + "ava/solid-health/medical/diary.ttl;" + owner + ";Read;" +
                nurse + ";" + nurse + ";routine check",
            "20240306T090000;" + podUrl("shared/notes.txt") + ";" + patient.webId + ";Write;" +
                visitor.webId + ";" + visitor.webId + ";<b>bold</b> & \"quoted\"",
            "20240305T180000;" + podUrl("x.ttl") + ";" + patient.webId + ";Append;" +
                visitor.webId + ";" + patient.webId + ";first line\nsecond line",
        };
        // The first has a valid stamp but four parts. The other two have seven parts, so it is the
        // stamp alone that rules them out.
        const QStringList bad{
            "20240305T101500;too;few;parts",
            "20241305T101500;a;b;c;d;e;month thirteen",
            "2024-03-05 10:15;a;b;c;d;e;not the stamp's form",
        };
        QString insert = QStringLiteral("INSERT DATA {\n");
        const QString predicate = u'<' + models::ns::logIdPredicates() + QStringLiteral("log>");
        // Numbers the subjects from 1 to 7: three good records, three bad ones, and the first good
        // one once more under a subject of its own.
        int id = 0;
        for (const QString &record : good + bad + QStringList{good.first()})
            insert += QStringLiteral("<%1#visitor-%2> %3 %4 .\n")
                          .arg(logUrl())
                          .arg(++id)
                          .arg(predicate, literal(record));
        insert += u'}';
        // The visitor sends the whole batch in one PATCH, bad entries included: the server takes
        // them, and leaving them out is up to the reader.
        QCOMPARE(requestAs(&visitorAuth, "PATCH", logUrl(), insert.toUtf8(),
                           "application/sparql-update"),
                 205);
        // Append is all the visitor may do.
        QCOMPARE(requestAs(&visitorAuth, "GET", logUrl()), 403);

        PermissionLog log(signedIn.authData, patient.webId, signedIn.secureKeyObject);
        // wait() counts signals that come after it is called, so this relies on the log reporting
        // from the event loop and not from its constructor.
        QSignalSpy loaded(&log, &PermissionLog::loaded);
        QVERIFY(loaded.wait(30000));
        const models::PermissionLogByDate &days = log.entriesByDate();
        QStringList dates = days.keys();
        // Sorted here, so the order of the days in the map is not part of what is checked.
        dates.sort();
        QCOMPARE(dates, (QStringList{"05 March 2024", "06 March 2024"}));
        const QStringList goodParts = sorted({good[0].split(u';'), good[2].split(u';')});
        QCOMPARE(sorted(days.value("05 March 2024")), goodParts);
        QCOMPARE(sorted(days.value("06 March 2024")), sorted({good[1].split(u';')}));

        PermissionLogModel *table = log.logTable()->model();
        // Seven triples went in; less three bad ones and the repeated first entry, three rows are
        // left.
        QCOMPARE(table->rowCount(), 3);
        QStringList details;
        for (int row = 0; row < table->rowCount(); ++row)
            details.append(table->row(row).record.at(6));
        QVERIFY2(details.contains("<b>bold</b> & \"quoted\""), qPrintable(details.join(" / ")));
        QVERIFY(details.contains("first line\nsecond line"));
        // A label left at Qt's automatic format would draw <b> as bold text. One that holds a "<"
        // must therefore be set to plain text.
        for (QLabel *label : log.findChildren<QLabel *>()) {
            if (label->text().contains(u'<'))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }

        // The search names pod and file names on the default server only.
        struct Query {
            const char *text;
            QStringList days;
        };
        // NURSE and Diary match the first entry whatever their case. "visitor" and "notes" stand
        // in addresses of the test pod, and "routine", "Write" and the stamp in parts that are not
        // searched. An empty search matches nothing, rather than the whole log.
        const QList<Query> queries{
            {"NURSE", {"05 March 2024"}},
            {"Diary", {"05 March 2024"}},
            {"visitor", {}},
            {"notes", {}},
            {"routine", {}},
            {"Write", {}},
            {"20240306", {}},
            {"", {}},
        };
        for (const Query &query : queries) {
            log.searchField()->setText(QString::fromUtf8(query.text));
            // Read straight after setText with no wait, so the search has to do its work at once.
            QCOMPARE(log.matchesByDate().keys(), query.days);
        }
        log.searchField()->setText("ava");
        const QColor tint = PermissionLogTable::highlightColour();
        // The tint goes by day: "ava" matches the first entry alone, yet both rows of 05 March
        // must be tinted and the row of 06 March must not.
        for (int row = 0; row < table->rowCount(); ++row) {
            const bool on05 = table->index(row, 0).data().toString() == "05 March 2024";
            QCOMPARE(table->index(row, 4).data(Qt::BackgroundRole).value<QBrush>().color() == tint,
                     on05);
        }
    }

    // A log that cannot be shown says why and can be read again; of one too
    // large to read whole, the newest entries show with a notice.
    void aLogThatCannotBeShownSaysSo() {
        const QString original = readAs(*signedIn.authData, logUrl());
        // Makes sure that the log itself was read and not an error text, because this string is
        // written back at the end.
        QVERIFY(original.contains(QLatin1String("Permissions Log")));
        // Builds a new PermissionLog in place of the one held and waits until it reports; answers
        // false when nothing is reported within 30 seconds.
        const auto open = [this](std::unique_ptr<PermissionLog> &log) {
            log = std::make_unique<PermissionLog>(signedIn.authData, patient.webId,
                                                  signedIn.secureKeyObject);
            QSignalSpy loaded(log.get(), &PermissionLog::loaded);
            return loaded.wait(30000);
        };
        // The reason stands in the card, with Try again.
        const auto cardText = [](PermissionLog &log) {
            auto *card = log.findChild<ReadErrorCard *>("permissionLogUnreadable");
            auto *reason = card ? card->findChild<QLabel *>("errCardMessage") : nullptr;
            // isVisibleTo() asks whether the button would show if its card did. Plain isVisible()
            // would be false here, as the log widget is never put on screen.
            if (!reason || !card->tryAgainButton()->isVisibleTo(card))
                return QStringLiteral("<no card>");
            return reason->text();
        };
        std::unique_ptr<PermissionLog> log;

        // The pod refuses the read: the reason, no empty log, and Try again.
        network.refuse = [this](const QByteArray &method, const QNetworkRequest &request) {
            // Refuses the GET of this one address; the HEAD that asks for the length still passes,
            // so it is the read that fails.
            return method == "GET" && request.url().toString() == logUrl();
        };
        QVERIFY(open(log));
        QVERIFY2(cardText(*log).contains(QLatin1String("The pod answered 401.")),
                 qPrintable(cardText(*log)));
        // A log that could not be read must not look like one with no entries, so the sign for
        // missing data has to be absent too.
        QVERIFY(!log->logTable() && !log->findChild<QWidget *>("dataUnavailableIcon"));
        // Lifted before Try again is pressed, so that the same widget can recover without being
        // built anew.
        network.refuse = nullptr;
        auto *again = log->findChild<QPushButton *>("tryAgainButton");
        QVERIFY(again);
        QSignalSpy loadedAgain(log.get(), &PermissionLog::loaded);
        again->click();
        QVERIFY(loadedAgain.wait(30000));
        // The three rows are the entries that the test before this one appended.
        QVERIFY(log->logTable() && log->logTable()->model()->rowCount() == 3);

        // Not Turtle.
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", logUrl(), "<#a> <#b> \"open",
                           "text/turtle") /
                     100,
                 2);
        QVERIFY(open(log));
        QVERIFY2(cardText(*log).contains(PermissionLog::notTurtleReason()),
                 qPrintable(cardText(*log)));

        // Over the read cap, with a prefix of its own: its newest part, read
        // as a byte range, with a small range of its head for the prefix.
        const QString srv = QStringLiteral("http://localhost:3000/");
        // The entries use the prefix l:, declared on the first line only. The end of the log
        // cannot be parsed without it, which forces the read of the head as well.
        QByteArray big = "@prefix l: <" + models::ns::logIdPredicates().toUtf8() +
                         "> .\n<#doc> <http://purl.org/dc/terms/title> \"Permissions Log\" .\n";
        const int entries = 6000;
        // Stamps run one second apart from 10:00:00, so the last of the 6000 is 11:39:59 and the
        // whole log stays within one day.
        for (int i = 0; i < entries; ++i) {
            big += QStringLiteral("<#e%1> l:log \"20240305T%2;%3ava/solid-health/f%1.ttl;"
                                  "%3ava/profile/card#me;Read;%3gp/profile/card#me;%3nurse/"
                                  "profile/card#me;entry %1 of the long log\" .\n")
                       .arg(QString::number(i), QTime(10, 0).addSecs(i).toString("HHmmss"), srv)
                       .toUtf8();
        }
        // Well past 1 MiB, so a read of the end has to leave out a good number of the oldest
        // entries.
        QVERIFY(big.size() > 1024 * 1024 + 100000);
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", logUrl(), big, "text/turtle") / 100,
                 2);
        // Lowers the cap from 16 to 1 MiB so that a log of moderate size counts as too large; it
        // goes back to 16 after the load, as the setting outlives this widget.
        models::setPermissionLogReadMiB(1);
        // Marks where the list of requests stands now, so that mid(before) below holds just those
        // of this load.
        const qsizetype before = network.seen.size();
        QVERIFY(open(log));
        models::setPermissionLogReadMiB(16);
        // Its length is asked first; then the end and the head are read.
        const QString logGet = QStringLiteral("GET ") + QUrl(logUrl()).path();
        QCOMPARE(network.seen.mid(before).count(logGet), 2);
        QVERIFY(log->logTable());
        QVERIFY(log->findChild<QLabel *>("permissionLogCut"));
        QStringList details;
        for (const auto &[date, day] : log->entriesByDate())
            for (const models::PermissionRecord &record : day)
                details.append(record.last());
        // A late line is about 243 bytes, so 1 MiB holds roughly 4300 of the 6000 entries. The
        // loose bounds show that a large part was read, but not the whole log.
        QVERIFY2(details.size() > 3000 && details.size() < entries, qPrintable(QString::number(
                                                                       details.size())));
        QCOMPARE(details.last(), QStringLiteral("entry %1 of the long log").arg(entries - 1));
        QVERIFY(!details.contains(QStringLiteral("entry 0 of the long log")));
        QCOMPARE(log->logTable()->model()->rowCount(), details.size());

        // A server that takes the range of the end for one from the start: the
        // part it sends (here ending at a line's end, so that it reads) holds
        // the oldest entries, which are not shown as the newest.
        const QByteArray fromTheStart =
            "bytes=0-" + QByteArray::number(big.lastIndexOf('\n', 1024 * 1024 - 1));
        // Rewrites just the request for the end, whose range starts with "bytes=-". The request
        // for the head begins "bytes=0-" and goes out unchanged.
        network.alter = [this, fromTheStart](QNetworkRequest &request) {
            if (request.url().toString() == logUrl() &&
                request.rawHeader("Range").startsWith("bytes=-"))
                request.setRawHeader("Range", fromTheStart);
        };
        models::setPermissionLogReadMiB(1);
        QVERIFY(open(log));
        models::setPermissionLogReadMiB(16);
        network.alter = nullptr;
        QVERIFY2(cardText(*log).contains(QLatin1String(
                     "It is larger than 1 MiB, and the pod did not send its newest part alone.")),
                 qPrintable(cardText(*log)));
        QVERIFY(!log->logTable());

        // The later test starts from this text, so the patient's log is put back as it was.
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", logUrl(), original.toUtf8(),
                           "text/turtle") /
                     100,
                 2);
    }

    // A log over the read cap as the pod writes it (the app's head, entries
    // appended by others) is read as its end and its head: two GETs with
    // ranges, asked at once after the question for its length. Its newest
    // entries show, with the notice that older ones do not.
    void aLogOverTheCapIsReadAsItsEndAndItsHead() {
        const QString original = readAs(*signedIn.authData, logUrl());
        QVERIFY(original.contains(QLatin1String("Permissions Log")));
        // The log as it was for the tests after this one, also when this one fails.
        const auto restore = qScopeGuard([&] {
            // Runs however the function is left, since a failing QCOMPARE or QVERIFY simply
            // returns. It uses original by reference, which is declared earlier and so still alive
            // then.
            requestAs(signedIn.authData.get(), "PUT", logUrl(), original.toUtf8(), "text/turtle");
        });
        // Takes the head from the app's own function for new files, so the log under test begins
        // as a real one does.
        const QString head = models::initialFileBody(
            QLatin1String(models::layout::file::permissionsLog), logUrl(), {});
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", logUrl(), head.toUtf8(), "text/turtle") /
                     100,
                 2);
        const QString srv = QStringLiteral("http://localhost:3000/");
        const QString predicate = u'<' + models::ns::logIdPredicates() + QStringLiteral("log>");
        const int entries = 7000;
        // The text of entry i. With 7000 entries one second apart the last stamp is 11:56:39,
        // still the same day, so the entries stay in one group.
        const auto value = [&srv](int i) {
            return QStringLiteral("20240305T%1;%2ava/solid-health/f%3.ttl;%2ava/profile/card#me;"
                                  "Read;%2gp/profile/card#me;%2nurse/profile/card#me;entry %3 of "
                                  "the long log, seen at the desk")
                .arg(QTime(10, 0).addSecs(i).toString("HHmmss"), srv, QString::number(i));
        };
        // The first entry is appended as any visitor appends one; the server
        // then writes the whole log in its own form.
        QCOMPARE(requestAs(&visitorAuth, "PATCH", logUrl(),
                           QStringLiteral("INSERT DATA { <%1#e0> %2 \"%3\" . }")
                               .arg(logUrl(), predicate, value(0))
                               .toUtf8(),
                           "application/sparql-update"),
                 205);
        // Read back to learn how the server writes an entry: the form of its predicate is copied
        // from here and not assumed.
        const QString appended = readAs(*signedIn.authData, logUrl());
        // The rest follow in that form, sent whole by the owner: one PATCH of
        // them all would give the server minutes of work on a busy machine.
        const qsizetype first = appended.indexOf(QLatin1String("<#e0> "));
        // indexOf gives -1 when the entry is not found, and 0 would mean that no head stands
        // before it.
        QVERIFY2(first > 0, qPrintable(appended));
        // "<#e0> " is six characters long, so the predicate starts at first + 6 and runs up to the
        // next space.
        const QString logPredicate =
            appended.mid(first + 6, appended.indexOf(u' ', first + 6) - first - 6);
        const auto line = [&](int i) {
            return QStringLiteral("<#e%1> %2 \"%3\".\n")
                .arg(QString::number(i), logPredicate, value(i));
        };
        // Checks the copied form against the server's own text. As mid(first) reaches to the end
        // of the file, it also proves that nothing follows the first entry.
        QCOMPARE(appended.mid(first).trimmed(), line(0).trimmed());
        // Keeps the head alone; the loop writes entry 0 again together with the rest.
        QString whole = appended.left(first);
        // The last line has the longest number, so its size times the count is enough room, and
        // the string need not grow in the loop.
        whole.reserve(first + entries * line(entries - 1).size());
        for (int i = 0; i < entries; ++i)
            whole += line(i);
        QCOMPARE(
            requestAs(signedIn.authData.get(), "PUT", logUrl(), whole.toUtf8(), "text/turtle") /
                100,
            2);
        const QString written = readAs(*signedIn.authData, logUrl());
        QVERIFY2(written.size() > 1024 * 1024 + 100000,
                 qPrintable(QString::number(written.size())));

        QStringList ranges; // of each request for the log, in order
        // Changes nothing in the request; the hook is used just to note the Range header, which is
        // empty for the HEAD.
        network.alter = [this, &ranges](QNetworkRequest &request) {
            if (request.url().toString() == logUrl())
                ranges.append(QString::fromLatin1(request.rawHeader("Range")));
        };
        const qsizetype before = network.seen.size();
        models::setPermissionLogReadMiB(1);
        PermissionLog log(signedIn.authData, patient.webId, signedIn.secureKeyObject);
        QSignalSpy loaded(&log, &PermissionLog::loaded);
        // The result is kept and checked after the cap and the hook are reset. QVERIFY returns at
        // once on failure, and the hook holds a reference to the local ranges.
        const bool shown = loaded.wait(60000);
        models::setPermissionLogReadMiB(16);
        network.alter = nullptr;
        QVERIFY(shown);
        const QString path = QUrl(logUrl()).path();
        QStringList requests;
        // Other requests may be made in the same time, so those whose path is not the log's are
        // passed over.
        for (const QString &request : network.seen.mid(before)) {
            if (request.endsWith(u' ' + path))
                requests.append(request);
        }
        QCOMPARE(requests, (QStringList{"HEAD " + path, "GET " + path, "GET " + path}));
        // Sorted, the empty one comes first, then "bytes=-1048576" (the last 1 MiB), then
        // "bytes=0-65535" (the first 64 KiB), since "-" sorts before "0".
        ranges.sort(); // the two ranges are asked at once
        QCOMPARE(ranges, (QStringList{QString(), QStringLiteral("bytes=-1048576"),
                                      QStringLiteral("bytes=0-65535")}));

        QVERIFY(log.logTable());
        auto *cut = log.findChild<QLabel *>("permissionLogCut");
        QVERIFY(cut);
        QVERIFY2(cut->text().contains(QLatin1String("older entries are not shown")),
                 qPrintable(cut->text()));
        QStringList details;
        for (const auto &[date, day] : log.entriesByDate())
            for (const models::PermissionRecord &record : day)
                details.append(record.last());
        QVERIFY2(details.size() > 3000 && details.size() < entries,
                 qPrintable(QString::number(details.size())));
        const auto entry = [](int i) {
            return QStringLiteral("entry %1 of the long log, seen at the desk").arg(i);
        };
        QCOMPARE(details.last(), entry(entries - 1));
        // The entries shown must be an unbroken run up to the newest: if 4000 show, the first has
        // to be entry 3000. A line cut in two where the range begins may not appear as an entry.
        QCOMPARE(details.first(), entry(entries - int(details.size())));
        QCOMPARE(log.logTable()->model()->rowCount(), details.size());
    }

    // Both sharing logs are read together; when one cannot be read neither shows.
    void theSharingLogsShowTheirTables() {
        const QString byMe = podUrl(models::layout::sharedByMePath());
        const QString withMe = podUrl(models::layout::sharedWithMePath());
        // The log is JSON: the address of the resource, then the WebID it is shared with. The
        // patient's own WebID is listed as well, to show that it gets no row.
        const QByteArray byMeText = "{\"" + podUrl("medical/a.ttl").toUtf8() + "\": {\"" +
                                    visitor.webId.toUtf8() + "\": {}, \"" + patient.webId.toUtf8() +
                                    "\": {}}}";
        const QByteArray withMeText = "{\"https://elsewhere.example/x/y/report.pdf\": {\"" +
                                      patient.webId.toUtf8() + "\": {\"mode\": \"read\"}}}";
        QVERIFY(requestAs(signedIn.authData.get(), "PUT", byMe, byMeText, "text/plain") / 100 == 2);
        QVERIFY(requestAs(signedIn.authData.get(), "PUT", withMe, withMeText, "text/plain") / 100 ==
                2);

        auto load = [this](ViewResources &tab) {
            QSignalSpy loaded(&tab, &ViewResources::loaded);
            return loaded.wait(30000);
        };
        {
            ViewResources tab(signedIn.authData, patient.webId);
            QVERIFY(load(tab));
            auto *mine = tab.findChild<QTableView *>("sharedByMeTable");
            auto *theirs = tab.findChild<QTableView *>("sharedWithMeTable");
            QVERIFY(mine && theirs);
            const auto cell = [](QTableView *table, int row, int column) {
                return table->model()->index(row, column).data().toString();
            };
            // Two WebIDs are in the log but one row is expected, the visitor's; the patient is not
            // listed as someone they share with.
            QCOMPARE(mine->model()->rowCount(), 1);
            QCOMPARE(cell(mine, 0, 0), QStringLiteral("a.ttl"));
            QCOMPARE(cell(mine, 0, 1), QStringLiteral("Visitor"));
            QCOMPARE(cell(theirs, 0, 0), QStringLiteral("report.pdf"));
            QCOMPARE(cell(theirs, 0, 1), QStringLiteral("Sharer"));
            QVERIFY(!tab.findChild<QWidget *>("dataUnavailableIcon"));
        }
        // A log that is not there holds no entries; the other still shows.
        QCOMPARE(requestAs(signedIn.authData.get(), "DELETE", withMe) / 100, 2);
        ViewResources tab(signedIn.authData, patient.webId);
        QVERIFY(load(tab));
        QVERIFY(tab.findChild<QTableView *>("sharedByMeTable"));
        QVERIFY(!tab.findChild<QTableView *>("sharedWithMeTable"));
        // A missing log is no failure, so no error card may show. A failed read would have hidden
        // both tables.
        QVERIFY(!tab.findChild<ReadErrorCard *>());
    }

    // The token and proof go to the patient's own pod server and nowhere
    // else; an address that is not one sends nothing.
    void aResourceByAddress() {
        OtherOrigin other;
        QVERIFY(other.isListening());
        // Written by the visitor in their own pod on the same server, so the patient's login is
        // sent there but gives no right to read it.
        QCOMPARE(requestAs(&visitorAuth, "PUT", visitor.podRoot.toString() + "private.txt",
                           "not for you", "text/plain") /
                     100,
                 2);
        KitWindow window;
        // The page is the parent and deletes the screen with the window.
        auto *screen = new GetResourceUrl(signedIn.authData, patient.webId,
                                          signedIn.secureKeyObject, window.page);
        window.page->setLayout(new QVBoxLayout);
        window.page->layout()->addWidget(screen);

        // Owner-only: readable only with the login.
        const QString own = podUrl("solid-health/by-address.ttl");
        const QString ownText = QStringLiteral("<#a> <#b> \"read by its address\".");
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", own, ownText.toUtf8(), "text/turtle") /
                     100,
                 2);
        // Without a login the pod answers 401, so the view that succeeds next proves that the
        // login was sent.
        QCOMPARE(requestAs(nullptr, "GET", own), 401);
        QCOMPARE(view(screen, window, own), QStringLiteral("File content: ") + ownText);
        QCOMPARE(view(screen, window, visitor.podRoot.toString() + "private.txt"),
                 QStringLiteral("ERROR!: Your do not have permission to view this file!"));
        QCOMPARE(view(screen, window, podUrl("solid-health/missing.ttl")),
                 QStringLiteral("ERROR!: Something went wrong! Please try again in a while."));

        // The blanks around the address are part of the test: they have to be trimmed before the
        // request goes out.
        QCOMPARE(view(screen, window, "  " + other.address("shared.txt") + " "),
                 QStringLiteral("File content: hello"));
        QCOMPARE(other.heads.size(), 1);
        // Header names may come in any case, so the head is compared in lower case, the method
        // included.
        const QByteArray head = other.heads.first().toLower();
        QVERIFY2(head.startsWith("get /shared.txt"), head.constData());
        QVERIFY2(!head.contains("authorization:") && !head.contains("dpop:"), head.constData());

        // At most 1 MiB is read.
        other.body = QByteArray(1024 * 1024 + 1, 'a');
        QVERIFY(view(screen, window, other.address("big.txt"))
                    .startsWith(QStringLiteral("Card: The answer of ")));
        other.body = QByteArray(1024 * 1024, 'a');
        QCOMPARE(view(screen, window, other.address("big.txt")).size(),
                 QStringLiteral("File content: ").size() + 1024 * 1024);
        QCOMPARE(other.heads.size(), 3);

        const int before = network.requests;
        for (const QString &address :
             {QString(), QStringLiteral("   "), QStringLiteral("http://example.org/shared.txt"),
              QStringLiteral("javascript:x https://") + other.address("x").mid(7),
              QStringLiteral("https://")}) {
            QCOMPARE(view(screen, window, address),
                     QStringLiteral("ERROR!: Please enter a valid resource url!"));
        }
        // Checked on both sides: the app's network manager sent nothing, and the other server
        // received nothing beyond the three earlier requests.
        QCOMPARE(network.requests, before);
        QCOMPARE(other.heads.size(), 3);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the .moc file included below must come
// along, or its meta-object code would be missing at link time.
QTEST_MAIN(TestSharingOnPod)
#include "test_sharing_on_pod.moc"
