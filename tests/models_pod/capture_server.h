/*
 * Listens on a free loopback port, collects the bytes of each connection in a buffer and cuts
 * complete HTTP requests out of it. Each request is recorded first and then answered, by the
 * respond function if one is set, else by the reply for its path, else by the default. Everything
 * runs through Qt signals, so the thread that owns the server must keep its event loop running
 * while a client waits.
 */
#pragma once

// A loopback HTTP peer for faults the real server cannot show: it records
// every request it receives and answers each path with a canned reply.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct CapturedRequest {
    QByteArray method;
    QByteArray path;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Gives the first match, ignoring letter case. An absent header and an empty one both give an
    // empty value; hasHeader() tells them apart.
    QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    bool hasHeader(const QByteArray &name) const {
        for (const auto &entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
};

class CaptureServer : public QObject {
public:
    struct Canned {
        // A path without a reply of its own gets 404 until answerOthers() sets another default.
        int status = 404;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    CaptureServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // One buffer per connection, since a request may arrive in several pieces. It is
                // freed when the socket disconnects.
                auto *buffer = new QByteArray;
                connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // One read may bring several requests, so it goes on until the rest is
                    // incomplete.
                    while (takeRequest(socket, buffer)) {
                    }
                });
            }
        });
    }

    // "http://localhost:PORT" followed by the path.
    QByteArray url(const QByteArray &path) const {
        return "http://localhost:" + QByteArray::number(m_server.serverPort()) + path;
    }
    // The path must match the request's exactly, including any query; a second call for it
    // replaces the reply.
    void answer(const QByteArray &path, Canned reply) { m_replies.insert(path, std::move(reply)); }
    // The reply for every path without its own.
    void answerOthers(Canned reply) { m_default = std::move(reply); }
    // Makes the reply of each request, in place of the canned ones: for
    // answers that depend on the request's headers.
    std::function<Canned(const CapturedRequest &)> respond;
    const QList<CapturedRequest> &requests() const { return m_requests; }

private:
    // Takes one request off the buffer, or returns false and leaves the buffer untouched when more
    // bytes are needed. For "POST /a HTTP/1.1", "Content-Length: 2" and the body "hi", end is 35,
    // so 35 + 4 + 2 = 41 bytes must be there.
    bool takeRequest(QTcpSocket *socket, QByteArray *buffer) {
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        CapturedRequest request;
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Splits at the first colon only, so a URL in the value stays whole.
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines.at(i).left(colon).trimmed();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer->size() < end + 4 + length)
            return false;
        request.body = buffer->mid(end + 4, length);
        buffer->remove(0, end + 4 + length);
        m_requests.append(request);

        const Canned reply = respond ? respond(request) : m_replies.value(request.path, m_default);
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\n";
        bool lengthGiven = false;
        for (const auto &[name, value] : reply.headers) {
            response += name + ": " + value + "\r\n";
            // A length given by the reply is sent as it is, even if it differs from the body's
            // size.
            lengthGiven |= name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        if (!lengthGiven)
            response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        // An answer to HEAD has no body, whatever length it tells.
        response += "\r\n";
        if (request.method != "HEAD")
            response += reply.body;
        socket->write(response);
        return true;
    }

    QTcpServer m_server;
    QHash<QByteArray, Canned> m_replies;
    Canned m_default;
    QList<CapturedRequest> m_requests;
};
