// Runs the app's two main roads through its widgets against a local test
// Solid server and prints their times and HTTP requests:
//   first run    SUBMIT of the first-run form on a new pod, until the home page
//   login        LOGIN on a set-up pod with the key kept, until the home page
// The browser step is played by the test browser (its own requests to the
// server are not counted; the app's are).
//
// With --delay MS the server sits behind a proxy that holds every request for
// that long (a pod across a network; the test browser's requests wait too).
// After each login the login road's requests are sent again, each batch of
// requests that do not depend on each other at once (the structure check's
// probes are one batch), to show what the road's requests need at the least.
//
//   bench_login_road [runs] [--delay MS]     (offscreen: QT_QPA_PLATFORM=offscreen)
#include "road_fixture.h"
#include "server_bench_app.h"
#include "timed_network.h"

#include "utils/theme.h"

#include <models/common/activity_log.h>
#include <models/common/structure_check.h>
#include <solid_oidc/client.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFutureSynchronizer>
#include <QLoggingCategory>
#include <QNetworkReply>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace plovar;
using namespace plovar::test;
using bench::TimedNetwork;

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The requests by method, e.g. "GET 33".
QString breakdown(const QStringList &seen) {
    QMap<QString, int> counts;
    for (const QString &request : seen)
        ++counts[request.section(' ', 0, 0)];
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    return parts.join(", ");
}

// The addresses read (GET) more than once, with their counts.
QString readTwice(const QStringList &seen) {
    QMap<QString, int> counts;
    for (const QString &request : seen) {
        if (request.startsWith(QLatin1String("GET ")))
            ++counts[request.mid(4)];
    }
    QStringList twice;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 1)
            twice.append(QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()));
    }
    return twice.join(", ");
}

template<typename T>
void waitAll(const QList<QFuture<T>> &futures) {
    for (const QFuture<T> &future : futures)
        waitFor(future, 60000);
}

// The milliseconds a batch of requests takes, all started at once.
template<typename T>
double timeBatch(const std::function<QList<QFuture<T>>()> &start) {
    QElapsedTimer timer;
    timer.start();
    waitAll(start());
    return double(timer.nsecsElapsed()) / 1e6;
}

// The login road's requests once more, batch by batch, each batch's requests
// at once; the token request (which needs a fresh authorization code) is left
// out. Answers the milliseconds of each batch.
QList<double> replayLoginBatches(const solid_oidc::AuthData &authData, const Account &account) {
    const models::RsaInfoAccessToken credentials = models::getRsaInfoAccessToken(authData);
    const QString webId = account.webId;
    const solid_oidc::OpenIdProviderMetadata &metadata = authData.client->issuer().metadata();
    QList<double> batches;
    batches.append(timeBatch<QString>(
        [&] { return QList<QFuture<QString>>{solid_oidc::fetchProfileData(QUrl(webId))}; }));
    batches.append(timeBatch<QString>([&] {
        return QList<QFuture<QString>>{solid_oidc::clientDynamicReg(
            *metadata.registrationEndpoint(), {solid_oidc::redirectUri().toString()},
            solid_oidc::tokenEndpointAuthMethod(metadata), solid_oidc::defaultScopes())};
    }));
    batches.append(timeBatch<QJsonValue>(
        [&] { return QList<QFuture<QJsonValue>>{solid_oidc::get(*metadata.jwksUri())}; }));
    batches.append(timeBatch<QString>([&] {
        QList<QFuture<QString>> probes;
        for (const QString &folder : models::layout::folders()) {
            const QString url = models::layout::podUrl(webId, folder + QLatin1Char('/'));
            probes.append(models::checkResourceExistsNew(
                url, credentials.accessToken, models::makeProof(credentials, url, "GET"), false));
        }
        for (const models::layout::LayoutFile &file : models::layout::files()) {
            const QString url = models::layout::podUrl(webId, file.path());
            probes.append(models::checkResourceExistsNew(
                url, credentials.accessToken, models::makeProof(credentials, url, "GET"), false));
        }
        return probes;
    }));
    batches.append(timeBatch<QString>([&] {
        const models::ActivityLogLine entry = models::buildActivityLogLine(
            QStringLiteral("LoginScreen"), QStringLiteral("loginButton"), QStringLiteral("login"));
        return QList<QFuture<QString>>{
            models::addActivityLogLine(webId, authData, entry.line, entry.timeStamp)};
    }));
    return batches;
}

} // namespace

int main(int argc, char **argv) {
    const auto app = bench::serverBenchApp(argc, argv, PLOVAR_SERVER_DIR_DEFAULT);
    QApplication &application = *app;
    int runs = 5;
    int delayMs = 0;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--delay") && i + 1 < arguments.size())
            delayMs = std::max(0, arguments[++i].toInt());
        else
            runs = std::max(1, arguments[i].toInt());
    }
    applyAppTheme(application);

    SolidServer server;
    server.setRequestDelay(std::chrono::milliseconds(delayMs));
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the test server did not start: %s\n", qPrintable(error));
        return 1;
    }
    TimedNetwork network;
    solid_oidc::setNetworkAccessManager(&network);

    QList<double> checkMs, writesMs, authMs, probesMs, browserMs, tokenMs;
    QList<double> submitMs, loginMs, referenceMs;
    QList<QList<double>> batchMs; // per batch, one value per run
    QList<double> submitRequests, loginRequests;
    QString submitKinds, loginKinds, loginTwice;
    AuthDataPtr lastAuth;
    QString lastRoot;
    const auto isProbe = [](const QString &r) {
        return r.contains(QLatin1String("/solid-health"));
    };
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
        network.timeline.clear();
        int before = network.requests;
        network.clock.start();
        if (road.submit(form) != QLatin1String("home")) {
            std::fprintf(stderr, "run %d: the first run did not reach the home page\n", run);
            return 1;
        }
        submitMs.append(double(network.clock.nsecsElapsed()) / 1e6);
        const double firstWrite =
            network.firstStart([](const QString &r) { return !r.startsWith("GET"); });
        checkMs.append(firstWrite);
        writesMs.append(submitMs.last() - firstWrite);
        submitRequests.append(network.requests - before);
        submitKinds = breakdown(network.seen);
        // The home page that SUBMIT opened reads the pod: LOGIN starts only
        // once every request of it has answered, so that none is counted or
        // waited for in LOGIN's figures.
        if (!network.waitUntilQuiet(60000)) {
            std::fprintf(stderr, "run %d: the home page's requests did not end\n", run);
            return 1;
        }

        road.openApp(account);
        network.seen.clear();
        network.timeline.clear();
        before = network.requests;
        network.clock.restart();
        if (road.logIn(account.webId) != QLatin1String("home")) {
            std::fprintf(stderr, "run %d: the login did not reach the home page\n", run);
            return 1;
        }
        loginMs.append(double(network.clock.nsecsElapsed()) / 1e6);
        loginRequests.append(network.requests - before);
        loginKinds = breakdown(network.seen);
        loginTwice = readTwice(network.seen);
        const double firstProbe = network.firstStart(isProbe);
        const double logEntry =
            network.firstStart([](const QString &r) { return r.startsWith("PATCH"); });
        authMs.append(firstProbe);
        probesMs.append(logEntry - firstProbe);
        const auto *registration = network.first([](const QString &r) {
            return r.startsWith(QLatin1String("POST")) && r.contains(QLatin1String("reg"));
        });
        const auto *token = network.first([](const QString &r) {
            return r.startsWith(QLatin1String("POST")) && r.contains(QLatin1String("token"));
        });
        if (!registration || !token || token->endMs < 0) {
            std::fprintf(stderr, "run %d: no registration or token request seen\n", run);
            return 1;
        }
        browserMs.append(token->startMs - registration->endMs);
        tokenMs.append(token->endMs - token->startMs);

        lastAuth = topAs<MainScreen>(road.navigator())->controller()->args().authData;
        lastRoot = account.podRoot.toString();
        const QList<double> batches = replayLoginBatches(*lastAuth, account);
        double reference = browserMs.last() + tokenMs.last();
        batchMs.resize(batches.size());
        for (qsizetype b = 0; b < batches.size(); ++b) {
            reference += batches[b];
            batchMs[b].append(batches[b]);
        }
        referenceMs.append(reference);
        std::printf("run %d: SUBMIT -> home %.0f ms (%d requests), LOGIN -> home %.0f ms "
                    "(%d requests), its requests in concurrent batches %.0f ms\n",
                    run, submitMs.last(), int(submitRequests.last()), loginMs.last(),
                    int(loginRequests.last()), reference);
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
    std::printf("\nmedian of %d runs, %d ms added to every request\n", runs, delayMs);
    std::printf("  SUBMIT -> home (new pod):      %.0f ms, %.0f requests (%s)\n", median(submitMs),
                median(submitRequests), qPrintable(submitKinds));
    std::printf("  LOGIN  -> home (existing pod): %.0f ms, %.0f requests (%s)\n", median(loginMs),
                median(loginRequests), qPrintable(loginKinds));
    std::printf("  LOGIN: resources read more than once: %s\n",
                loginTwice.isEmpty() ? "none" : qPrintable(loginTwice));
    std::printf("  LOGIN's requests, each batch of them at once, with the road's browser step "
                "and token request: %.0f ms (LOGIN -> home is %.2fx that)\n",
                median(referenceMs), median(loginMs) / median(referenceMs));
    QStringList batchTexts;
    // The updates folder's listing comes with its probe.
    const QStringList batchNames{"profile", "registration", "key set", "30 probes", "log entry"};
    for (qsizetype b = 0; b < batchMs.size(); ++b)
        batchTexts.append(
            QStringLiteral("%1 %2").arg(batchNames.value(b)).arg(median(batchMs[b]), 0, 'f', 0));
    std::printf("    the batches (ms): %s; token request %.0f ms\n",
                qPrintable(batchTexts.join(", ")), median(tokenMs));
    std::printf("  SUBMIT: structure check and key test until the first write %.0f ms, "
                "the writes %.0f ms\n",
                median(checkMs), median(writesMs));
    std::printf("  LOGIN: issuer, browser step and tokens %.0f ms (browser step %.0f ms), "
                "structure check and update listing %.0f ms\n",
                median(authMs), median(browserMs), median(probesMs));
    std::printf("  one GET: %.1f ms anonymous (public pod root), %.1f ms with the token and a "
                "fresh proof\n",
                median(anonymousMs), median(authenticatedMs));
    return 0;
}
