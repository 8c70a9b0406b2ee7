// The harness itself: a real server comes up on loopback, accounts are made
// through its API, and the browser stand-in walks its login pages to the
// redirect listener's port.
#include "solid_server.h"
#include "test_browser.h"

#include <solid_oidc/authenticator.h>

#include <plovar/settings.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <csignal>

using namespace plovar::test;

namespace {

// Blocks by running the event loop until the reply finishes or 20 seconds pass. After a timeout
// the body is whatever has arrived, and the status is 0 if none came.
QByteArray getBody(QNetworkAccessManager &network, const QUrl &url, int *status = nullptr) {
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(20000);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // deleteLater acts only once control is back in the event loop, so the reply can still be read
    // on the next line.
    reply->deleteLater();
    return reply->readAll();
}

// Stands where the app's redirect listener stands and keeps the request line.
class FakeListener : public QObject {
public:
    FakeListener() {
        // The port is the one in the redirect address that authorizationUrl registers. QVERIFY
        // leaves only this constructor: when the port is taken, the failure is recorded and the
        // calling test goes on without a listener.
        QVERIFY(server.listen(QHostAddress::LocalHost, solid_oidc::redirectPort()));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // From "GET /?code=abc&state=state-1 HTTP/1.1" the second word,
                // "/?code=abc&state=state-1", becomes the target. For a line without a space
                // value(1) yields an empty one, where at(1) would be out of range.
                const QByteArray line = socket->readLine();
                target = QUrl(QString::fromLatin1(line.split(' ').value(1)));
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    QTcpServer server;
    // Stays empty until a request comes, which wrongPasswordStopsTheWalk uses to show that no
    // redirect was delivered.
    QUrl target;
};

} // namespace

class TestHarness : public QObject {
    Q_OBJECT

private:
    QNetworkAccessManager network;
    QString clientId;

    // The client is registered on the first call and its id is kept for the later tests. A failed
    // registration leaves the id empty, so the next call tries again.
    QUrl authorizationUrl(const QString &state) {
        const QUrl base = SolidServer::shared().baseUrl();
        if (clientId.isEmpty()) {
            QNetworkRequest request(base.resolved(QUrl(".oidc/reg")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            const QJsonObject registration{
                {"application_type", "web"},
                {"redirect_uris",
                 QJsonArray{
                     QStringLiteral("http://localhost:%1/").arg(solid_oidc::redirectPort())}},
                {"grant_types", QJsonArray{"authorization_code", "refresh_token"}},
                {"token_endpoint_auth_method", "client_secret_basic"}};
            QNetworkReply *reply = network.post(request, QJsonDocument(registration).toJson());
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(20000);
            clientId =
                QJsonDocument::fromJson(reply->readAll()).object().value("client_id").toString();
            reply->deleteLater();
        }
        QUrl url = base.resolved(QUrl(".oidc/auth"));
        QUrlQuery query;
        query.addQueryItem("response_type", "code");
        query.addQueryItem("client_id", clientId);
        query.addQueryItem(
            "redirect_uri",
            QStringLiteral("http://localhost:%1/").arg(solid_oidc::redirectPort()));
        query.addQueryItem("scope", "openid profile offline_access webid");
        query.addQueryItem("state", state);
        // A fixed challenge is enough, since these tests end at the redirect and never trade the
        // code for tokens, which would need the matching verifier.
        query.addQueryItem("code_challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
        query.addQueryItem("code_challenge_method", "S256");
        // OpenID Connect ties offline_access to a consent prompt; without one the server may
        // ignore that scope.
        query.addQueryItem("prompt", "consent");
        url.setQuery(query);
        return url;
    }

private slots:
    void serverAnswersOnLoopbackOnly() {
        SolidServer &server = SolidServer::shared();
        QVERIFY(server.isRunning());
        QVERIFY(server.pid() > 0);
        int status = 0;
        const QJsonObject discovery =
            QJsonDocument::fromJson(
                getBody(network,
                        server.baseUrl().resolved(QUrl(".well-known/openid-configuration")),
                        &status))
                .object();
        QCOMPARE(status, 200);
        QCOMPARE(discovery.value("issuer").toString(), server.baseUrl().toString());
        // Nothing answers on the machine's other addresses.
        QTcpSocket socket;
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            socket.connectToHost(address, server.port());
            // A refused connection and a second of silence both count as no answer. A machine with
            // no further IPv4 address passes without trying any.
            QVERIFY2(!socket.waitForConnected(1000), qPrintable(address.toString()));
            // Brings the socket back to unconnected, since an attempt still pending would keep the
            // next connectToHost from starting.
            socket.abort();
        }
    }

    void accountHasAPodAndAProfileNamingTheIssuer() {
        SolidServer &server = SolidServer::shared();
        const Account account = server.createAccount("harness");
        QCOMPARE(account.webId, server.baseUrl().toString() + "harness/profile/card#me");
        QCOMPARE(account.podRoot, server.baseUrl().resolved(QUrl("harness/")));
        int status = 0;
        // The "#me" part is not sent over HTTP, so this fetches the whole card document.
        const QByteArray profile = getBody(network, QUrl(account.webId), &status);
        QCOMPARE(status, 200);
        QVERIFY(
            profile.contains("solid:oidcIssuer <" + server.baseUrl().toString().toUtf8() + ">"));
    }

    void browserLogsInAndDeliversTheRedirect_data() {
        QTest::addColumn<TestBrowser::Mode>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("login") << TestBrowser::Mode::Login << QString();
        QTest::newRow("cancel") << TestBrowser::Mode::Cancel << QStringLiteral("access_denied");
    }

    void browserLogsInAndDeliversTheRedirect() {
        QFETCH(TestBrowser::Mode, mode);
        QFETCH(QString, error);
        // Accounts stay on the shared server from row to row, so each row needs a name of its own:
        // login gets walker1 and cancel walker2.
        static int n = 0;
        const Account account =
            SolidServer::shared().createAccount(QStringLiteral("walker%1").arg(++n));
        FakeListener listener;
        TestBrowser browser(account, mode);
        QSignalSpy finished(&browser, &TestBrowser::finished);
        QVERIFY(browser.openUrl(authorizationUrl("state-1")));
        QVERIFY(finished.wait(30000));
        // Cancelling counts as success too: in both rows the walk has to reach the listener, once
        // with a code and once with an error.
        QVERIFY2(browser.succeeded(), qPrintable(browser.error()));
        QCOMPARE(browser.listenerStatus(), 200);
        const QUrlQuery query(listener.target);
        QCOMPARE(query.queryItemValue("state"), QStringLiteral("state-1"));
        QCOMPARE(query.queryItemValue("error"), error);
        QCOMPARE(query.hasQueryItem("code"), error.isEmpty());
        QCOMPARE(QUrl::fromPercentEncoding(query.queryItemValue("iss").toUtf8()),
                 SolidServer::shared().baseUrl().toString());
    }

    void wrongPasswordStopsTheWalk() {
        const Account account = SolidServer::shared().createAccount("forgetful");
        FakeListener listener;
        TestBrowser browser(account, TestBrowser::Mode::WrongPassword);
        QSignalSpy finished(&browser, &TestBrowser::finished);
        QVERIFY(browser.openUrl(authorizationUrl("state-2")));
        QVERIFY(finished.wait(30000));
        QVERIFY(!browser.succeeded());
        QCOMPARE(browser.error(), QStringLiteral("Invalid email/password combination."));
        QVERIFY(listener.target.isEmpty());
    }

    void stopEndsTheServerProcess() {
        // A server of its own, because stopping the shared one would take it away from the other
        // tests.
        SolidServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const qint64 pid = server.pid();
        // Signal 0 sends nothing and only asks whether the process exists.
        QVERIFY(::kill(static_cast<pid_t>(pid), 0) == 0);
        server.stop();
        QVERIFY(!server.isRunning());
        // A process that has ended keeps its id until its parent collects it, so kill can go on
        // succeeding for a while after stop.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0, 30000);
    }
};

QTEST_GUILESS_MAIN(TestHarness)
#include "test_harness.moc"
