// Times the permission log page from the log's text to its table on screen,
// for logs of several sizes, with the longest time the event loop went
// without turning meanwhile (read off a timer that asks to run every 2 ms);
// then one search keystroke and the longest gap while the page is left;
// then the same for a log over 16 MiB from the arrival of its last 16 MiB
// (read as the page reads it) to its table on screen; then the page reading
// a log over 16 MiB from a local server, as the app reads it from the pod,
// once with the prefixes the app writes at the log's head and once with
// prefixes of the log's own, from the move to the table on screen and from
// the last byte's arrival to it, with the requests it sent; then the sharing page
// from its log's text to its table on screen (the table's rows made on a
// worker, as the page does), for logs of several sizes. Prints the median of
// several runs, the longest gap of all of them and the longest event the
// window's thread handled in that run (what the gap was spent on; a gap far
// longer than every event is the system's scheduling of a busy machine).
//
//   bench_permission_log [--runs N] [--sizes 500,1000,5000,10000,40000,80000]
//                        [--cut-size 80000] (0 skips it and the read from a server)
//                        [--table-sizes 500,1000,2000,5000,10000,50000]
//                        (an empty list skips a part)
//   (BENCH_EACH_RUN=1 prints every run of the log page, with its longest event)
//   (QT_QPA_PLATFORM=offscreen for no display)
#include "screens/settings/permission_log.h"
#include "screens/settings/permission_log_table.h"
#include "screens/settings/scrolling_table.h"
#include "screens/settings/view_resources.h"
#include "shell/shell_services.h"
#include "longest_event.h"
#include "timed_network.h"
#include "utils/theme.h"

#include <models/common/background_work.h>
#include <models/common/initial_files.h>
#include <models/common/permission_log_read.h>
#include <models/common/pod_layout.h>
#include <models/main/namespaces.h>
#include <models/rdf/permission_log.h>
#include <solid_oidc/http_util.h>
#include <solid_oidc/solid_oidc.h>
#include <models/rdf/iso_date_time.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace plovar;

namespace {

const QString srv = QStringLiteral("http://localhost:3000/");

// A log as the pod's server writes it: the head the app wrote (its
// prefixes and title, which the server keeps), then one statement per
// entry; about 20 entries a day, one in fifty a copy of an earlier one.
// With ownPrefixes, the log's head declares prefixes of its own (other names
// for the same namespaces), as another writer of the log may.
QString logText(int entries, bool ownPrefixes = false) {
    const QStringList people{"nurse", "gp", "physio", "pharmacy", "clinic", "dietitian"};
    const QStringList files{"medical/diary.ttl", "medical/blood-glucose.ttl",
                            "personal/profile.ttl", "shared/care-plan.pdf", "medical/notes.ttl"};
    const QStringList actions{"Read", "Write", "Append", "Control"};
    const QString predicate = ownPrefixes ? QStringLiteral("perm:log") : QStringLiteral("logid:log");
    QString text =
        ownPrefixes
            ? QStringLiteral("PREFIX dct: <http://purl.org/dc/terms/>\n@prefix perm: <%1> .\n"
                             "<#doc> dct:title \"Permissions Log\" .\n\n")
                  .arg(models::ns::logIdPredicates())
            : models::initialFileBody(QLatin1String(models::layout::file::permissionsLog), {},
                                      {}) +
                  u'\n';
    const QDateTime start(QDate(2022, 1, 1), QTime(8, 0));
    QStringList records;
    for (int i = 0; i < entries; ++i) {
        if (i % 50 == 49) {
            records.append(records.at(i - 10));
            continue;
        }
        const QDateTime when = start.addSecs(qint64(i) * 72 * 60);
        records.append(when.toString("yyyyMMddTHHmmss") + ';' + srv + "ava/solid-health/" +
                       files.at(i % files.size()) + ';' + srv + "ava/profile/card#me;" +
                       actions.at(i % actions.size()) + ';' + srv + people.at(i % 6) +
                       "/profile/card#me;" + srv + people.at((i + 3) % 6) +
                       "/profile/card#me;Entry " + QString::number(i) + "; seen at the desk");
    }
    for (int i = 0; i < entries; ++i)
        text += QStringLiteral("<#e%1> %2 \"%3\".\n").arg(i).arg(predicate, records.at(i));
    return text;
}

// The longest time between two turns of the event loop while it runs.
class GapProbe : public QObject {
public:
    GapProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start(2);
    }
    double stop() {
        m_timer.stop();
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        return std::max(m_longest, now - m_last);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

using bench::TimedApplication;

TimedApplication *timedApp() {
    return TimedApplication::instance();
}

// Tells when a widget has painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void waitFor(const std::function<bool()> &done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct Run {
    double shown = 0;  // ms from the text to the table painted
    double window = 0; // ms of that on the window's thread, laying out
    double gap = 0;    // ms, the longest event-loop gap
    double search = 0; // ms for one keystroke of the search
    double leave = 0;  // ms, the longest event-loop gap while the page is left
    int rows = 0;
    QString longest; // the longest event on the window's thread, and its receiver
};

// Makes the log ready on the worker as the page does after its read, from
// what came off the network: the whole text, or the file's end (cut).
QFuture<PreparedPermissionLog> prepared(const QList<QByteArray> &parts, bool cut,
                                        const QByteArray &head);

Run logRun(const QList<QByteArray> &parts, bool cut, const QByteArray &head, int width) {
    QWidget window;
    window.resize(width, 873);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new PermissionLog(nullptr, QStringLiteral("https://pod/ava/profile/card#me"), {},
                                   &window);
    layout->addWidget(page);
    window.show();
    waitFor([&] { return window.isVisible(); });
    QCoreApplication::processEvents();

    Run run;
    GapProbe probe;
    PaintWatch watch;
    probe.start();
    timedApp()->startMeasuring();
    QElapsedTimer clock;
    clock.start();
    // As the page does: made ready on a worker, laid out on the window's thread.
    bool laidOut = false;
    prepared(parts, cut, head).then(&window, [&](const PreparedPermissionLog &log) {
            QElapsedTimer layoutClock;
            layoutClock.start();
            page->showPrepared(log);
            page->logTable()->table()->viewport()->installEventFilter(&watch);
            run.window = double(layoutClock.nsecsElapsed()) / 1e6;
            laidOut = true;
        });
    waitFor([&] { return laidOut && watch.painted; });
    run.shown = double(clock.nsecsElapsed()) / 1e6;
    run.gap = probe.stop();
    run.longest = timedApp()->stopMeasuring();
    run.rows = page->logTable()->model()->rowCount();

    clock.restart();
    page->searchField()->setText(QStringLiteral("nurse"));
    run.search = double(clock.nsecsElapsed()) / 1e6;

    // Leaving the page: it goes, and the window turns on for a while.
    GapProbe leaving;
    leaving.start();
    page->deleteLater();
    QElapsedTimer after;
    after.start();
    waitFor([&] { return after.elapsed() >= 300; });
    run.leave = leaving.stop();
    return run;
}

QFuture<PreparedPermissionLog> prepared(const QList<QByteArray> &parts, bool cut,
                                        const QByteArray &head) {
    // As the page's read does: the parts joined and parsed on the worker (an
    // end under the declarations of the file's head), then made ready there.
    return models::runInBackground([parts, cut, head] {
               QByteArray all;
               for (const QByteArray &part : parts)
                   all += part;
               return cut ? models::permissionLogTailValues(
                                models::permissionLogDeclarations(head), all)
                          : models::permissionLogValuesUtf8(all);
           })
        .then([cut](const QStringList &values) {
            return models::runInBackground(
                [values, cut] { return preparePermissionLog(values, cut); });
        })
        .unwrap();
}

// A pod's server for one file, on a thread of its own (so that its work is
// not the window's): it answers HEAD with the file's length and a GET with
// a byte range ("bytes=FIRST-LAST" or "bytes=-SUFFIX") with that part (206),
// written in parts of 16 KiB as they go out; anything else with 404.
class FileServer : public QObject {
public:
    explicit FileServer(QByteArray file)
        : m_file(std::move(file)) {
        m_thread.start();
        m_server.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_server, [this] { m_server.listen(QHostAddress::LocalHost, 0); },
            Qt::BlockingQueuedConnection);
        connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }
    ~FileServer() override {
        QMetaObject::invokeMethod(&m_server, [this] { m_server.close(); },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept() {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray request = buffer->left(end);
                buffer->remove(0, end + 4);
                answer(socket, request);
            });
        }
    }
    void answer(QTcpSocket *socket, const QByteArray &request) {
        const QByteArray length = QByteArray::number(m_file.size());
        if (request.startsWith("HEAD ")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/turtle\r\nContent-Length: " +
                          length + "\r\n\r\n");
            return;
        }
        QByteArray range;
        for (const QByteArray &line : request.split('\n')) {
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
        }
        if (!request.startsWith("GET ") || !range.startsWith("bytes=")) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const QByteArray spec = range.mid(6);
        const qsizetype dash = spec.indexOf('-');
        qint64 first = spec.left(dash).toLongLong();
        qint64 last = spec.mid(dash + 1).isEmpty() ? m_file.size() - 1
                                                   : spec.mid(dash + 1).toLongLong();
        if (dash == 0) { // a suffix
            first = std::max<qint64>(0, m_file.size() - spec.mid(1).toLongLong());
            last = m_file.size() - 1;
        }
        last = std::min<qint64>(last, m_file.size() - 1);
        socket->write("HTTP/1.1 206 Partial Content\r\nContent-Type: text/turtle\r\n"
                      "Content-Range: bytes " +
                      QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + length +
                      "\r\nContent-Length: " + QByteArray::number(last - first + 1) +
                      "\r\n\r\n");
        for (qint64 at = first; at <= last; at += 16 * 1024)
            socket->write(m_file.mid(at, std::min<qint64>(16 * 1024, last - at + 1)));
    }

    QByteArray m_file;
    QThread m_thread;
    QTcpServer m_server;
};

struct ReadRun {
    double shown = 0;     // ms from the move to the table painted
    double afterLast = 0; // ms from the last byte's arrival to it
    double gap = 0;
    int rows = 0;
    QString requests; // what the page asked of the server
    QString longest;
};

// The page made for a patient whose log is the server's file, as a move to
// it makes it: it reads the log and lays it out.
ReadRun readRun(bench::TimedNetwork &network, const solid_oidc::AuthData &auth, quint16 port) {
    QWidget window;
    window.resize(1200, 873);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    waitFor([&] { return window.isVisible(); });
    QCoreApplication::processEvents();
    network.timeline.clear();
    network.clock.restart();
    ReadRun run;
    GapProbe probe;
    PaintWatch watch;
    probe.start();
    timedApp()->startMeasuring();
    auto *page = new PermissionLog(std::make_shared<solid_oidc::AuthData>(auth),
                                   QStringLiteral("http://localhost:%1/ava/profile/card#me")
                                       .arg(port),
                                   {}, &window);
    layout->addWidget(page);
    bool installed = false;
    waitFor([&] {
        if (page->isLoaded() && page->logTable() && !installed) {
            page->logTable()->table()->viewport()->installEventFilter(&watch);
            installed = true;
        }
        return page->isLoaded() && (!page->logTable() || watch.painted);
    });
    run.shown = double(network.clock.nsecsElapsed()) / 1e6;
    run.gap = probe.stop();
    run.longest = timedApp()->stopMeasuring();
    run.rows = page->logTable() ? page->logTable()->model()->rowCount() : -1;
    double lastByte = 0;
    QStringList requests;
    for (const auto &timed : network.timeline) {
        lastByte = std::max(lastByte, timed.endMs);
        requests.append(timed.request.section(u' ', 0, 0));
    }
    run.afterLast = run.shown - lastByte;
    run.requests = requests.join(u',');
    delete page;
    return run;
}

// A sharing log as other apps write it: one member per shared file, each
// naming the WebID it was shared with.
QString sharingLogText(int rows) {
    const QStringList people{"nurse", "gp", "physio", "pharmacy", "clinic", "dietitian"};
    QStringList members;
    for (int i = 0; i < rows; ++i)
        members.append(QStringLiteral("\"%1ava/solid-health/shared/file-%2.ttl\": "
                                      "{\"%1%3/profile/card#me\": {\"mode\": \"read\"}}")
                           .arg(srv)
                           .arg(i)
                           .arg(people.at(i % people.size())));
    return u'{' + members.join(QStringLiteral(", ")) + u'}';
}

// The sharing page from its log's text to its table painted, as the page
// lays it out after its reads.
Run sharingRun(const QString &text, int width) {
    QWidget window;
    window.resize(width, 873);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page =
        new ViewResources(nullptr, QStringLiteral("https://pod/ava/profile/card#me"), &window);
    layout->addWidget(page);
    window.show();
    waitFor([&] { return window.isVisible(); });
    QCoreApplication::processEvents();
    Run run;
    GapProbe probe;
    PaintWatch watch;
    probe.start();
    timedApp()->startMeasuring();
    QElapsedTimer clock;
    clock.start();
    // As the page does: the tables made on a worker, laid out on the window's thread.
    QTableView *table = nullptr;
    models::runInBackground([text] { return SharingTables{sharingTableMap(text), {}}; })
        .then(&window, [&](const SharingTables &tables) {
            QElapsedTimer layoutClock;
            layoutClock.start();
            page->showTables(tables);
            table = page->findChild<QTableView *>(QStringLiteral("sharedByMeTable"));
            if (!table)
                qFatal("no sharing table");
            table->viewport()->installEventFilter(&watch);
            run.window = double(layoutClock.nsecsElapsed()) / 1e6;
        });
    waitFor([&] { return table && watch.painted; });
    run.shown = double(clock.nsecsElapsed()) / 1e6;
    run.gap = probe.stop();
    run.longest = timedApp()->stopMeasuring();
    run.rows = table->model()->rowCount();
    clock.restart();
    const models::OrderedMap<QString> map = sharingTableMap(text);
    run.search = double(clock.nsecsElapsed()) / 1e6; // here: making the map alone
    return run;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv) {
    models::settleLocalTimeZone(); // as the app does
    TimedApplication app(argc, argv);
    applyAppTheme(app);
    int runs = 5;
    QList<int> sizes{500, 1000, 5000, 10000, 40000, 80000};
    int cutSize = 80000;
    QList<int> tableSizes{500, 1000, 2000, 5000, 10000, 50000};
    const QStringList args = app.arguments();
    const auto sizeList = [](const QString &text) {
        QList<int> list;
        for (const QString &size : text.split(u',', Qt::SkipEmptyParts))
            list.append(size.toInt());
        return list;
    };
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs"))
            runs = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--sizes"))
            sizes = sizeList(args.at(i + 1));
        if (args.at(i) == QLatin1String("--table-sizes"))
            tableSizes = sizeList(args.at(i + 1));
        if (args.at(i) == QLatin1String("--cut-size"))
            cutSize = args.at(i + 1).toInt();
    }

    // A series of log pages: each text (in its parts, the file's end when
    // cut) to its table painted.
    const auto series = [runs](int size, const QList<QByteArray> &parts, bool cut,
                               const QByteArray &head = {}) {
        QList<double> shown, window, search;
        double gap = 0;
        double leave = 0;
        QString longest;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = logRun(parts, cut, head, 1200);
            if (qEnvironmentVariableIsSet("BENCH_EACH_RUN"))
                std::fprintf(stderr,
                             "  run %d: %.1f ms, gap %.1f ms, leaving %.1f ms, longest event %s\n",
                             i, run.shown, run.gap, run.leave, qPrintable(run.longest));
            shown.append(run.shown);
            window.append(run.window);
            search.append(run.search);
            leave = std::max(leave, run.leave);
            if (run.gap > gap) {
                gap = run.gap;
                longest = run.longest;
            }
            rows = run.rows;
        }
        std::printf("%8d %8d %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f   longest event %s\n", size,
                    rows, median(shown), median(shown) * 1000 / size, median(window), gap,
                    median(search), leave, qPrintable(longest));
    };
    const char *heading = "%8s %8s %10s %10s %10s %10s %10s %10s\n";
    std::printf("Permission log page, text to table painted, 1200 wide (median of %d runs)\n",
                runs);
    std::printf(heading, "entries", "rows", "shown ms", "ms/1000", "window ms", "gap ms",
                "search ms", "leave ms");
    for (int size : sizes)
        series(size, {logText(size).toUtf8()}, false);

    // A log over the cap: its last 16 MiB as they come off the network, in
    // parts of 16 KiB, from their arrival to the table painted.
    if (cutSize > 0) {
        const QByteArray text = logText(cutSize).toUtf8();
        constexpr qsizetype read = 16 * 1024 * 1024;
        constexpr qsizetype part = 16 * 1024;
        if (text.size() <= read)
            qFatal("a log of %d entries is not over 16 MiB", cutSize);
        QList<QByteArray> parts;
        for (qsizetype at = text.size() - read; at < text.size(); at += part)
            parts.append(text.mid(at, part));
        std::printf("\nLog of %d entries (%.1f MiB): its last 16 MiB, from their arrival to the "
                    "table painted (median of %d runs)\n",
                    cutSize, double(text.size()) / 1024 / 1024, runs);
        std::printf(heading, "entries", "rows", "shown ms", "ms/1000", "window ms", "gap ms",
                    "search ms", "leave ms");
        series(cutSize, parts, true, text.left(64 * 1024));

        // The same read from a local server as the page reads it from the
        // pod, with the app's prefixes and with prefixes of the log's own.
        // No activity-log entries: the server holds the log alone.
        shellServices().writeLogData = [](const QString &, const solid_oidc::AuthData &,
                                          const QString &, const QString &, const QString &) {};
        bench::TimedNetwork network;
        network.clock.start();
        solid_oidc::setNetworkAccessManager(&network);
        solid_oidc::AuthData auth;
        QFuture<solid_oidc::RsaInfo> key = solid_oidc::genRsaKeyPair();
        waitFor([&] { return key.isFinished(); });
        auth.rsaInfo = key.result();
        auth.accessToken = QStringLiteral("bench");
        std::printf("\nLog of %d entries read from a local server as the page reads it, 1200 "
                    "wide (median of %d runs)\n",
                    cutSize, runs);
        std::printf("%-16s %8s %10s %14s %10s   %s\n", "prefixes", "rows", "shown ms",
                    "after last ms", "gap ms", "requests");
        for (bool own : {false, true}) {
            FileServer server(logText(cutSize, own).toUtf8());
            QList<double> shown, afterLast;
            double gap = 0;
            ReadRun last;
            QString longest;
            for (int i = 0; i < runs; ++i) {
                last = readRun(network, auth, server.port());
                shown.append(last.shown);
                afterLast.append(last.afterLast);
                if (last.gap > gap) {
                    gap = last.gap;
                    longest = last.longest;
                }
            }
            std::printf("%-16s %8d %10.1f %14.1f %10.1f   %s; longest event %s\n",
                        own ? "its own" : "the app's", last.rows, median(shown),
                        median(afterLast), gap, qPrintable(last.requests), qPrintable(longest));
            std::fflush(stdout);
        }
        solid_oidc::setNetworkAccessManager(nullptr);
    }

    std::printf("\nSharing page, log text to table painted, 1200 wide (median of %d runs)\n", runs);
    std::printf("%8s %10s %10s %10s %10s %10s\n", "rows", "shown ms", "ms/1000", "window ms",
                "gap ms", "map ms");
    for (int size : tableSizes) {
        const QString text = sharingLogText(size);
        QList<double> shown, window, map;
        double gap = 0;
        QString longest;
        for (int i = 0; i < runs; ++i) {
            const Run run = sharingRun(text, 1200);
            shown.append(run.shown);
            window.append(run.window);
            map.append(run.search);
            if (run.gap > gap) {
                gap = run.gap;
                longest = run.longest;
            }
        }
        std::printf("%8d %10.1f %10.1f %10.1f %10.1f %10.1f   longest event %s\n", size,
                    median(shown), median(shown) * 1000 / size, median(window), gap, median(map),
                    qPrintable(longest));
    }
    return 0;
}
