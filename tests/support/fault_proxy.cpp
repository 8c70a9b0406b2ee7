#include "fault_proxy.h"

#include <solid_oidc/http_util.h>

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace plovar::test {

FaultRule FaultRule::nthWrite(int n, Fault fault, const QString &pathPattern) {
    FaultRule rule;
    rule.methods = {"PUT", "PATCH", "POST", "DELETE"};
    rule.path = QRegularExpression(pathPattern);
    rule.skip = n - 1;
    rule.times = 1;
    rule.fault = fault;
    return rule;
}

struct FaultedRequestLimit::Count {
    QMutex mutex;
    FaultRule rule;
    int matched = 0;
    int picked = 0;
};

FaultedRequestLimit::FaultedRequestLimit(const FaultRule &rule, int ms)
    : m_count(std::make_shared<Count>()) {
    m_count->rule = rule;
    solid_oidc::setTransferTimeoutPick(
        [count = m_count, ms](const QByteArray &method, const QUrl &url) {
            QMutexLocker lock(&count->mutex);
            const FaultRule &rule = count->rule;
            if (!rule.methods.isEmpty() && !rule.methods.contains(method))
                return 0;
            if (!rule.path.pattern().isEmpty() &&
                !rule.path.match(url.path(QUrl::FullyEncoded)).hasMatch())
                return 0;
            const int index = count->matched++;
            if (index < rule.skip || (rule.times >= 0 && index >= rule.skip + rule.times))
                return 0;
            ++count->picked;
            return ms;
        });
}

FaultedRequestLimit::~FaultedRequestLimit() {
    solid_oidc::setTransferTimeoutPick({});
}

int FaultedRequestLimit::picked() const {
    QMutexLocker lock(&m_count->mutex);
    return m_count->picked;
}

struct FaultProxy::Shared {
    struct Counted {
        FaultRule rule;
        int matched = 0;
    };

    mutable QMutex mutex;
    QList<Counted> rules;
    QStringList seen;
    int applied = 0;
    int held = 0;            // requests held by HoldThenForward, not yet sent on
    QStringList lateAnswers; // of those sent on, once answered

    void noteLateAnswer(const QString &line, int status) {
        QMutexLocker lock(&mutex);
        lateAnswers.append(line + QLatin1Char(' ') + QString::number(status));
    }

    // The fault for a request: of the first rule that picks it. Each rule
    // it passes on the way counts it.
    FaultRule decide(const QByteArray &method, const QByteArray &path) {
        QMutexLocker lock(&mutex);
        const QString line =
            QString::fromLatin1(method) + QLatin1Char(' ') + QString::fromUtf8(path);
        for (Counted &counted : rules) {
            const FaultRule &rule = counted.rule;
            if (!rule.methods.isEmpty() && !rule.methods.contains(method))
                continue;
            if (!rule.path.pattern().isEmpty() &&
                !rule.path.match(QString::fromUtf8(path)).hasMatch())
                continue;
            const int index = counted.matched++;
            const bool hit =
                index >= rule.skip && (rule.times < 0 || index < rule.skip + rule.times);
            if (!hit)
                continue;
            ++applied;
            seen.append(line + QStringLiteral(" !"));
            return rule;
        }
        seen.append(line);
        return {};
    }
};

namespace {

// Where an HTTP/1.1 answer in `bytes` ends, or nothing while it is not whole
// (an answer without a length ends when the server closes).
std::optional<qsizetype> answerEnd(const QByteArray &bytes) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n", from);
        if (headEnd < 0)
            return std::nullopt;
        const QByteArray head = bytes.mid(from, headEnd - from).toLower();
        const qsizetype bodyStart = headEnd + 4;
        const int status = head.mid(9, 3).toInt();
        if (status >= 100 && status < 200) { // an interim answer: the real one follows
            from = bodyStart;
            continue;
        }
        if (status == 204 || status == 304)
            return bodyStart;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("content-length:")) {
                const qsizetype length = trimmed.mid(15).trimmed().toLongLong();
                if (bytes.size() - bodyStart >= length)
                    return bodyStart + length;
                return std::nullopt;
            }
            if (trimmed.startsWith("transfer-encoding:") && trimmed.contains("chunked")) {
                qsizetype at = bodyStart;
                for (;;) {
                    const qsizetype lineEnd = bytes.indexOf("\r\n", at);
                    if (lineEnd < 0)
                        return std::nullopt;
                    bool ok = false;
                    const qsizetype size = bytes.mid(at, lineEnd - at)
                                               .split(';')
                                               .first()
                                               .trimmed()
                                               .toLongLong(&ok, 16);
                    if (!ok)
                        return std::nullopt;
                    if (size == 0) {
                        const qsizetype end = bytes.indexOf("\r\n\r\n", lineEnd);
                        return end < 0 ? std::nullopt : std::optional<qsizetype>(end + 4);
                    }
                    at = lineEnd + 2 + size + 2;
                    if (at > bytes.size())
                        return std::nullopt;
                }
            }
        }
        return std::nullopt;
    }
}

QByteArray reasonOf(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 412:
        return "Precondition Failed";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// A request held whole, sent to the server on a connection of its own once
// its time has come or the test lets go of it; its answer is noted, then
// dropped.
class LateRequest : public QObject {
public:
    LateRequest(QByteArray request, QString line, quint16 targetPort, int holdMs,
                FaultProxy::Shared *shared, QObject *parent)
        : QObject(parent)
        , m_request(std::move(request))
        , m_line(std::move(line))
        , m_targetPort(targetPort)
        , m_shared(shared) {
        {
            QMutexLocker lock(&m_shared->mutex);
            ++m_shared->held;
        }
        QTimer::singleShot(holdMs, this, [this] { send(); });
    }

    void send() {
        if (m_socket)
            return;
        {
            QMutexLocker lock(&m_shared->mutex);
            --m_shared->held;
        }
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, [this] { m_socket->write(m_request); });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            m_answer.append(m_socket->readAll());
            if (answerEnd(m_answer))
                finish(m_answer.mid(9, 3).toInt());
        });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(0); });
        connect(m_socket, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError) { finish(0); });
        m_socket->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }

private:
    void finish(int status) {
        if (m_done)
            return;
        m_done = true;
        m_shared->noteLateAnswer(m_line, status);
        m_socket->abort();
        deleteLater();
    }

    QByteArray m_request;
    QString m_line;
    quint16 m_targetPort;
    FaultProxy::Shared *m_shared;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_answer;
    bool m_done = false;
};

// Where a Pipe hands a request it holds.
using HoldRequest = std::function<void(QByteArray request, QString line, int holdMs)>;

// One client connection and its connection to the server.
class Pipe : public QObject {
public:
    Pipe(QTcpSocket *client, quint16 targetPort, FaultProxy::Shared *shared,
         QList<QPointer<Pipe>> *hanging, HoldRequest hold, QObject *parent)
        : QObject(parent)
        , m_client(client)
        , m_upstream(new QTcpSocket(this))
        , m_shared(shared)
        , m_hanging(hanging)
        , m_hold(std::move(hold)) {
        m_client->setParent(this);
        connect(m_client, &QTcpSocket::readyRead, this, [this] { takeClientBytes(); });
        connect(m_client, &QTcpSocket::disconnected, this, [this] {
            if (m_mode != Mode::CutSent && m_mode != Mode::Swallow)
                m_upstream->disconnectFromHost();
            endWhenClosed();
        });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] {
            const QByteArray bytes = m_upstream->readAll();
            if (m_mode == Mode::Swallow) {
                m_answer.append(bytes);
                if (answerEnd(m_answer))
                    dropBoth();
                return;
            }
            if (m_mode == Mode::CutSent || m_mode == Mode::Closing)
                return;
            if (m_shaping) {
                shapeAnswer(bytes);
                return;
            }
            m_client->write(bytes);
        });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] {
            if (m_mode == Mode::CutSent) {
                serverDoneWithCut();
                return;
            }
            if (m_mode == Mode::Swallow) {
                dropBoth();
                return;
            }
            if (m_shaping && !m_held.isEmpty()) {
                m_closeWhenDripped = true;
                return;
            }
            if (m_client->state() == QAbstractSocket::ConnectedState)
                m_client->write(m_upstream->readAll());
            m_client->disconnectFromHost();
            endWhenClosed();
        });
        connect(m_upstream, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) {
                    if (m_mode == Mode::CutSent) {
                        serverDoneWithCut();
                        return;
                    }
                    if (m_mode == Mode::Swallow) {
                        dropBoth();
                        return;
                    }
                    if (error != QAbstractSocket::RemoteHostClosedError)
                        m_client->abort();
                    endWhenClosed();
                });
        connect(m_drip, &QTimer::timeout, this, [this] { dripOne(); });
        // Connected once the pipe is whole: a refused connection to a port on
        // this machine is told within connectToHost(), and its handlers may
        // end the pipe. The client's bytes wait in its socket until then.
        QMetaObject::invokeMethod(
            this,
            [this, targetPort] {
                m_upstream->connectToHost(QHostAddress::LocalHost, targetPort);
                m_upstreamStarted = true;
                if (m_upstream->state() != QAbstractSocket::UnconnectedState)
                    takeClientBytes();
            },
            Qt::QueuedConnection);
    }

    void release() {
        if (m_mode == Mode::Hung)
            dropBoth();
    }

private:
    enum class Mode {
        Head,    // waiting for the head of the next request
        Forward, // passing the body on
        Discard, // reading the body of a request that goes no further
        Cut,     // passing the body on until the cut
        CutSent, // the cut is made: waiting for the server to take what it got
        Swallow, // the request went whole; the answer is held back
        Hung,    // held without an answer
        Holding, // reading the body of a request held whole, to go late
        Closing, // the proxy answered and closes
    };

    void takeClientBytes() {
        if (!m_upstreamStarted)
            return;
        m_in.append(m_client->readAll());
        process();
    }

    void process() {
        while (!m_in.isEmpty()) {
            switch (m_mode) {
            case Mode::Head: {
                const qsizetype end = m_in.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = m_in.left(end + 4);
                m_in.remove(0, end + 4);
                startRequest(head);
                break;
            }
            case Mode::Forward:
            case Mode::Discard:
            case Mode::Holding:
            case Mode::Cut: {
                const qsizetype take = std::min<qsizetype>(m_bodyLeft, m_in.size());
                const QByteArray part = m_in.left(take);
                m_in.remove(0, take);
                m_bodyLeft -= take;
                if (m_mode == Mode::Forward) {
                    m_upstream->write(part);
                } else if (m_mode == Mode::Holding) {
                    m_heldRequest.append(part);
                } else if (m_mode == Mode::Cut) {
                    const qsizetype pass = std::min<qsizetype>(m_cutLeft, part.size());
                    m_upstream->write(part.left(pass));
                    m_cutLeft -= pass;
                    if (m_cutLeft == 0) {
                        makeCut();
                        return;
                    }
                }
                if (m_bodyLeft == 0)
                    bodyDone();
                break;
            }
            case Mode::CutSent:
            case Mode::Swallow:
            case Mode::Hung:
            case Mode::Closing:
                m_in.clear();
                return;
            }
        }
        if ((m_mode == Mode::Forward || m_mode == Mode::Discard || m_mode == Mode::Cut ||
             m_mode == Mode::Holding) &&
            m_bodyLeft == 0)
            bodyDone();
    }

    void startRequest(const QByteArray &head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray method = requestLine.value(0);
        QByteArray path = requestLine.value(1);
        if (const qsizetype query = path.indexOf('?'); query >= 0)
            path.truncate(query);
        m_bodyLeft = 0;
        for (const QByteArray &line : lines) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-length:"))
                m_bodyLeft = lower.mid(15).trimmed().toLongLong();
        }
        m_rule = m_shared->decide(method, path);
        m_line = QString::fromLatin1(method) + QLatin1Char(' ') + QString::fromUtf8(path);
        m_shaping = m_rule.fault == Fault::Drip || m_rule.fault == Fault::RewriteAnswerHead ||
                    m_rule.fault == Fault::NoEtag;
        m_answerHeadPassed = false;
        switch (m_rule.fault) {
        case Fault::None:
        case Fault::LoseAnswer:
        case Fault::Drip:
        case Fault::RewriteAnswerHead:
        case Fault::NoEtag:
            m_upstream->write(head);
            m_mode = Mode::Forward;
            break;
        case Fault::CutBody:
            m_upstream->write(head);
            m_cutLeft = std::min(m_rule.cutAfter, m_bodyLeft);
            m_mode = Mode::Cut;
            if (m_cutLeft == 0)
                makeCut();
            break;
        case Fault::Status:
        case Fault::Hang:
            m_mode = Mode::Discard;
            break;
        case Fault::HoldThenForward:
            m_heldRequest = head;
            m_mode = Mode::Holding;
            break;
        }
    }

    void bodyDone() {
        switch (m_rule.fault) {
        case Fault::None:
        case Fault::Drip:
        case Fault::RewriteAnswerHead:
        case Fault::NoEtag:
            m_mode = Mode::Head;
            break;
        case Fault::LoseAnswer:
            m_mode = Mode::Swallow;
            m_answer.clear();
            // A server that never answers still ends the connection in time
            // (long after a busy one answers).
            QTimer::singleShot(60000, this, [this] { dropBoth(); });
            break;
        case Fault::CutBody:
            makeCut();
            break;
        case Fault::Status: {
            m_mode = Mode::Closing;
            const QByteArray status = QByteArray::number(m_rule.status);
            m_client->write("HTTP/1.1 " + status + ' ' + reasonOf(m_rule.status) +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_client->disconnectFromHost();
            m_upstream->disconnectFromHost();
            break;
        }
        case Fault::Hang:
            m_mode = Mode::Hung;
            m_hanging->append(this);
            break;
        case Fault::HoldThenForward:
            // Nothing comes back on this connection; the request goes later on one of its own.
            m_mode = Mode::Hung;
            m_hold(std::exchange(m_heldRequest, {}), m_line, m_rule.holdMs);
            break;
        }
    }

    // The answer of a request that Drip, RewriteAnswerHead or NoEtag picked:
    // its head once whole, as the rule makes it, then its body at once or
    // dripped.
    void shapeAnswer(const QByteArray &bytes) {
        m_held.append(bytes);
        if (!m_answerHeadPassed) {
            const qsizetype end = m_held.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QByteArray head = m_held.left(end + 4);
            m_held.remove(0, end + 4);
            if (m_rule.fault == Fault::RewriteAnswerHead && m_rule.answerHead)
                head = m_rule.answerHead(head);
            else if (m_rule.fault == Fault::NoEtag)
                head = withoutEtag(head);
            m_client->write(head);
            m_answerHeadPassed = true;
        }
        if (m_rule.fault != Fault::Drip) {
            m_client->write(m_held);
            m_held.clear();
            m_shaping = false;
        } else if (!m_drip->isActive() && !m_held.isEmpty()) {
            m_drip->start(m_rule.dripMs);
        }
    }

    // The head without its ETag lines (it ends with its blank line).
    static QByteArray withoutEtag(const QByteArray &head) {
        QByteArray kept;
        for (const QByteArray &line : head.split('\n')) {
            if (!line.trimmed().toLower().startsWith("etag:"))
                kept.append(line + '\n');
        }
        kept.chop(1); // the split's last piece had no line end
        return kept;
    }

    void dripOne() {
        if (m_client->state() != QAbstractSocket::ConnectedState) {
            m_drip->stop();
            return;
        }
        if (!m_held.isEmpty()) {
            m_client->write(m_held.left(1));
            m_held.remove(0, 1);
        }
        if (m_held.isEmpty()) {
            m_drip->stop();
            if (m_closeWhenDripped) {
                m_client->disconnectFromHost();
                endWhenClosed();
            }
        }
    }

    // Ends the server's connection after what it got of the body, lets the
    // server take it, then closes the client's connection unanswered.
    void makeCut() {
        if (m_mode == Mode::CutSent)
            return;
        m_mode = Mode::CutSent;
        m_in.clear();
        // The server gets a moment to take in what came before the end, and
        // then ends its side (serverDoneWithCut); one that does not is cut
        // off long after a busy one would have.
        QTimer::singleShot(500, this, [this] { m_upstream->disconnectFromHost(); });
        QTimer::singleShot(30000, this, [this] { dropBoth(); });
    }

    // The server ended its side of a cut upload. It may still be storing what
    // it got (the server closes first, then writes): the client hears of the
    // cut only a while later, so that a read it then sends finds what the
    // server kept rather than a file half written.
    void serverDoneWithCut() {
        if (m_cutSettling)
            return;
        m_cutSettling = true;
        QTimer::singleShot(2500, this, [this] { dropBoth(); });
    }

    void dropBoth() {
        m_mode = Mode::Closing;
        m_client->abort();
        m_upstream->abort();
        endWhenClosed();
    }

    void endWhenClosed() {
        if (m_client->state() == QAbstractSocket::UnconnectedState &&
            m_upstream->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    QTcpSocket *m_client;
    QTcpSocket *m_upstream;
    bool m_upstreamStarted = false; // the connection to the server is asked for
    FaultProxy::Shared *m_shared;
    QList<QPointer<Pipe>> *m_hanging;
    HoldRequest m_hold;
    QString m_line;           // "METHOD /path" of the request being read
    QByteArray m_heldRequest; // the request held whole (Holding)
    QByteArray m_in;     // client bytes not handled yet
    QByteArray m_answer; // the server's answer held back (Swallow)
    Mode m_mode = Mode::Head;
    FaultRule m_rule;
    qint64 m_bodyLeft = 0;
    qint64 m_cutLeft = 0;
    // The answer of a request that Drip, RewriteAnswerHead or NoEtag picked.
    bool m_shaping = false;
    bool m_answerHeadPassed = false;
    bool m_closeWhenDripped = false; // the server closed; the client follows once dripped
    bool m_cutSettling = false;     // the server ended a cut upload; the client follows soon
    QByteArray m_held;               // answer bytes not passed on yet
    QTimer *m_drip = new QTimer(this);
};

} // namespace

class FaultProxy::Worker : public QObject {
public:
    Worker(quint16 targetPort, std::shared_ptr<Shared> shared)
        : m_targetPort(targetPort)
        , m_shared(std::move(shared)) {}

    quint16 listen(quint16 port) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server->nextPendingConnection())
                new Pipe(
                    client, m_targetPort, m_shared.get(), &m_hanging,
                    [this](QByteArray request, QString line, int holdMs) {
                        m_late.append(new LateRequest(std::move(request), std::move(line),
                                                      m_targetPort, holdMs, m_shared.get(), this));
                    },
                    this);
        });
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return 0;
        return m_server->serverPort();
    }

    void releaseHangs() {
        const QList<QPointer<Pipe>> hanging = std::exchange(m_hanging, {});
        for (const QPointer<Pipe> &pipe : hanging) {
            if (pipe)
                pipe->release();
        }
    }

    void forwardHeld() {
        const QList<QPointer<LateRequest>> late = std::exchange(m_late, {});
        for (const QPointer<LateRequest> &request : late) {
            if (request)
                request->send();
        }
    }

private:
    quint16 m_targetPort;
    std::shared_ptr<Shared> m_shared;
    QTcpServer *m_server = nullptr;
    QList<QPointer<Pipe>> m_hanging;
    QList<QPointer<LateRequest>> m_late;
};

FaultProxy::FaultProxy(quint16 targetPort)
    : m_shared(std::make_shared<Shared>())
    , m_thread(std::make_unique<QThread>())
    , m_worker(new Worker(targetPort, m_shared)) {
    m_thread->setObjectName(QStringLiteral("fault proxy"));
    m_worker->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

FaultProxy::~FaultProxy() {
    m_thread->quit();
    m_thread->wait();
}

quint16 FaultProxy::listen(quint16 port) {
    quint16 listening = 0;
    QMetaObject::invokeMethod(
        m_worker, [&] { listening = m_worker->listen(port); }, Qt::BlockingQueuedConnection);
    return listening;
}

void FaultProxy::setRules(const QList<FaultRule> &rules) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->rules.clear();
    for (const FaultRule &rule : rules)
        m_shared->rules.append({rule, 0});
    m_shared->seen.clear();
    m_shared->applied = 0;
}

int FaultProxy::faultsApplied() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->applied;
}

QStringList FaultProxy::seen() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->seen;
}

void FaultProxy::releaseHangs() {
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->releaseHangs(); }, Qt::BlockingQueuedConnection);
}

void FaultProxy::forwardHeld() {
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->forwardHeld(); }, Qt::BlockingQueuedConnection);
}

int FaultProxy::heldCount() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->held;
}

QStringList FaultProxy::lateAnswers() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->lateAnswers;
}

QString FaultProxy::forwardHeldAndAwait(int timeoutMs) {
    if (heldCount() == 0)
        return {};
    const qsizetype before = lateAnswers().size();
    forwardHeld();
    if (!QTest::qWaitFor([&] { return lateAnswers().size() > before; }, timeoutMs))
        return {};
    return lateAnswers().at(before);
}

} // namespace plovar::test
