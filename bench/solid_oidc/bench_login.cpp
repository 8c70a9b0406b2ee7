// Logs in to a local test Solid server ten times, as the login screen does
// (issuer lookup, then authenticate with a browser stand-in), and prints the
// median time of each step and the HTTP requests the client made.
//
//   bench_login [logins]
#include "solid_server.h"
#include "test_browser.h"
#include "wait.h"

#include <solid_oidc/http_util.h>
#include <solid_oidc/solid_oidc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cstdio>

namespace {

// Counts the requests of the login library.
class CountingNetwork : public QNetworkAccessManager {
public:
    int requests = 0;
    QStringList seen;

protected:
    // QNetworkAccessManager sends get, post and custom requests all through this virtual, so
    // counting here covers whatever goes through this manager. The base class still does the
    // sending.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *data) override {
        ++requests;
        // The attribute is set for custom verbs only; without it the entry starts with the space.
        // Host and query are left out.
        seen.append(request.attribute(QNetworkRequest::CustomVerbAttribute).toString() + ' ' +
                    request.url().path());
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Globals, because a Qt message handler is a plain function and can carry no state of its own.
QElapsedTimer stopwatch;
QList<QPair<QString, qint64>> marks; // message, nanoseconds since the login started
QtMessageHandler previous = nullptr;

// The library logs each step it has finished; the time of each note marks it.
void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Notes of this category are kept and not printed; other messages go on to the handler that
    // was installed before.
    if (qstrcmp(context.category, "plovar.oidc") == 0) {
        marks.append({message, stopwatch.nsecsElapsed()});
        return;
    }
    if (previous)
        previous(type, context, message);
}

// Gives the time of the first note that starts with prefix, or -1 if there is none, so details
// after the prefix don't matter.
qint64 markOf(const QString &prefix) {
    for (const auto &mark : std::as_const(marks)) {
        if (mark.first.startsWith(prefix))
            return mark.second;
    }
    return -1;
}

// Sorts its own copy. An even count averages the middle two: 10, 20, 40, 80 gives 30. An empty
// list gives 0.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PLOVAR_SERVER_DIR"))
        qputenv("PLOVAR_SERVER_DIR", PLOVAR_SERVER_DIR_DEFAULT);
    // Text that isn't a number reads as 0 and becomes 1, so the lists below hold at least one
    // value when first() and min_element use them.
    const int logins = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    plovar::test::SolidServer &server = plovar::test::SolidServer::shared();
    const plovar::test::Account account = server.createAccount("bench");
    CountingNetwork network;
    solid_oidc::setNetworkAccessManager(&network);
    // The step times come from these debug notes; with the category off, the first login would end
    // at the missing-note check.
    QLoggingCategory::setFilterRules(QStringLiteral("plovar.oidc.debug=true"));
    previous = qInstallMessageHandler(onMessage);

    // The names stand in the order of the values in row below, which are matched to them by index.
    const QStringList steps{"issuer lookup", "discovery",      "registration", "key generation",
                            "browser step",  "token exchange", "token check",  "whole login"};
    QMap<QString, QList<double>> times; // milliseconds
    QList<double> requests;
    QList<double> firstLogin;
    for (int i = 0; i < logins; ++i) {
        // markOf takes the first match, so notes left from an earlier login would hide this one's.
        marks.clear();
        network.requests = 0;
        network.seen.clear();
        // options keeps a pointer to the browser, so it has to live until the login is over.
        plovar::test::TestBrowser browser(account);
        solid_oidc::LoginOptions options;
        options.launcher = &browser;
        stopwatch.start();

        QFuture<QString> issuer = solid_oidc::getIssuer(account.webId);
        plovar::test::waitFor(issuer);
        const qint64 lookedUp = stopwatch.nsecsElapsed();
        QFuture<solid_oidc::AuthData> login =
            solid_oidc::authenticate(QUrl(issuer.result()), solid_oidc::defaultScopes(), options);
        if (!plovar::test::waitFor(login, 120000) || login.isCanceled()) {
            std::fprintf(stderr, "login %d did not finish\n", i + 1);
            return 1;
        }
        try {
            login.result();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "login %d failed: %s\n", i + 1, e.what());
            return 1;
        }
        const qint64 end = stopwatch.nsecsElapsed();
        const qint64 discovered = markOf("login step done: discovery");
        const qint64 registered = markOf("login step done: registration");
        const qint64 keyed = markOf("login step done: key pair");
        const qint64 opened = markOf("browser opened");
        const qint64 redirected = markOf("redirect received");
        const qint64 exchanged = markOf("login step done: token exchange");
        const qint64 checked = markOf("login step done: token check");
        // One missing note makes the minimum -1; subtracting it would give a false duration.
        if (std::min({discovered, registered, keyed, opened, redirected, exchanged, checked}) < 0) {
            std::fprintf(stderr, "a step note is missing\n");
            return 1;
        }
        // Each step runs from the end of the one before, except the browser step, which starts at
        // its own note. With the key at 90 ms, the browser opened at 93 and the redirect at 120,
        // it takes 27 ms and the 3 ms before it count only in the whole login.
        const QList<double> row{lookedUp / 1e6,
                                (discovered - lookedUp) / 1e6,
                                (registered - discovered) / 1e6,
                                (keyed - registered) / 1e6,
                                (redirected - opened) / 1e6,
                                (exchanged - redirected) / 1e6,
                                (checked - exchanged) / 1e6,
                                end / 1e6};
        for (qsizetype s = 0; s < steps.size(); ++s)
            times[steps[s]].append(row[s]);
        if (i == 0)
            firstLogin = row;
        requests.append(network.requests);
        if (i < 2)
            std::printf("login %d requests (%d): %s\n", i + 1, network.requests,
                        qPrintable(network.seen.join(QStringLiteral(", "))));
    }
    qInstallMessageHandler(previous);

    std::printf("\n%d logins against %s\n", logins, qPrintable(server.baseUrl().toString()));
    std::printf("%-16s %10s %10s %10s %12s\n", "step", "median ms", "min ms", "max ms",
                "1st login ms");
    // Goes through steps and not the map, whose keys would come out in alphabetical order.
    for (const QString &step : steps) {
        const QList<double> &values = times[step];
        std::printf("%-16s %10.1f %10.1f %10.1f %12.1f\n", qPrintable(step), median(values),
                    *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()),
                    firstLogin[steps.indexOf(step)]);
    }
    std::printf("HTTP requests by the client per login: median %.0f, first login %.0f\n",
                median(requests), requests.first());
    std::printf(
        "(key generation: what is left to wait for the 2048-bit RSA pair after registration;\n"
        " it is made on a worker thread from the start of authenticate; browser step: from\n"
        " the browser being asked to open the page to the redirect at the listener, played\n"
        " by the test browser over loopback; token check: key set fetch and ID token checks)\n");
    return 0;
}
