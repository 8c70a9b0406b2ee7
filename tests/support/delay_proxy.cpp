/*
 * Accepts loopback connections on a separate thread and pairs each with a connection to the target
 * port. Client bytes queue with a due time and go upstream when a timer reaches it, while answers
 * are written back as they arrive. The worker owns the server and the pipes, so sockets, queues
 * and timers are touched on that one thread and need no lock. Callers reach it through a blocking
 * call.
 */
#include "delay_proxy.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <utility>

namespace plovar::test {

namespace {

// One client connection and its connection to the target.
class Pipe : public QObject {
public:
    Pipe(QTcpSocket *client, quint16 targetPort, std::chrono::milliseconds delay, QObject *parent)
        : QObject(parent)
        , m_client(client)
        , m_upstream(new QTcpSocket(this))
        , m_delay(delay) {
        m_client->setParent(this);
        m_clock.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Pipe::forwardDue);
        connect(m_client, &QTcpSocket::readyRead, this, [this] {
            // The delay is the same for every chunk, so the queue stays sorted by due time. With a
            // delay of 50, chunks read at 10 and 30 are due at 60 and 80; a timer already running
            // waits for the earlier one.
            m_pending.append({m_clock.elapsed() + m_delay.count(), m_client->readAll()});
            if (!m_timer.isActive())
                schedule();
        });
        connect(m_client, &QTcpSocket::disconnected, this, [this] {
            m_clientGone = true;
            // Bytes still waiting must reach the target first; forwardDue() then closes the
            // upstream after the last of them.
            if (m_pending.isEmpty())
                m_upstream->disconnectFromHost();
            endWhenClosed();
        });
        connect(m_upstream, &QTcpSocket::readyRead, this,
                [this] { m_client->write(m_upstream->readAll()); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] {
            m_client->write(m_upstream->readAll());
            // Sends what is still buffered first.
            m_client->disconnectFromHost();
            endWhenClosed();
        });
        connect(m_upstream, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) {
                    // A normal close by the target also arrives as an error; aborting then would
                    // discard answer bytes not yet sent to the client.
                    if (error != QAbstractSocket::RemoteHostClosedError)
                        m_client->abort();
                    endWhenClosed();
                });
        // Written before the connection is up, the data waits in the socket.
        m_upstream->connectToHost(QHostAddress::LocalHost, targetPort);
    }

private:
    void endWhenClosed() {
        if (m_client->state() == QAbstractSocket::UnconnectedState &&
            m_upstream->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    void schedule() {
        // An overdue chunk gives a negative wait, raised to 0 so that it goes on the next turn of
        // the event loop.
        if (!m_pending.isEmpty())
            m_timer.start(int(std::max<qint64>(0, m_pending.first().first - m_clock.elapsed())));
    }

    void forwardDue() {
        while (!m_pending.isEmpty() && m_pending.first().first <= m_clock.elapsed())
            m_upstream->write(m_pending.takeFirst().second);
        if (m_pending.isEmpty() && m_clientGone)
            m_upstream->disconnectFromHost();
        schedule();
    }

    QTcpSocket *m_client;
    QTcpSocket *m_upstream;
    std::chrono::milliseconds m_delay;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QList<std::pair<qint64, QByteArray>> m_pending; // due time (ms on m_clock), bytes
    bool m_clientGone = false;
};

} // namespace

class DelayProxy::Worker : public QObject {
public:
    Worker(quint16 targetPort, std::chrono::milliseconds delay)
        : m_targetPort(targetPort)
        , m_delay(delay) {}

    // Must run on the worker's thread, so that the server and its sockets belong to it.
    quint16 listen(quint16 port) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server->nextPendingConnection())
                new Pipe(client, m_targetPort, m_delay, this);
        });
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return 0;
        return m_server->serverPort();
    }

private:
    quint16 m_targetPort;
    std::chrono::milliseconds m_delay;
    QTcpServer *m_server = nullptr;
};

DelayProxy::DelayProxy(quint16 targetPort, std::chrono::milliseconds delay)
    : m_thread(std::make_unique<QThread>())
    , m_worker(new Worker(targetPort, delay)) {
    m_thread->setObjectName(QStringLiteral("delay proxy"));
    m_worker->moveToThread(m_thread.get());
    // The worker has no parent; it is deleted as its thread ends, taking the server and open pipes
    // with it.
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

DelayProxy::~DelayProxy() {
    m_thread->quit();
    // A QThread must not be destroyed while it runs.
    m_thread->wait();
}

quint16 DelayProxy::listen(quint16 port) {
    quint16 listening = 0;
    // Blocking keeps the captured local valid until the result is written; a call from the
    // worker's own thread would deadlock.
    QMetaObject::invokeMethod(
        m_worker, [&] { listening = m_worker->listen(port); }, Qt::BlockingQueuedConnection);
    return listening;
}

} // namespace plovar::test
