// Times the home page against a local test Solid server: from the move to
// "home" until the profile page is shown, against the four home reads alone,
// and the app's memory once the page is shown. The pod is set up by the
// first-run form and holds a clinic record.
//
//   bench_home [runs]        (offscreen: QT_QPA_PLATFORM=offscreen)
#include "road_fixture.h"
#include "server_bench_app.h"

#include "screens/survey/home_loader.h"
#include "screens/main/main_screen.h"
#include "screens/survey/survey_screen.h"
#include "utils/theme.h"

#include <models/common/enc_requests.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>

using namespace plovar;
using namespace plovar::test;

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The resident memory of this process in MiB.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::serverBenchApp(argc, argv, PLOVAR_SERVER_DIR_DEFAULT);
    QApplication &application = *app;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    applyAppTheme(application);

    SolidServer &server = SolidServer::shared();
    const Account account = server.createAccount(QStringLiteral("benchhome"));
    RoadHarness road;
    const MainScreenArgs args = road.setUpPod(account);
    if (!args.authData) {
        std::fprintf(stderr, "the pod could not be set up\n");
        return 1;
    }
    const QString clinicUrl =
        models::layout::podUrl(account.webId, QStringLiteral("solid-health/medical/communicare.ttl"));
    valueOf(models::updatePrivateEncFile(
        secureStorage(),
        QStringLiteral("@prefix med: <https://clinic.example/medical#>.\n"
                       "<https://clinic.example/data#Record-1> med:commentGPMP \"Walk daily.\".\n"),
        *args.authData, account.webId, clinicUrl, QStringLiteral("communicare.ttl"),
        models::SecureKey{}));
    models::AppState::instance().setMissingDataShown(true);

    QList<double> pageMs;
    QList<double> readsMs;
    double memory = 0;
    for (int run = 0; run < runs; ++run) {
        // The clinic record is parsed on the first visit after a login.
        models::AppState::instance().setMedicalDataInfo({});
        QElapsedTimer clock;
        clock.start();
        auto *screen = new MainScreen(args.on(QStringLiteral("home")));
        road.navigator()->resetAll(screen);
        auto *home = qobject_cast<SurveyScreen *>(screen->pageScreen());
        bool shown = false;
        QObject::connect(home, &SurveyScreen::profileShown, [&] { shown = true; });
        QDeadlineTimer deadline(60000);
        while (!shown && !home->failed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!shown) {
            std::fprintf(stderr, "the home page was not shown\n");
            return 1;
        }
        pageMs.append(double(clock.nsecsElapsed()) / 1e6);
        // Let the page settle (its picture read) before the next run.
        QTest::qWait(300);
        memory = residentMiB();

        QElapsedTimer reads;
        reads.start();
        if (!waitFor(loadHomeData(args))) {
            std::fprintf(stderr, "the home reads did not answer\n");
            return 1;
        }
        readsMs.append(double(reads.nsecsElapsed()) / 1e6);
    }
    std::printf("home page shown after the move (median of %d): %.1f ms\n", runs, median(pageMs));
    std::printf("the four home reads alone      (median of %d): %.1f ms\n", runs, median(readsMs));
    std::printf("resident memory at home: %.1f MiB\n", memory);
    return 0;
}
