#include "redirect_listener.h"

#include "logging.h"
#include "solid_oidc/errors.h"
#include "solid_oidc/http_util.h"
#include "solid_oidc/issuer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <memory>

namespace solid_oidc {

namespace {

// A request head larger than this is not a browser's redirect.
constexpr qsizetype maxHeadSize = 16 * 1024;

// The query of a request target, decoded as a browser encodes a form:
// "+" is a blank, "%XX" a byte, and the bytes are UTF-8. A name given twice
// keeps its last value.
RedirectListener::Parameters queryParameters(const QByteArray &target) {
    RedirectListener::Parameters parameters;
    const qsizetype start = target.indexOf('?');
    if (start < 0)
        return parameters;
    QByteArray query = target.mid(start + 1);
    if (const qsizetype fragment = query.indexOf('#'); fragment >= 0)
        query.truncate(fragment);
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    };
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            parameters.insert(decode(pair), QString());
        else
            parameters.insert(decode(pair.left(equals)), decode(pair.mid(equals + 1)));
    }
    return parameters;
}

} // namespace

const QByteArray RedirectListener::successPage =
    "<html><h1>Login successful. You can now close this "
    "window!</h1><script>window.close();</script></html>\n";
const QByteArray RedirectListener::failurePage =
    "<html><h1>Login failed. Please close this window and try again in the app.</h1></html>\n";

RedirectListener &RedirectListener::forPort(int port) {
    // Owned by the application object; the table only watches them, so a
    // listener that went with its application is made anew.
    static std::map<int, QPointer<RedirectListener>> listeners;
    QPointer<RedirectListener> &listener = listeners[port];
    if (!listener) {
        listener = new RedirectListener(port);
        listener->setParent(QCoreApplication::instance());
    }
    return *listener;
}

RedirectListener::RedirectListener(int port)
    : m_port(port) {}

bool RedirectListener::isOpen() const {
    return !m_servers.isEmpty();
}

void RedirectListener::open() {
    if (isOpen())
        return;
    const auto inUse = [this](const QString &reason) {
        qCWarning(lcOidc).noquote() << "cannot listen on port" << m_port << ':' << reason;
        return LoginError(
            QStringLiteral("The login cannot receive the browser's answer: port %1 is in "
                           "use by another program. Close that program and try again.")
                .arg(m_port));
    };
    auto v4 = std::make_unique<QTcpServer>(this);
    if (!v4->listen(QHostAddress::LocalHost, quint16(m_port)))
        throw inUse(v4->errorString());
    // "localhost" may resolve to the IPv6 loopback first, so listen there too. A
    // machine may have none; but a program that holds it would be handed the
    // login's code by such a browser, so that fails the login.
    auto v6 = std::make_unique<QTcpServer>(this);
    const bool hasV6 = v6->listen(QHostAddress::LocalHostIPv6, quint16(m_port));
    if (!hasV6 && v6->serverError() == QAbstractSocket::AddressInUseError)
        throw inUse(v6->errorString());
    if (!hasV6)
        qCDebug(lcOidc).noquote() << "no IPv6 loopback:" << v6->errorString();
    m_servers.append(v4.release());
    if (hasV6)
        m_servers.append(v6.release());
    for (QTcpServer *server : std::as_const(m_servers))
        connect(server, &QTcpServer::newConnection, this, [this, server] { onConnection(server); });
    qCDebug(lcOidc).noquote() << "server started" << m_port;
}

QFuture<RedirectListener::Parameters>
RedirectListener::wait(const QString &state, const QString &issuer, bool issRequired) {
    open();
    auto promise = std::make_shared<QPromise<Parameters>>();
    promise->start();
    m_waiting.insert(state, Waiting{issuer, issRequired, promise});
    return promise->future();
}

void RedirectListener::fail(const QString &state, std::exception_ptr error) {
    const auto it = m_waiting.find(state);
    if (it == m_waiting.end())
        return;
    const std::shared_ptr<QPromise<Parameters>> promise = it->promise;
    m_waiting.erase(it);
    promise->setException(error);
    promise->finish();
    closeIfIdle();
}

void RedirectListener::closeIfIdle() {
    if (!m_waiting.isEmpty() || !isOpen())
        return;
    for (QTcpServer *server : std::as_const(m_servers)) {
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
    // Connections that never sent a request (spare browser connections) go too.
    const QList<QTcpSocket *> idle = m_pending.keys();
    for (QTcpSocket *socket : idle)
        drop(socket);
    qCDebug(lcOidc).noquote() << "redirect listener closed" << m_port;
}

void RedirectListener::onConnection(QTcpServer *server) {
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setParent(this);
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(idleLimit);
        connect(idle, &QTimer::timeout, this, [this, socket] { drop(socket); });
        idle->start();
        m_pending.insert(socket, Pending{{}, ++m_activity, idle});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        if (m_pending.size() > maxConnections)
            dropQuietest();
    }
}

void RedirectListener::drop(QTcpSocket *socket) {
    if (!m_pending.remove(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void RedirectListener::dropQuietest() {
    auto quietest = m_pending.begin();
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->lastActive < quietest->lastActive)
            quietest = it;
    }
    if (quietest != m_pending.end())
        drop(quietest.key());
}

void RedirectListener::onReadable(QTcpSocket *socket) {
    const auto it = m_pending.find(socket);
    if (it == m_pending.end()) {
        socket->readAll(); // the request was answered; anything after it is dropped
        return;
    }
    it->head += socket->readAll();
    it->lastActive = ++m_activity;
    it->idle->start();
    const QByteArray head = it->head;
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > maxHeadSize) {
            it->idle->stop();
            m_pending.erase(it);
            answer(socket, "400 Bad Request", "<html><h1>Bad request</h1></html>\n");
        }
        return;
    }
    it->idle->stop();
    m_pending.erase(it);
    // "GET /?code=...&state=... HTTP/1.1"
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.") ||
        !requestLine[1].startsWith('/')) {
        answer(socket, "400 Bad Request", "<html><h1>Bad request</h1></html>\n");
        return;
    }
    handle(socket, requestLine[1]);
}

void RedirectListener::handle(QTcpSocket *socket, const QByteArray &target) {
    const Parameters parameters = queryParameters(target);

    const auto it = m_waiting.find(parameters.value(QStringLiteral("state")));
    if (!parameters.contains(QStringLiteral("state")) || it == m_waiting.end()) {
        // Another path, a stale or a foreign redirect: the page, and nothing else.
        answer(socket, "200 OK", successPage);
        return;
    }

    const Waiting waiting = *it;
    m_waiting.erase(it);
    const auto iss = parameters.constFind(QStringLiteral("iss"));
    if (iss != parameters.constEnd() && !isSameIssuer(*iss, waiting.issuer)) {
        qCWarning(lcOidc) << "redirect from another issuer refused";
        answer(socket, "200 OK", failurePage);
        waiting.promise->setException(std::make_exception_ptr(LoginError(
            QStringLiteral("The login's answer came from another server than the one asked."))));
    } else if (iss == parameters.constEnd() && waiting.issRequired) {
        // The issuer promises to name itself: an answer without its name may
        // come from another server (a mix-up).
        qCWarning(lcOidc) << "redirect without the issuer it promises refused";
        answer(socket, "200 OK", failurePage);
        waiting.promise->setException(std::make_exception_ptr(
            LoginError(QStringLiteral("The login's answer did not name the server it came from, "
                                      "as that server promises to do."))));
    } else if (parameters.contains(QStringLiteral("error")) ||
               parameters.value(QStringLiteral("code")).isEmpty()) {
        // The login fails on these (Flow::callback): the page says so.
        qCInfo(lcOidc).noquote() << "login refused:"
                                 << logText(parameters.value(QStringLiteral("error"),
                                                             QStringLiteral("no code")));
        answer(socket, "200 OK", failurePage);
        waiting.promise->addResult(parameters);
    } else {
        answer(socket, "200 OK", successPage);
        waiting.promise->addResult(parameters);
    }
    waiting.promise->finish();
    closeIfIdle();
}

void RedirectListener::answer(QTcpSocket *socket, const QByteArray &status,
                              const QByteArray &page) {
    socket->write("HTTP/1.1 " + status + "\r\nContent-type: text/html\r\nContent-Length: " +
                  QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // Kept until the page is out, also when the listener closes meanwhile.
    socket->disconnectFromHost();
}

} // namespace solid_oidc
