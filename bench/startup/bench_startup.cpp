// Starts the app and a bare Qt window with one label, each several times in
// turn, and prints the median time from starting the process to its first
// window shown and drawn, its resident memory then and 1.5 seconds later,
// each against the bare window's in the same runs, and how often a window
// was shown meanwhile (once: no flicker), with the machine's load. Run it on
// a display, e.g. under xvfb-run -a.
// Further programs built with first_frame.cpp (another build of the app, say)
// are started in the same turns.
//
//   bench_startup [runs] [program...]       (default 15 runs)
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

struct Start {
    double firstFrameMs = -1;
    int shown = 0;
    double rssFirstMiB = -1;
    double rssLaterMiB = -1;
};

Start startOnce(const QString &program) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    process.start(program, {});
    Start result;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first-frame "))
            result.firstFrameMs = double(line.mid(12).toLongLong() - started) / 1e6;
        else if (line.startsWith("shown "))
            result.shown = line.mid(6).toInt();
        else if (line.startsWith("rss-first "))
            result.rssFirstMiB = line.mid(10).toDouble() / 1024;
        else if (line.startsWith("rss-later "))
            result.rssLaterMiB = line.mid(10).toDouble() / 1024;
    }
    return result;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString dir = QCoreApplication::applicationDirPath();
    QList<std::pair<QString, QString>> programs{
        {QStringLiteral("bare window"), dir + QStringLiteral("/bench_startup_bare")},
        {QStringLiteral("app"), dir + QStringLiteral("/bench_startup_app")}};
    for (const QString &program : QCoreApplication::arguments().mid(2))
        programs.append({program, program});

    QList<QList<double>> times(programs.size());
    QList<QList<double>> rssFirst(programs.size());
    QList<QList<double>> rssLater(programs.size());
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    const double loadBefore = load[0];
    QList<int> mostShown(programs.size(), 0);
    for (int run = 0; run < runs; ++run) {
        for (qsizetype p = 0; p < programs.size(); ++p) {
            const Start start = startOnce(programs[p].second);
            if (start.firstFrameMs < 0) {
                std::fprintf(stderr, "%s showed no window\n", qPrintable(programs[p].first));
                return 1;
            }
            times[p].append(start.firstFrameMs);
            rssFirst[p].append(start.rssFirstMiB);
            rssLater[p].append(start.rssLaterMiB);
            mostShown[p] = std::max(mostShown[p], start.shown);
        }
    }
    getloadavg(load, 3);
    std::printf("start to first window shown, median of %d in alternating runs (platform %s, "
                "load %.1f before, %.1f after)\n",
                runs,
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "default"
                                                               : qgetenv("QT_QPA_PLATFORM").data(),
                loadBefore, load[0]);
    for (qsizetype p = 0; p < programs.size(); ++p)
        std::printf("  %-12s %7.1f ms (min %.1f), shown %d time(s), %.2fx the bare window\n",
                    qPrintable(programs[p].first), median(times[p]),
                    *std::min_element(times[p].begin(), times[p].end()), mostShown[p],
                    median(times[p]) / median(times[0]));
    std::printf("resident memory at the first window / 1.5 s later, medians\n");
    for (qsizetype p = 0; p < programs.size(); ++p)
        std::printf("  %-12s %6.1f / %6.1f MiB, %.2fx / %.2fx the bare window\n",
                    qPrintable(programs[p].first), median(rssFirst[p]), median(rssLater[p]),
                    median(rssFirst[p]) / median(rssFirst[0]),
                    median(rssLater[p]) / median(rssLater[0]));
    return 0;
}
