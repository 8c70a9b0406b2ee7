// Times the charts page: building it from a patient's inputs and painting it
// the first time, for histories of 100, 1,000 and 3,000 observations (saves
// and clinic readings of every measure: the growth series), at the mobile and
// the large-desktop width; and, in a window that is shown, the longest time
// the event loop went without turning from the page's making until it has
// settled. Prints the medians and the slowest of several runs.
//
//   bench_charts [--runs N]     (QT_QPA_PLATFORM=offscreen for no display)
#include "event_loop_gaps.h"
#include "longest_event.h"

#include "screens/health/health_progress.h"
#include "shell/shell_services.h"
#include "utils/theme.h"

#include <models/rdf/iso_date_time.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

using namespace plovar;

namespace {

struct Inputs {
    models::OrderedMap<QString> profile;
    models::SeriesMap series;
    models::OrderedMap<QString> observations;
};

models::MeasureSeries clinic(int n, double base, double swing, int everyDays) {
    models::MeasureSeries series;
    const QDateTime start(QDate(2015, 1, 5), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < n; ++i) {
        series.values.append(std::round((base + swing * std::sin(i * 0.37)) * 10) / 10);
        series.times.append(start.addDays(i * everyDays).toString("yyyy-MM-dd HH:mm:ss"));
    }
    return series;
}

Inputs inputs(int n) {
    Inputs in;
    in.profile.insert("gender", "Female");
    in.series.insert("BGO", clinic(n, 6, 2.5, 3));
    in.series.insert("CLO", clinic(n, 5.4, 1.2, 3));
    in.series.insert("HbA1c", clinic(n, 45, 8, 3));
    in.series.insert("ACR", clinic(n, 8, 6, 3));
    in.series.insert("eGFR", clinic(n, 70, 15, 3));
    QStringList heights, weights, waists, stamps;
    const QDateTime first(QDate(2015, 1, 7), QTime(8, 0));
    for (int i = 0; i < n; ++i) {
        heights.append("168");
        weights.append(QString::number(std::round((74 + 4 * std::sin(i * 0.21)) * 10) / 10));
        waists.append(QString::number(std::round(86 + 3 * std::sin(i * 0.17))));
        stamps.append(first.addDays(i * 3).toString("yyyyMMddTHHmmss"));
    }
    in.observations.insert("Height", heights.join(','));
    in.observations.insert("Weight", weights.join(','));
    in.observations.insert("WaistCircumference", waists.join(','));
    in.observations.insert("TimeStamp", stamps.join(','));
    return in;
}

struct Timing {
    double build = 0; // ms
    double paint = 0; // ms
    double gap = 0;   // ms: the longest the event loop went without turning
};

// The page made in a shown window, with the event loop running until it has
// been quiet for a while: the longest gap, and the longest event.
std::pair<double, double> longestGap(const Inputs &in, int width) {
    QWidget window;
    window.resize(width, 873);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    QCoreApplication::processEvents();
    bench::EventLoopGaps gaps;
    gaps.start();
    bench::TimedApplication::instance()->startMeasuring();
    auto *page = new HealthProgress(std::make_shared<solid_oidc::AuthData>(),
                                    "https://pod/a/profile/card#me", in.profile, in.series,
                                    in.observations, &window);
    layout->addWidget(page);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gaps.stop();
    const double event = bench::TimedApplication::instance()->longestMs();
    bench::TimedApplication::instance()->stopMeasuring();
    return {gaps.longestMs(), event};
}

Timing once(const Inputs &in, int width) {
    QWidget window;
    window.resize(width, 873);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QElapsedTimer timer;
    timer.start();
    auto *page = new HealthProgress(std::make_shared<solid_oidc::AuthData>(),
                                    "https://pod/a/profile/card#me", in.profile, in.series,
                                    in.observations, &window);
    layout->addWidget(page);
    // The charts after the first come one an event-loop turn.
    while (!page->chartsBuilt())
        QCoreApplication::processEvents();
    const double build = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    // The first paint: layout, polish and rendering of what the window shows.
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&image);
    return {build, double(timer.nsecsElapsed()) / 1e6};
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    models::settleLocalTimeZone(); // as the app does
    bench::TimedApplication app(argc, argv);
    applyAppTheme(app);
    shellServices().writeLogData = {};
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
    }
    std::printf("%-14s %-6s %12s %12s %12s %12s %14s %14s\n", "observations", "width",
                "build (ms)", "paint (ms)", "total (ms)", "slowest", "longest gap",
                "longest event");
    for (int n : {100, 1000, 3000}) {
        const Inputs in = inputs(n);
        for (int width : {414, 1200}) {
            QList<double> builds, paints, totals, gaps, events;
            once(in, width); // warm up fonts and caches
            for (int r = 0; r < runs; ++r) {
                const Timing t = once(in, width);
                builds.append(t.build);
                paints.append(t.paint);
                totals.append(t.build + t.paint);
                const auto [gap, event] = longestGap(in, width);
                gaps.append(gap);
                events.append(event);
            }
            std::printf("%-14d %-6d %12.1f %12.1f %12.1f %12.1f %14.1f %14.1f\n", n, width,
                        median(builds), median(paints), median(totals),
                        *std::max_element(totals.begin(), totals.end()), median(gaps),
                        median(events));
        }
    }
    return 0;
}
