/*
 * Answers HTTP requests on a loopback port the system picks, from a table of replies keyed by
 * path, and records what was asked. Bytes gather in a buffer per socket until a whole request is
 * there; then the request is recorded, the reply for its path is written and the connection
 * closes, so one connection serves one request. The work runs in signal handlers, so the owning
 * thread must run its event loop. A reply can be added or replaced between requests.
 */
#pragma once

// A canned HTTP server on loopback for the faults the real Solid server never
// shows (wrong statuses, odd content types, a configuration naming another
// issuer). Every login path that the real server can serve is tested there.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

struct CannedReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    // Sent without a Content-Length: the body ends where the connection does.
    bool withoutLength = false;
};

struct SeenRequest {
    QByteArray method;
    QByteArray target;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

class FakeHttp : public QObject {
public:
    FakeHttp() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://localhost:%1%2").arg(server.serverPort()).arg(path));
    }
    void on(const QByteArray &path, CannedReply reply) { replies.insert(path, std::move(reply)); }

    QHash<QByteArray, CannedReply> replies;
    QList<SeenRequest> seen;

private:
    void read(QTcpSocket *socket) {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        SeenRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // A request may arrive in pieces, so the head is parsed again on each arrival until the
        // body is complete. With the blank line at offset 100 and a length of 20, nothing happens
        // before 124 bytes are in. No Content-Length counts as an empty body.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // The reference taken above dies with this entry, so the body is copied out first and the
        // buffer is not touched again.
        buffers.remove(socket);
        seen.append(request);
        const QByteArray path = request.target.left(
            request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
        // The query plays no part in the lookup: "/token?x=1" finds the reply set for "/token".
        const CannedReply reply = replies.value(path, CannedReply{404, "text/plain", "not here"});
        const QByteArray lengthHeader =
            reply.withoutLength ? QByteArray()
                                : "\r\nContent-Length: " + QByteArray::number(reply.body.size());
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                      " X\r\nContent-Type: " + reply.contentType + lengthHeader +
                      "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};
