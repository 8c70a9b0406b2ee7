#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPromise>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace solid_oidc {

// The loopback HTTP listener that receives the browser's redirect. One per
// port for the whole run; it listens while at least one login waits on it and
// closes its port as soon as none does.
//
// Each connection is read on its own until its request head is complete, so
// an idle connection (browsers open spare ones) or a garbage one never holds
// up another. At most maxConnections wait at once: a new one beyond that
// closes the one that has been quiet longest. A connection quiet for
// idleLimit is closed. A redirect is matched to its login by "state" first; a
// matching redirect that names another issuer ("iss"), lacks "iss" where the
// issuer promises it, carries "error" or holds no "code" ends that login with
// the failure page. Every other request
// gets the success page and changes nothing.
class RedirectListener : public QObject {
    Q_OBJECT
public:
    using Parameters = QMap<QString, QString>;

    static RedirectListener &forPort(int port);

    // Registers a login by its state and opens the port if it is not open.
    // With issRequired, its redirect must name the issuer ("iss"). Throws
    // LoginError when the port cannot be opened.
    QFuture<Parameters> wait(const QString &state, const QString &issuer,
                             bool issRequired = false);
    // Ends a waiting login with the error; closes the port when none waits.
    void fail(const QString &state, std::exception_ptr error);
    bool isWaiting(const QString &state) const { return m_waiting.contains(state); }
    bool isOpen() const;

    static const QByteArray successPage;
    static const QByteArray failurePage;
    static constexpr int maxConnections = 32;
    static constexpr std::chrono::seconds idleLimit{10};

private:
    explicit RedirectListener(int port);
    void open();
    void closeIfIdle();
    void onConnection(QTcpServer *server);
    void onReadable(QTcpSocket *socket);
    // Closes a connection that has not been answered, and forgets it.
    void drop(QTcpSocket *socket);
    void dropQuietest();
    void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &page);
    void handle(QTcpSocket *socket, const QByteArray &target);

    struct Waiting {
        QString issuer;
        bool issRequired = false;
        std::shared_ptr<QPromise<Parameters>> promise;
    };

    // A connection whose request has not been answered yet.
    struct Pending {
        QByteArray head;        // what it sent so far
        quint64 lastActive = 0; // m_activity when it last connected or sent
        QTimer *idle = nullptr; // closes it after idleLimit of silence
    };

    int m_port;
    QList<QTcpServer *> m_servers;
    QHash<QString, Waiting> m_waiting;
    QHash<QTcpSocket *, Pending> m_pending;
    quint64 m_activity = 0;
};

} // namespace solid_oidc
