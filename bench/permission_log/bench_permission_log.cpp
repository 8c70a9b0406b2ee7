// Times the permission log page from the log's text to its table on screen,
// for logs of several sizes, with the longest time the event loop went
// without turning meanwhile (read off a timer that asks to run every 2 ms);
// then one search keystroke; then a sharing-log table (a data table in a
// scrolling box) of several sizes. Prints the median of several runs and the
// longest gap of all of them.
//
//   bench_permission_log [--runs N] [--sizes 500,1000,5000,10000,40000]
//   (QT_QPA_PLATFORM=offscreen for no display)
#include "screens/settings/permission_log.h"
#include "screens/settings/permission_log_table.h"
#include "screens/settings/scrolling_table.h"
#include "utils/theme.h"
#include "widgets/data_table.h"

#include <models/common/off_thread.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace plovar;

namespace {

const QString srv = QStringLiteral("http://localhost:3000/");

// A log as the pod's server writes it: prefixes, then one statement per
// entry; about 20 entries a day, one in fifty a copy of an earlier one.
QString logText(int entries) {
    const QStringList people{"nurse", "gp", "physio", "pharmacy", "clinic", "dietitian"};
    const QStringList files{"medical/diary.ttl", "medical/blood-glucose.ttl",
                            "personal/profile.ttl", "shared/care-plan.pdf", "medical/notes.ttl"};
    const QStringList actions{"Read", "Write", "Append", "Control"};
    QString text = QStringLiteral("@prefix l: <https://app.example/logid#>.\n"
                                  "<#doc> <http://purl.org/dc/terms/title> \"Permissions Log\".\n");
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
        text += QStringLiteral("<#e%1> l:log \"%2\".\n").arg(i).arg(records.at(i));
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
    int rows = 0;
};

Run logRun(const QString &text, int width) {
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
    QElapsedTimer clock;
    clock.start();
    // As the page does: made ready on a worker, laid out on the window's thread.
    bool laidOut = false;
    models::runOffThread([text] { return preparePermissionLog(text, false); })
        .then(&window, [&](const PreparedPermissionLog &log) {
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
    run.rows = page->logTable()->model()->rowCount();

    clock.restart();
    page->searchField()->setText(QStringLiteral("nurse"));
    run.search = double(clock.nsecsElapsed()) / 1e6;
    return run;
}

Run tableRun(int rows, int width) {
    QWidget window;
    window.resize(width, 873);
    auto *layout = new QVBoxLayout(&window);
    window.show();
    waitFor([&] { return window.isVisible(); });
    QCoreApplication::processEvents();
    Run run;
    GapProbe probe;
    PaintWatch watch;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    auto *table = new DataTable({QStringLiteral("File Name"), QStringLiteral("Receiver")});
    for (int i = 0; i < rows; ++i)
        table->addTextRow({QStringLiteral("shared-file-%1.ttl").arg(i),
                           QStringLiteral("Receiver %1").arg(i % 37)});
    auto *box = new ScrollingTable(table, &window);
    layout->addWidget(box);
    table->viewport()->installEventFilter(&watch);
    run.window = double(clock.nsecsElapsed()) / 1e6;
    waitFor([&] { return watch.painted; });
    run.shown = double(clock.nsecsElapsed()) / 1e6;
    run.gap = probe.stop();
    run.rows = table->rowCount();
    return run;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    applyAppTheme(app);
    int runs = 5;
    QList<int> sizes{500, 1000, 5000, 10000, 40000};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs"))
            runs = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &size : args.at(i + 1).split(u','))
                sizes.append(size.toInt());
        }
    }

    std::printf("Permission log page, text to table painted, 1200 wide (median of %d runs)\n",
                runs);
    std::printf("%8s %8s %10s %10s %10s %10s %10s\n", "entries", "rows", "shown ms", "ms/1000",
                "window ms", "gap ms", "search ms");
    for (int size : sizes) {
        const QString text = logText(size);
        QList<double> shown, window, search;
        double gap = 0;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = logRun(text, 1200);
            shown.append(run.shown);
            window.append(run.window);
            search.append(run.search);
            gap = std::max(gap, run.gap);
            rows = run.rows;
        }
        std::printf("%8d %8d %10.1f %10.1f %10.1f %10.1f %10.1f\n", size, rows, median(shown),
                    median(shown) * 1000 / size, median(window), gap, median(search));
    }

    std::printf("\nSharing-log table (data table in a scrolling box), built to painted\n");
    std::printf("%8s %10s %10s %10s\n", "rows", "shown ms", "ms/1000", "gap ms");
    for (int size : QList<int>{500, 1000, 2000, 5000}) {
        QList<double> shown;
        double gap = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = tableRun(size, 1200);
            shown.append(run.shown);
            gap = std::max(gap, run.gap);
        }
        std::printf("%8d %10.1f %10.1f %10.1f\n", size, median(shown),
                    median(shown) * 1000 / size, gap);
    }
    return 0;
}
