#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

namespace plovar::test {

class DelayProxy;
class FaultProxy;

// An account with one pod on the test server.
struct Account {
    QString email;
    QString password;
    QString podName;
    QString webId; // http://localhost:PORT/<pod>/profile/card#me
    QUrl podRoot;  // http://localhost:PORT/<pod>/
};

// A Community Solid Server on a free loopback port with a fresh data folder,
// started once per test executable (SolidServer::shared()) and stopped by its
// PID when the executable ends, also when it crashes (the child is killed with
// its parent).
//
// The waits in here run the event loop and are meant for tests only.
class SolidServer {
public:
    SolidServer();
    ~SolidServer();
    SolidServer(const SolidServer &) = delete;
    SolidServer &operator=(const SolidServer &) = delete;

    // The server of this test executable, started on first use; aborts the
    // test run with a clear message when it cannot start.
    static SolidServer &shared();
    // The same, started behind a FaultProxy (fault_proxy.h) on first use; the
    // proxy is faults(). A test executable uses one of the two.
    static SolidServer &sharedWithFaults();
    // The same, started with the server configuration given (setConfig) on
    // first use, such as "file-acp" for access control by policies (ACP)
    // instead of access-control lists.
    static SolidServer &sharedWithConfig(const QString &config);

    // The server's configuration, by the name of its file in tests/server/config:
    // "file" (resources on disk, Web Access Control) unless set. Takes effect
    // at the next start.
    void setConfig(const QString &config) { m_config = config; }

    // Puts the server behind a DelayProxy that holds every request for the
    // time given (a server across a network): the server's addresses are then
    // the proxy's. Takes effect at the next start.
    void setRequestDelay(std::chrono::milliseconds delay) { m_delay = delay; }

    // Puts the server behind a FaultProxy (fault_proxy.h), whose rules a test
    // sets to break the requests it picks: the server's addresses are then the
    // proxy's. Takes effect at the next start; not together with a delay.
    void setFaultProxy(bool on) { m_withFaults = on; }
    // The proxy while the server runs behind one, else null.
    FaultProxy *faults() const { return m_faults.get(); }

    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;
    qint64 pid() const;

    int port() const { return m_port; }
    QUrl baseUrl() const; // http://localhost:PORT/
    QString dataDir() const;

    // Creates an account with a password login and one pod, through the
    // server's JSON account API. Email and password are derived from the pod
    // name unless given. Answers an account with an empty webId on failure.
    Account createAccount(const QString &podName, const QString &password = {});

    // The text of the server's log so far (stdout and stderr).
    QString log() const;

private:
    static SolidServer &sharedServerStarted(bool withFaults, const QString &config = {});

    struct Reply {
        int status = 0;
        QByteArray body;
        QJsonObject json;
    };
    Reply request(const QByteArray &method, const QUrl &url, const QByteArray &authorization,
                  const QJsonObject &body);

    std::chrono::milliseconds m_delay{0};
    std::unique_ptr<DelayProxy> m_proxy;
    bool m_withFaults = false;
    QString m_config = QStringLiteral("file");
    std::unique_ptr<FaultProxy> m_faults;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dataDir;
    QNetworkAccessManager m_network;
    int m_port = 0; // where clients reach the server (the proxy's port when delayed)
    QByteArray m_log;
};

} // namespace plovar::test
