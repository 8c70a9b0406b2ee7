// Runs the app's two main roads through its widgets against a local test
// Solid server and prints their times and HTTP requests:
//   first run    SUBMIT of the first-run form on a new pod, until the home page
//   login        LOGIN on a set-up pod with the key kept, until the home page
// The browser step is played by the test browser (its own requests to the
// server are not counted; the app's are).
//
//   bench_login_road [runs]        (offscreen: QT_QPA_PLATFORM=offscreen)
#include "road_fixture.h"

#include "utils/theme.h"

#include <QApplication>
#include <QElapsedTimer>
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

// The requests by method and folder, e.g. "GET probe 30".
QString breakdown(const QStringList &seen) {
    QMap<QString, int> counts;
    for (const QString &request : seen)
        ++counts[request.section(' ', 0, 0)];
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    return parts.join(", ");
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    if (qEnvironmentVariableIsEmpty("PLOVAR_SERVER_DIR"))
        qputenv("PLOVAR_SERVER_DIR", PLOVAR_SERVER_DIR_DEFAULT);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    applyAppTheme(application);

    SolidServer &server = SolidServer::shared();
    FaultyNetwork network;
    solid_oidc::setNetworkAccessManager(&network);

    QElapsedTimer clock;
    QList<QPair<QString, double>> timeline; // request, ms since the tap
    network.onRequest = [&](const QString &request) {
        timeline.append({request, double(clock.nsecsElapsed()) / 1e6});
    };
    const auto firstAt = [&](const auto &match) {
        for (const auto &entry : std::as_const(timeline)) {
            if (match(entry.first))
                return entry.second;
        }
        return -1.0;
    };
    QList<double> checkMs, writesMs, authMs, probesMs;
    QList<double> submitMs, loginMs;
    QList<double> submitRequests, loginRequests;
    QString submitKinds, loginKinds;
    AuthDataPtr lastAuth;
    QString lastRoot;
    for (int run = 1; run <= runs; ++run) {
        const Account account = server.createAccount(QStringLiteral("bench%1").arg(run));
        RoadHarness road;
        road.openApp(account);
        if (road.logIn(account.webId) != QLatin1String("initialSetup")) {
            std::fprintf(stderr, "run %d: the first login did not reach the setup page\n", run);
            return 1;
        }
        InitialSetupDesktop *form = road.waitForForm();
        if (!form)
            return 1;
        fillSetupForm(form, {});
        network.seen.clear();
        timeline.clear();
        int before = network.requests;
        QElapsedTimer timer;
        timer.start();
        clock.start();
        if (road.submit(form) != QLatin1String("home")) {
            std::fprintf(stderr, "run %d: the first run did not reach the home page\n", run);
            return 1;
        }
        submitMs.append(double(timer.nsecsElapsed()) / 1e6);
        const double firstWrite = firstAt([](const QString &r) { return !r.startsWith("GET"); });
        checkMs.append(firstWrite);
        writesMs.append(submitMs.last() - firstWrite);
        submitRequests.append(network.requests - before);
        submitKinds = breakdown(network.seen);

        road.openApp(account);
        network.seen.clear();
        timeline.clear();
        before = network.requests;
        timer.restart();
        clock.restart();
        if (road.logIn(account.webId) != QLatin1String("home")) {
            std::fprintf(stderr, "run %d: the login did not reach the home page\n", run);
            return 1;
        }
        loginMs.append(double(timer.nsecsElapsed()) / 1e6);
        lastAuth = topAs<MainScreen>(road.navigator())->controller()->args().authData;
        lastRoot = account.podRoot.toString();
        const double firstProbe =
            firstAt([](const QString &r) { return r.contains(QLatin1String("/solid-health")); });
        const double logEntry = firstAt([](const QString &r) { return r.startsWith("PATCH"); });
        authMs.append(firstProbe);
        probesMs.append(logEntry - firstProbe);
        loginRequests.append(network.requests - before);
        loginKinds = breakdown(network.seen);
        std::printf("run %d: SUBMIT -> home %.0f ms (%d requests), LOGIN -> home %.0f ms "
                    "(%d requests)\n",
                    run, submitMs.last(), int(submitRequests.last()), loginMs.last(),
                    int(loginRequests.last()));
        std::fflush(stdout);
    }
    // What one request costs on this server, with and without the login's token.
    QList<double> anonymousMs, authenticatedMs;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer one;
        one.start();
        requestAs(nullptr, "GET", lastRoot);
        anonymousMs.append(double(one.nsecsElapsed()) / 1e6);
        one.restart();
        requestAs(lastAuth.get(), "GET", lastRoot + "solid-health/");
        authenticatedMs.append(double(one.nsecsElapsed()) / 1e6);
    }
    std::printf("\nmedian of %d runs\n", runs);
    std::printf("  SUBMIT -> home (new pod):      %.0f ms, %.0f requests (%s)\n", median(submitMs),
                median(submitRequests), qPrintable(submitKinds));
    std::printf("  LOGIN  -> home (existing pod): %.0f ms, %.0f requests (%s)\n", median(loginMs),
                median(loginRequests), qPrintable(loginKinds));
    std::printf("  SUBMIT: structure check and key test until the first write %.0f ms, "
                "the writes %.0f ms\n",
                median(checkMs), median(writesMs));
    std::printf("  LOGIN: issuer, browser step and tokens %.0f ms, structure check and update "
                "listing %.0f ms, log entry to home %.0f ms\n",
                median(authMs), median(probesMs),
                median(loginMs) - median(authMs) - median(probesMs));
    std::printf("  one GET: %.1f ms anonymous (public pod root), %.1f ms with the token and a "
                "fresh proof\n",
                median(anonymousMs), median(authenticatedMs));
    return 0;
}
