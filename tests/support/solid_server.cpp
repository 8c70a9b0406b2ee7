/*
 * Runs a Solid server under node as a child process and drives its account API over HTTP. start()
 * picks a port, may put a proxy before it, launches the process and polls until the server
 * answers; stop() takes all of this down again. m_port is the port that clients use, so it has to
 * be settled before baseUrl() goes into the command line. Both the polling and createAccount() go
 * through request(), which blocks in an event loop of its own. The shared accessors hand out one
 * server per process, set up by whichever call comes first.
 */
#include "solid_server.h"

#include "delay_proxy.h"
#include "fault_proxy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plovar::test {

namespace {

QString serverDir() {
    const QString fromEnv = qEnvironmentVariable("PLOVAR_SERVER_DIR");
    return fromEnv.isEmpty() ? QString::fromUtf8(PLOVAR_DEFAULT_SERVER_DIR) : fromEnv;
}

// The folder of the configuration's compiled form (tests/server/compiled/<name>),
// or empty when it has none.
QString compiledConfigDir(const QString &dir, const QString &config) {
    const QString folder = dir + QStringLiteral("/compiled/") + config;
    // A folder that lacks the stamp or either script counts as absent, and start() then falls back
    // to the configuration file.
    const bool whole = QFile::exists(dir + QStringLiteral("/compiled/.stamp")) &&
                       QFile::exists(folder + QStringLiteral("/app.js")) &&
                       QFile::exists(folder + QStringLiteral("/cli.js"));
    return whole ? folder : QString();
}

QString nodeProgram() {
    // The environment goes first, then the path built in, then plain "node", which is looked up in
    // PATH.
    QString node = qEnvironmentVariable("PLOVAR_NODE");
    if (node.isEmpty())
        node = QString::fromUtf8(PLOVAR_DEFAULT_NODE);
    return node.isEmpty() ? QStringLiteral("node") : node;
}

// Listening on port 0 makes the kernel pick a free port. The probe is closed so that the server
// can bind that port itself; 0 means that none was found.
int freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Null until the first shared start is tried, which is how sharedServerStarted() knows to start
// just once.
SolidServer *sharedServer = nullptr;

void stopSharedServer() {
    if (sharedServer)
        sharedServer->stop();
}

} // namespace

SolidServer::SolidServer() = default;

SolidServer::~SolidServer() {
    stop();
}

SolidServer &SolidServer::shared() {
    return sharedServerStarted(false);
}

// A server that an earlier shared() call started has no fault proxy and cannot gain one later, so
// the mismatch ends the process here.
SolidServer &SolidServer::sharedWithFaults() {
    SolidServer &server = sharedServerStarted(true);
    if (!server.faults())
        qFatal("the shared test server was started without its fault proxy");
    return server;
}

SolidServer &SolidServer::sharedWithConfig(const QString &config) {
    SolidServer &server = sharedServerStarted(false, config);
    if (server.m_config != config)
        qFatal("the shared test server was started with another configuration");
    return server;
}

// Both parameters count on the first call alone; later calls get the running server as it is, and
// the callers check whether it suits them. An empty config keeps the default in m_config.
SolidServer &SolidServer::sharedServerStarted(bool withFaults, const QString &config) {
    static SolidServer server;
    if (!sharedServer) {
        server.m_withFaults = withFaults;
        if (!config.isEmpty())
            server.m_config = config;
        sharedServer = &server;
        // The routine runs when the application object is destroyed, so the server stops while Qt
        // still works, before static objects go. The destructor's own stop() then finds no process
        // and returns.
        qAddPostRoutine(stopSharedServer);
        QString error;
        if (!server.start(&error)) {
            std::fprintf(stderr, "The test Solid server did not start: %s\n", qPrintable(error));
            std::fprintf(stderr, "%s\n", server.log().toLocal8Bit().constData());
            std::fflush(stderr);
            // _Exit() runs no destructors or exit handlers, so no test goes on without its server;
            // a child still running gets its death signal.
            std::_Exit(3);
        }
    }
    return server;
}

bool SolidServer::start(QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (isRunning())
        return true;

    const QString dir = serverDir();
    const QString main =
        dir + QStringLiteral("/node_modules/@solid/community-server/bin/server.js");
    if (!QFile::exists(main))
        return fail(QStringLiteral("%1 is missing; run scripts/install-deps.sh").arg(main));

    m_dataDir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/plovar-css-XXXXXX"));
    if (!m_dataDir->isValid())
        return fail(QStringLiteral("no temporary data folder"));
    int serverPort = freeLoopbackPort();
    if (serverPort == 0)
        return fail(QStringLiteral("no free loopback port"));
    m_port = serverPort;
    if (m_delay.count() > 0) {
        m_proxy = std::make_unique<DelayProxy>(quint16(serverPort), m_delay);
        m_port = m_proxy->listen();
        if (m_port == 0)
            return fail(QStringLiteral("the delaying proxy cannot listen"));
    } else if (m_withFaults) {
        m_faults = std::make_unique<FaultProxy>(quint16(serverPort));
        m_port = m_faults->listen();
        if (m_port == 0)
            return fail(QStringLiteral("the fault proxy cannot listen"));
    }

    m_log.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(dir);
    // The server dies with the test, however the test ends.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The process is also the context object, so the connection ends with it. Output arrives while
    // an event loop runs; stop() reads what is left.
    QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(),
                     [this] { m_log += m_process->readAll(); });
    const QString base = baseUrl().toString();
    QStringList arguments{QStringLiteral("--require"), dir + QStringLiteral("/loopback.js")};
    // A configuration compiled ahead (scripts/install-deps.sh --test) starts in
    // a few seconds; any other is read anew by the server, which takes longer.
    const QString configFile = dir + QStringLiteral("/config/") + m_config + QStringLiteral(".json");
    // The source file must exist even when the compiled form is the one started.
    if (!QFile::exists(configFile))
        return fail(QStringLiteral("no server configuration %1").arg(configFile));
    const QString compiled = compiledConfigDir(dir, m_config);
    if (!compiled.isEmpty())
        arguments << dir + QStringLiteral("/start-compiled.js") << compiled;
    else
        arguments << main << QStringLiteral("-c") << configFile;
    arguments << QStringLiteral("-p") << QString::number(serverPort) << QStringLiteral("-b") << base
              << QStringLiteral("-f") << m_dataDir->path() << QStringLiteral("-l")
              << QStringLiteral("warn");
    m_process->start(nodeProgram(), arguments);
    if (!m_process->waitForStarted(10000))
        return fail(QStringLiteral("node did not start: %1").arg(m_process->errorString()));

    // The server answers after a few seconds; poll its discovery document. The
    // limit leaves room for a machine whose few cores start many at once.
    const QUrl probe = baseUrl().resolved(QUrl(QStringLiteral(".well-known/openid-configuration")));
    // The limit is checked between tries: one begun at 179 s may still use the 30 s of request().
    QDeadlineTimer deadline(180000);
    while (!deadline.hasExpired()) {
        // Checked on each round, so a server that exits early is reported at once and not after
        // the full limit.
        if (m_process->state() != QProcess::Running)
            return fail(
                QStringLiteral("the server exited with code %1").arg(m_process->exitCode()));
        // A refused connection gives status 0, which just means another try.
        if (request("GET", probe, {}, {}).status == 200)
            return true;
        // An event loop and not a sleep: the process's output and exit are noticed only while
        // events are handled.
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
    stop();
    return fail(QStringLiteral("the server did not answer within 180 s"));
}

// Asks with SIGTERM, then forces with SIGKILL, waiting up to 5 s after each. The proxies and the
// data folder go after the process that uses them.
void SolidServer::stop() {
    if (!m_process)
        return;
    const qint64 processId = m_process->processId();
    // processId() is 0 when nothing runs, and kill() with 0 would signal the test's whole process
    // group.
    if (processId > 0 && m_process->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(processId), SIGTERM);
        if (!m_process->waitForFinished(5000)) {
            ::kill(static_cast<pid_t>(processId), SIGKILL);
            m_process->waitForFinished(5000);
        }
    }
    // The last output has to be read before the process object goes. m_log outlives it, so log()
    // still answers after a failed start.
    m_log += m_process->readAll();
    m_process.reset();
    m_proxy.reset();
    m_faults.reset();
    m_dataDir.reset();
}

bool SolidServer::isRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

qint64 SolidServer::pid() const {
    return m_process ? m_process->processId() : 0;
}

QUrl SolidServer::baseUrl() const {
    // Always the host name: the server refuses addresses outside its base URL.
    return QUrl(QStringLiteral("http://localhost:%1/").arg(m_port));
}

QString SolidServer::dataDir() const {
    return m_dataDir ? m_dataDir->path() : QString();
}

QString SolidServer::log() const {
    return QString::fromUtf8(m_log);
}

// Blocks until the reply is finished or 30 s have passed. Status 0 means that no HTTP answer came;
// a body that is not a JSON object leaves json empty. The body argument is ignored for GET.
SolidServer::Reply SolidServer::request(const QByteArray &method, const QUrl &url,
                                        const QByteArray &authorization, const QJsonObject &body) {
    QNetworkRequest req(url);
    req.setRawHeader("Accept", "application/json");
    if (!authorization.isEmpty())
        req.setRawHeader("Authorization", "CSS-Account-Token " + authorization);
    QByteArray payload;
    if (method != "GET") {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    QNetworkReply *reply = m_network.sendCustomRequest(req, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the receiver, so a timer still running is dropped when the loop is destroyed.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result;
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.json = QJsonDocument::fromJson(result.body).object();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

Account SolidServer::createAccount(const QString &podName, const QString &password) {
    Account account;
    account.podName = podName;
    account.email = podName + QStringLiteral("@example.org");
    account.password = password.isEmpty() ? QStringLiteral("pw-%1-Secret1").arg(podName) : password;

    const QUrl base = baseUrl();
    const Reply created = request("POST", base.resolved(QUrl(".account/account/")), {}, {});
    const QByteArray token = created.json.value("authorization").toString().toUtf8();
    // An empty token covers a timeout, an error status and an unexpected body alike.
    if (token.isEmpty()) {
        qWarning("account creation answered %d: %s", created.status, created.body.constData());
        return account;
    }
    // Asked with the token, the index names the URLs for the next two steps, so they are not built
    // here. A missing entry gives an empty URL, and the status check after its request catches
    // that.
    const Reply index = request("GET", base.resolved(QUrl(".account/")), token, {});
    const QJsonObject controls = index.json.value("controls").toObject();
    const QUrl passwordCreate(controls.value("password").toObject().value("create").toString());
    const QUrl podCreate(controls.value("account").toObject().value("pod").toString());
    const Reply login = request("POST", passwordCreate, token,
                                {{"email", account.email}, {"password", account.password}});
    if (login.status != 200) {
        qWarning("password login creation answered %d: %s", login.status, login.body.constData());
        return account;
    }
    const Reply pod = request("POST", podCreate, token, {{"name", podName}});
    if (pod.status != 200) {
        qWarning("pod creation answered %d: %s", pod.status, pod.body.constData());
        return account;
    }
    account.webId = pod.json.value("webId").toString();
    account.podRoot = QUrl(pod.json.value("pod").toString());
    return account;
}

} // namespace plovar::test
