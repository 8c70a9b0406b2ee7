// A request whose reply goes without an answer (its network manager is gone
// first, as when the app closes during a request) fails as a transport
// failure, so that what waits on it sees a failure and never a result that
// is not there.
#include "wait.h"

#include <models/common/http_client.h>
#include <models/common/pod_error.h>
#include <solid_oidc/http_util.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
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
        QTRY_VERIFY(silent.hasPendingConnections());
        QTest::qWait(100);
        delete manager;
        solid_oidc::setNetworkAccessManager(nullptr);
        QTRY_VERIFY(reply.isFinished());
        QVERIFY(plovar::test::failureAs<TransportError>(reply));
        QTRY_VERIFY(logged.isFinished());
        QCOMPARE(logged.result(), QString());
    }
};

QTEST_GUILESS_MAIN(TestDroppedRequest)
#include "test_dropped_request.moc"
