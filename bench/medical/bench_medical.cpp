// Times the medical page of a patient with n readings of every kind
// (100, 1,000 and 3,000: the growth series):
//   1. the readers alone: the four decrypted texts read into what the tabs
//      show (the part that runs on a worker), and each reader on its own;
//   2. against a local test Solid server, through the app's widgets: the
//      My Data and Charts tabs opened from the move to the page, with the
//      time from the page's last read answering until the tab is shown and
//      painted (the Charts tab with every chart in it), the longest time the event loop went without turning, and
//      the longest event the window's thread handled meanwhile (and what, and
//      the most one event spent on the thread's CPU).
//
//   bench_medical [runs] [--readers-only] [--size N] [--charts]
//                                                 (offscreen: QT_QPA_PLATFORM=offscreen)
//
// --size N times n = N alone (for a profiler); --charts opens the Charts tab alone.
#include "event_loop_gaps.h"
#include "medical_inputs.h"
#include "road_fixture.h"
#include "server_bench_app.h"
#include "timed_network.h"

#include "medical/medical_loader.h"
#include "medical/medical_screen.h"
#include "medical/medical_tabs.h"
#include "screens/health/health_progress.h"
#include "screens/main/main_screen.h"
#include "utils/theme.h"

#include <models/common/enc_requests.h>
#include <models/providers/app_state.h>
#include <models/rdf/readers.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace plovar;
using namespace plovar::test;

namespace {

QList<int> sizes{100, 1000, 3000};
QList<int> tabs{0, 4}; // My Data, Charts

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

double medianMs(int runs, const std::function<void()> &work) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

MedicalTexts textsOf(int n) {
    return {bench::clinicText(n), QString(), bench::observationsText(n), bench::glucoseText(n)};
}

void readers(int runs) {
    std::printf("Readers alone (median of %d runs, ms; per entry in brackets, us)\n", runs);
    std::printf("%-7s %16s %16s %16s %16s %16s\n", "n", "all (worker)", "blood glucose",
                "clinic maps", "appts/meds", "observations");
    for (int n : sizes) {
        const MedicalTexts texts = textsOf(n);
        const double all = medianMs(runs, [&] { readMedicalPageParts(texts, true); });
        const double glucose = medianMs(runs, [&] { models::fetchBloodSugarData(texts.bloodGlucose); });
        const double clinic = medianMs(runs, [&] { models::readMedicalInfo(texts.communicare); });
        const double entries = medianMs(runs, [&] { models::extractApptMedData(texts.communicare); });
        const double observations =
            medianMs(runs, [&] { models::HealthData(texts.observations).getVcardInfo(); });
        const auto cell = [n](double ms, int entriesPerN) {
            return QStringLiteral("%1 (%2)")
                .arg(ms, 0, 'f', 1)
                .arg(ms * 1000 / (double(n) * entriesPerN), 0, 'f', 2)
                .toStdString();
        };
        // Per entry: 3n readings and observations in all (n of each kind),
        // 5n clinic readings.
        std::printf("%-7d %16s %16s %16s %16s %16s\n", n, cell(all, 7).c_str(),
                    cell(glucose, 1).c_str(), cell(clinic, 5).c_str(), cell(entries, 5).c_str(),
                    cell(observations, 1).c_str());
    }
}

struct TabRun {
    double readsMs = 0;       // from the move until the page's last read answered
    double shownAfterMs = 0;  // from then until the tab was shown and painted
    double longestGapMs = 0;  // the longest the event loop went without turning
    double longestEventMs = 0; // the longest event the window's thread handled
    double longestCpuMs = 0;   // the most one event spent on the thread's CPU
    QString longestEvent;      // and what it was
};

TabRun openTab(RoadHarness &road, bench::TimedNetwork &network, const MainScreenArgs &args,
               int tab) {
    models::AppState::instance().setMedicalDataInfo({}); // the first visit after a login
    models::AppState::instance().setMedicalTabIndex(tab);
    network.timeline.clear();
    network.clock.restart();
    bench::EventLoopGaps gaps;
    gaps.start();
    bench::TimedApplication::instance()->startMeasuring();
    road.navigator()->resetAll(new MainScreen(args.on(QStringLiteral("healthdata"))));
    MedicalScreen *page = nullptr;
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        // Sleeps until the next event (the gaps' timer brings one every
        // millisecond) instead of turning without one: on one core a loop
        // that never sleeps takes the core from the page's workers.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        auto *main = topAs<MainScreen>(road.navigator());
        auto *tabs = main ? qobject_cast<MedicalTabs *>(main->pageScreen()) : nullptr;
        page = tabs ? tabs->currentPage() : nullptr;
        // The Charts tab is shown once every chart is in it.
        auto *charts = page ? qobject_cast<HealthProgress *>(page->content()) : nullptr;
        if (page && ((page->content() && (!charts || charts->chartsBuilt())) ||
                     page->errorLabel()))
            break;
    }
    if (!page || !page->content()) {
        std::fprintf(stderr, "the tab was not shown\n");
        std::exit(1);
    }
    // Shown: laid out and painted.
    road.app->window()->repaint();
    const double shownMs = double(network.clock.nsecsElapsed()) / 1e6;
    // The event loop a while longer: what the page does once shown counts too.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    gaps.stop();
    const double longestEventMs = bench::TimedApplication::instance()->longestMs();
    const double longestCpuMs = bench::TimedApplication::instance()->longestCpuMs();
    const QString longestEvent = bench::TimedApplication::instance()->stopMeasuring();
    double readsEnd = 0;
    for (const auto &timed : network.timeline) {
        if (timed.request.startsWith(QLatin1String("GET")) &&
            timed.request.contains(QLatin1String("/solid-health/")))
            readsEnd = std::max(readsEnd, timed.endMs);
    }
    return {readsEnd,     shownMs - readsEnd, gaps.longestMs(), longestEventMs,
            longestCpuMs, longestEvent};
}

void onThePod(int runs) {
    SolidServer &server = SolidServer::shared();
    bench::TimedNetwork network;
    network.clock.start();
    solid_oidc::setNetworkAccessManager(&network);
    const Account account = server.createAccount(QStringLiteral("benchmedical"));
    RoadHarness road;
    const MainScreenArgs args = road.setUpPod(account);
    if (!args.authData) {
        std::fprintf(stderr, "the pod could not be set up\n");
        std::exit(1);
    }
    road.app->window()->resize(414, 873);
    road.app->window()->show();
    const auto write = [&](const char *folder, const char *name, const QString &text) {
        const QString url =
            models::layout::podUrl(account.webId, models::layout::path(folder, name));
        if (valueOf(models::updatePrivateEncFile(secureStorage(), text, *args.authData,
                                                 account.webId, url, QLatin1String(name),
                                                 models::SecureKey{}),
                    120000) != QLatin1String("ok")) {
            std::fprintf(stderr, "%s could not be written\n", name);
            std::exit(1);
        }
    };
    using namespace models::layout;
    std::printf("\nThe tabs on a local test server, 414 x 873 (median of %d runs, ms)\n", runs);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("(load %.1f)\n", load[0]);
    std::printf("%-7s %-8s %12s %20s %18s %16s %14s\n", "n", "tab", "reads",
                "shown after reads", "longest gap", "longest event", "most CPU");
    for (int n : sizes) {
        const MedicalTexts texts = textsOf(n);
        write(folder::medical, file::communicare, texts.communicare);
        write(folder::medical, file::observations, texts.observations);
        write(folder::medical, file::bloodGlucose, texts.bloodGlucose);
        for (int tab : tabs) {
            openTab(road, network, args, tab); // warm up
            QList<double> reads, shown, gaps, events, cpu;
            TabRun slowest;
            for (int r = 0; r < runs; ++r) {
                const TabRun run = openTab(road, network, args, tab);
                reads.append(run.readsMs);
                shown.append(run.shownAfterMs);
                gaps.append(run.longestGapMs);
                events.append(run.longestEventMs);
                cpu.append(run.longestCpuMs);
                if (run.longestEventMs >= slowest.longestEventMs)
                    slowest = run;
            }
            std::printf("%-7d %-8s %12.0f %20.0f %18.0f %16.1f %14.1f   (slowest gap %.0f; "
                        "longest event of all %s)\n",
                        n, qPrintable(MedicalTabs::tabKeys().at(tab)), median(reads),
                        median(shown), median(gaps), median(events), median(cpu),
                        *std::max_element(gaps.begin(), gaps.end()),
                        qPrintable(slowest.longestEvent));
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::serverBenchApp(argc, argv, PLOVAR_SERVER_DIR_DEFAULT);
    QApplication &application = *app;
    applyAppTheme(application);
    int runs = 5;
    bool readersOnly = false;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--readers-only"))
            readersOnly = true;
        else if (arguments.at(i) == QLatin1String("--size") && i + 1 < arguments.size())
            sizes = {std::max(1, arguments.at(++i).toInt())};
        else if (arguments.at(i) == QLatin1String("--charts"))
            tabs = {4};
        else
            runs = std::max(1, arguments.at(i).toInt());
    }
    readers(runs);
    if (!readersOnly)
        onThePod(runs);
    return 0;
}
