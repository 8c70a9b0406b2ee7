// A request whose reply goes without an answer (its network manager is gone
// first, as when the app closes during a request) fails as a transport
// failure, so that what waits on it sees a failure and never a result that
// is not there; so does one whose answer the server cuts short after its
// status.
#include "wait.h"

#include <models/common/http_client.h>
#include <models/common/pod_error.h>
#include <solid_oidc/errors.h>
#include <solid_oidc/http_util.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace models;

class TestDroppedRequest : public QObject {
    Q_OBJECT

private slots:
    void aReplyThatGoesUnansweredFailsTheRequest() {
        QTcpServer silent; // accepts the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        auto *manager = new QNetworkAccessManager;
        solid_oidc::setNetworkAccessManager(manager);
        QFuture<HttpReply> reply = sendRequest(
            "GET", QUrl(QStringLiteral("http://localhost:%1/x").arg(silent.serverPort())), {}, {},
            Credentials::None);
        // What a caller that does not wait chains on it, as the activity log does.
        QFuture<QString> logged = reply.then([](const HttpReply &) { return QStringLiteral("ok"); })
                                      .onFailed([](const std::exception &) { return QString(); });
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 30000);
        QTest::qWait(100);
        delete manager;
        solid_oidc::setNetworkAccessManager(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 30000);
        QVERIFY(plovar::test::failureAs<TransportError>(reply));
        QTRY_VERIFY_WITH_TIMEOUT(logged.isFinished(), 30000);
        QCOMPARE(logged.result(), QString());
    }

    void anAnswerCutShortIsNoAnswer_data() {
        QTest::addColumn<bool>("login");      // the login's client, else the pod's
        QTest::addColumn<QByteArray>("sent"); // the body the server sends before it closes
        QTest::addColumn<bool>("whole");      // whether that is all the answer said it holds
        const QByteArray all = "<#me> <#p> \"o\".\n";
        QTest::newRow("pod, whole") << false << all << true;
        QTest::newRow("pod, cut") << false << all.left(9) << false;
        QTest::newRow("pod, nothing of the body") << false << QByteArray() << false;
        QTest::newRow("login, whole") << true << all << true;
        QTest::newRow("login, cut") << true << all.left(9) << false;
    }
    void anAnswerCutShortIsNoAnswer() {
        QFETCH(bool, login);
        QFETCH(QByteArray, sent);
        QFETCH(bool, whole);
        const QByteArray length = QByteArray::number(whole ? sent.size() : sent.size() + 40);
        // Answers each request with a 200 of that length, sends what it has
        // of the body and closes the connection.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, sent, length] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/turtle\r\nContent-Length: " +
                              length + "\r\n\r\n" + sent);
                socket->flush();
                socket->disconnectFromHost();
            });
        });
        auto *manager = new QNetworkAccessManager;
        solid_oidc::setNetworkAccessManager(manager);
        const QUrl url(QStringLiteral("http://localhost:%1/x.ttl").arg(server.serverPort()));
        if (login) {
            QFuture<solid_oidc::HttpReply> reply = solid_oidc::sendRequest("GET", url, {}, {}, 1);
            if (whole) {
                QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 30000);
                QCOMPARE(reply.result().body, sent);
            } else {
                const auto error = plovar::test::failureAs<solid_oidc::LoginError>(reply);
                QVERIFY(error);
                QVERIFY2(QString::fromUtf8(error->what()).contains("before its answer was whole"),
                         error->what());
            }
        } else {
            QFuture<HttpReply> reply = sendRequest("GET", url, {}, {}, Credentials::None);
            if (whole) {
                QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 30000);
                QCOMPARE(reply.result().status, 200);
                QCOMPARE(reply.result().body, sent);
            } else {
                const auto error = plovar::test::failureAs<TransportError>(reply);
                QVERIFY(error);
                QVERIFY2(QString::fromUtf8(error->what()).contains("before its answer was whole"),
                         error->what());
            }
        }
        delete manager;
        solid_oidc::setNetworkAccessManager(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestDroppedRequest)
#include "test_dropped_request.moc"
