// What one structure-check probe costs, and where the time goes: logs in to a
// local test Solid server once, then runs the structure check of a new pod
// several times and prints, per probe, the wall time, this process's CPU time
// and the time the DPoP proof takes to make; then the same 30 requests sent
// back to back with proofs made beforehand (the server's own share).
//
//   bench_probes [checks]
#include "login.h"
#include "solid_server.h"

#include <models/common/http_client.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/common/structure_check.h>
#include <solid_oidc/http_util.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLoggingCategory>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// CPU time of this process (all threads), in milliseconds.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) {
        return t.tv_sec * 1e3 + t.tv_usec / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Waits in an event loop of its own, so that the wait itself costs no CPU.
template<typename T>
void await(const QFuture<T> &future) {
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

QStringList probeUrls(const QString &webId) {
    using namespace models::layout;
    QStringList urls;
    for (const QString &folder : folders())
        urls.append(podUrl(webId, folder + QLatin1Char('/')));
    for (const LayoutFile &file : files())
        urls.append(podUrl(webId, file.path()));
    return urls;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    if (qEnvironmentVariableIsEmpty("PLOVAR_SERVER_DIR"))
        qputenv("PLOVAR_SERVER_DIR", PLOVAR_SERVER_DIR_DEFAULT);
    const int checks = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    plovar::test::SolidServer &server = plovar::test::SolidServer::shared();
    const plovar::test::Account account = server.createAccount(QStringLiteral("probes"));
    QString error;
    const solid_oidc::AuthData authData = plovar::test::login(server, account, &error);
    if (authData.accessToken.isEmpty()) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(error));
        return 1;
    }
    const models::RsaInfoAccessToken credentials = models::getRsaInfoAccessToken(authData);
    const QStringList urls = probeUrls(account.webId);

    // A warm-up, so that connections and caches are in place.
    await(models::initialStructureTest(authData));

    QList<double> wallMs, ownCpuMs;
    for (int i = 0; i < checks; ++i) {
        const double cpuBefore = cpuMs();
        QElapsedTimer wall;
        wall.start();
        const QFuture<models::StructureCheck> check = models::initialStructureTest(authData);
        await(check);
        wallMs.append(double(wall.nsecsElapsed()) / 1e6 / urls.size());
        ownCpuMs.append((cpuMs() - cpuBefore) / urls.size());
        if (check.result().allExist || check.result().missing.files.size() != 21) {
            std::fprintf(stderr, "the check of a new pod did not find its 30 resources missing\n");
            return 1;
        }
    }

    QList<double> proofMs;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer one;
        one.start();
        const QString proof = models::makeProof(credentials, urls.at(i % urls.size()), "GET");
        proofMs.append(double(one.nsecsElapsed()) / 1e6);
    }

    // The same requests with their proofs made beforehand: what the server and
    // the network manager take without the proof.
    QList<double> sendMs;
    for (int i = 0; i < checks; ++i) {
        QList<models::HttpHeaders> headers;
        for (const QString &url : urls) {
            const QString proof = models::makeProof(credentials, url, "GET");
            headers.append({{"Content-Type", "application/octet-stream"},
                            {"Authorization", "DPoP " + credentials.accessToken.toUtf8()},
                            {"DPoP", proof.toUtf8()},
                            {"Link", "<http://www.w3.org/ns/ldp#BasicContainer>; rel=\"type\""}});
        }
        QElapsedTimer wall;
        wall.start();
        for (qsizetype u = 0; u < urls.size(); ++u)
            await(models::sendRequest("GET", QUrl(urls.at(u)), headers.at(u), {},
                                      models::Credentials::Attached));
        sendMs.append(double(wall.nsecsElapsed()) / 1e6 / urls.size());
    }

    std::printf("structure check of a new pod on %s, %d checks of %lld probes\n",
                qPrintable(server.baseUrl().toString()), checks, qlonglong(urls.size()));
    std::printf("  per probe: %.1f ms wall, %.2f ms CPU in this process\n", median(wallMs),
                median(ownCpuMs));
    std::printf("  one proof: %.3f ms\n", median(proofMs));
    std::printf("  per request with the proof made beforehand: %.1f ms wall\n", median(sendMs));
    return 0;
}
