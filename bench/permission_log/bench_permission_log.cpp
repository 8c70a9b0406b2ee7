// Times the permission log page from the log's text to its table on screen,
// for logs of several sizes, with the longest time the event loop went
// without turning meanwhile (read off a timer that asks to run every 2 ms);
// then one search keystroke and the longest gap while the page is left;
// then the same for a log over 16 MiB from the arrival of its last 16 MiB
// (read as the page reads it) to its table on screen; then the sharing page
// from its log's text to its table on screen (the table's rows made on a
// worker, as the page does), for logs of several sizes. Prints the median of
// several runs, the longest gap of all of them and the longest event the
// window's thread handled in that run (what the gap was spent on; a gap far
// longer than every event is the system's scheduling of a busy machine).
//
//   bench_permission_log [--runs N] [--sizes 500,1000,5000,10000,40000,80000]
//                        [--cut-size 80000] (0 skips it)
//                        [--table-sizes 500,1000,2000,5000] (an empty list skips a part)
//   (BENCH_EACH_RUN=1 prints every run of the log page, with its longest event)
//   (QT_QPA_PLATFORM=offscreen for no display)
#include "screens/settings/permission_log.h"
#include "screens/settings/permission_log_table.h"
#include "screens/settings/scrolling_table.h"
#include "screens/settings/view_resources.h"
#include "utils/theme.h"

#include <models/common/background_work.h>
#include <models/common/initial_files.h>
#include <models/common/permission_log_read.h>
#include <models/common/pod_layout.h>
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
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace plovar;

namespace {

const QString srv = QStringLiteral("http://localhost:3000/");

// A log as the pod's server writes it: the head the app wrote (its
// prefixes and title, which the server keeps), then one statement per
// entry; about 20 entries a day, one in fifty a copy of an earlier one.
QString logText(int entries) {
    const QStringList people{"nurse", "gp", "physio", "pharmacy", "clinic", "dietitian"};
    const QStringList files{"medical/diary.ttl", "medical/blood-glucose.ttl",
                            "personal/profile.ttl", "shared/care-plan.pdf", "medical/notes.ttl"};
    const QStringList actions{"Read", "Write", "Append", "Control"};
    QString text =
        models::initialFileBody(QLatin1String(models::layout::file::permissionsLog), {}, {}) +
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
        text += QStringLiteral("<#e%1> logid:log \"%2\".\n").arg(i).arg(records.at(i));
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

// The longest event handled on the window's thread while it measures: what
// a long gap was spent on.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        if (!m_measuring || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const int depth = ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const QString what =
            depth == 1 ? QStringLiteral("%1 %2 (%3)")
                             .arg(receiver->metaObject()->className(), receiver->objectName())
                             .arg(int(event->type()))
                       : QString();
        const bool done = QApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        --m_depth;
        if (depth == 1 && ms > m_longest) {
            m_longest = ms;
            m_longestWhat = what;
        }
        return done;
    }
    void startMeasuring() {
        m_measuring = true;
        m_longest = 0;
        m_longestWhat.clear();
    }
    QString stopMeasuring() {
        m_measuring = false;
        return QStringLiteral("%1 ms: %2").arg(m_longest, 0, 'f', 1).arg(m_longestWhat);
    }

private:
    bool m_measuring = false;
    int m_depth = 0;
    double m_longest = 0;
    QString m_longestWhat;
};

TimedApplication *timedApp() {
    return static_cast<TimedApplication *>(QCoreApplication::instance());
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
QFuture<PreparedPermissionLog> prepared(const QList<QByteArray> &parts, bool cut);

Run logRun(const QList<QByteArray> &parts, bool cut, int width) {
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
    prepared(parts, cut).then(&window, [&](const PreparedPermissionLog &log) {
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

QFuture<PreparedPermissionLog> prepared(const QList<QByteArray> &parts, bool cut) {
    // As the page's read does: the parts joined and parsed on the worker,
    // then made ready there.
    return models::runInBackground([parts, cut] {
               QByteArray all;
               for (const QByteArray &part : parts)
                   all += part;
               return cut ? models::permissionLogTailValues(models::permissionLogOwnDeclarations(),
                                                            all)
                          : models::permissionLogValuesUtf8(all);
           })
        .then([cut](const QStringList &values) {
            return models::runInBackground(
                [values, cut] { return preparePermissionLog(values, cut); });
        })
        .unwrap();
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
    QList<int> tableSizes{500, 1000, 2000, 5000};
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
    const auto series = [runs](int size, const QList<QByteArray> &parts, bool cut) {
        QList<double> shown, window, search;
        double gap = 0;
        double leave = 0;
        QString longest;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = logRun(parts, cut, 1200);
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
        series(cutSize, parts, true);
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
