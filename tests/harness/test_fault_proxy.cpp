// The fault proxy in front of the real server: each fault does to the pod what
// it stands for, as read back from the pod through the proxy afterwards.
#include "fault_proxy.h"
#include "login.h"
#include "solid_server.h"
#include "wait.h"

#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>

#include <solid_oidc/http_util.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

using namespace models;
using namespace plovar::test;

class TestFaultProxy : public QObject {
    Q_OBJECT

private:
    Account owner;
    solid_oidc::AuthData auth;
    int fileCount = 0;

    QString newFileUrl() {
        return layout::podUrl(owner.webId,
                              QStringLiteral("proxy-test/file-%1.ttl").arg(++fileCount));
    }

    static QString bodyOf(int bytes) {
        QString body = QStringLiteral("<> <http://purl.org/dc/terms/title> \"");
        while (body.size() < bytes - 4)
            body += QLatin1Char('x');
        return body + QStringLiteral("\" .\n");
    }

    VersionedText readBack(const QString &url) {
        SolidServer::sharedWithFaults().faults()->clearRules();
        return valueOf(fetchVersioned(auth, url));
    }

    // The PUT's outcome as the client saw it: the status, or 0 without an answer.
    int put(const QString &url, const QString &body, int timeoutMs = 60000) {
        QFuture<HttpReply> reply = sendIfMatch(auth, "PUT", url, "text/turtle", body, {});
        if (!waitFor(reply, timeoutMs))
            return -1;
        try {
            return reply.result().status;
        } catch (const std::exception &) {
            return 0;
        }
    }

private slots:
    void initTestCase() {
        SolidServer &server = SolidServer::sharedWithFaults();
        owner = server.createAccount("proxied");
        QVERIFY(!owner.webId.isEmpty());
        auth = login(server, owner);
        QVERIFY(!auth.accessToken.isEmpty());
    }

    void requestsThatNoRulePicksPassUntouched() {
        const QString url = newFileUrl();
        const QString body = bodyOf(500);
        QCOMPARE(put(url, body), 201);
        QCOMPARE(readBack(url).text, body);
    }

    void aLostAnswerLeavesTheWriteStoredUnbeknownToTheClient() {
        const QString url = newFileUrl();
        const QString body = bodyOf(500);
        SolidServer::sharedWithFaults().faults()->setRules(
            {FaultRule::nthWrite(1, Fault::LoseAnswer)});
        const int status = put(url, body);
        // Qt sends the request once more on a fresh connection; the server
        // refuses the replayed proof.
        QVERIFY2(status == 0 || status == 401, qPrintable(QString::number(status)));
        QCOMPARE(SolidServer::sharedWithFaults().faults()->faultsApplied(), 1);
        QCOMPARE(readBack(url).text, body);
    }

    void aCutUploadLeavesWhatReachedTheServer() {
        const QString url = newFileUrl();
        const QString body = bodyOf(2000);
        FaultRule cut = FaultRule::nthWrite(1, Fault::CutBody);
        cut.cutAfter = 300;
        SolidServer::sharedWithFaults().faults()->setRules({cut});
        const int status = put(url, body);
        QVERIFY2(status == 0 || status == 401, qPrintable(QString::number(status)));
        // The server keeps the part it got (a busy one may still be writing it).
        VersionedText stored = readBack(url);
        QDeadlineTimer deadline(30000);
        while (stored.text != body.left(300) && !deadline.hasExpired()) {
            waitForEvents(200);
            stored = readBack(url);
        }
        QVERIFY2(stored.status == 200 && stored.text == body.left(300),
                 qPrintable(QString::number(stored.status) + QLatin1Char(' ') +
                            QString::number(stored.text.size())));
    }

    void aStatusIsAnsweredWithoutTheServer_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("412") << 412;
    }

    // In front of a port where nothing listens, the proxy ends each client's
    // connection without an answer, and goes on taking new ones.
    void aServerThatIsNotThereEndsTheConnection() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 nobody = closed.serverPort();
        closed.close();
        FaultProxy proxy(nobody);
        const quint16 port = proxy.listen();
        QVERIFY(port != 0);
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(client.waitForConnected(5000));
            client.write("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
            QVERIFY(QTest::qWaitFor(
                [&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
            QCOMPARE(client.readAll(), QByteArray());
        }
    }

    void aStatusIsAnsweredWithoutTheServer() {
        QFETCH(int, status);
        const QString url = newFileUrl();
        FaultRule rule = FaultRule::nthWrite(1, Fault::Status);
        rule.status = status;
        SolidServer::sharedWithFaults().faults()->setRules({rule});
        QCOMPARE(put(url, bodyOf(100)), status);
        QCOMPARE(readBack(url).status, 404);
    }

    void theNthWriteIsTheOnePicked() {
        const QString first = newFileUrl();
        const QString second = newFileUrl();
        FaultRule rule = FaultRule::nthWrite(2, Fault::Status, QStringLiteral("/proxy-test/"));
        SolidServer::sharedWithFaults().faults()->setRules({rule});
        QCOMPARE(put(first, bodyOf(100)), 201);
        QCOMPARE(put(second, bodyOf(100)), 500);
        const QStringList seen = SolidServer::sharedWithFaults().faults()->seen();
        QCOMPARE(seen.size(), 2);
        QVERIFY(!seen.at(0).endsWith(QLatin1String(" !")));
        QVERIFY(seen.at(1).startsWith(QLatin1String("PUT /proxied/proxy-test/")));
        QVERIFY(seen.at(1).endsWith(QLatin1String(" !")));
    }

    void aHangingRequestGetsNoAnswerUntilReleased() {
        const QString url = newFileUrl();
        SolidServer::sharedWithFaults().faults()->setRules({FaultRule::nthWrite(1, Fault::Hang)});
        QFuture<HttpReply> reply = sendIfMatch(auth, "PUT", url, "text/turtle", bodyOf(100), {});
        QVERIFY(!waitFor(reply, 2000));
        SolidServer::sharedWithFaults().faults()->releaseHangs();
        // Let go, the request ends (Qt may send it once more, and that one
        // passes).
        QVERIFY(waitFor(reply, 30000));
    }

    void aHangEndsAtTheTransferTimeOut() {
        const int before = solid_oidc::transferTimeoutMs();
        solid_oidc::setTransferTimeoutMs(1500);
        SolidServer::sharedWithFaults().faults()->setRules({FaultRule::nthWrite(1, Fault::Hang)});
        QFuture<HttpReply> reply =
            sendIfMatch(auth, "PUT", newFileUrl(), "text/turtle", bodyOf(100), {});
        const std::optional<TransportError> failure = failureAs<TransportError>(reply, 20000);
        solid_oidc::setTransferTimeoutMs(before);
        SolidServer::sharedWithFaults().faults()->releaseHangs();
        QVERIFY(failure);
        QVERIFY2(QString::fromUtf8(failure->what())
                     .endsWith(QLatin1String("did not answer within 2 s.")),
                 failure->what());
    }

    // A held request reaches the server only once the test lets go of it,
    // on a connection of its own: the client, which gave up at its time
    // limit, never sees its answer; the proxy names it.
    void aHeldRequestArrivesLateAndLands() {
        FaultProxy &proxy = *SolidServer::sharedWithFaults().faults();
        const int before = solid_oidc::transferTimeoutMs();
        solid_oidc::setTransferTimeoutMs(1500);
        const QString url = newFileUrl();
        const QString body = bodyOf(300);
        proxy.setRules({FaultRule::nthWrite(1, Fault::HoldThenForward)});
        const std::optional<TransportError> failure = failureAs<TransportError>(
            sendIfMatch(auth, "PUT", url, "text/turtle", body, {}), 20000);
        solid_oidc::setTransferTimeoutMs(before);
        QVERIFY(failure);
        QCOMPARE(proxy.faultsApplied(), 1);
        QCOMPARE(proxy.heldCount(), 1);
        QCOMPARE(readBack(url).status, 404);

        const qsizetype answered = proxy.lateAnswers().size();
        proxy.forwardHeld();
        QTRY_COMPARE_WITH_TIMEOUT(proxy.lateAnswers().size(), answered + 1, 20000);
        QCOMPARE(proxy.lateAnswers().constLast(),
                 QStringLiteral("PUT %1 201").arg(QUrl(url).path()));
        QCOMPARE(proxy.heldCount(), 0);
        QCOMPARE(readBack(url).text, body);
    }

    // Its time past, a held request goes by itself, and meets what the server
    // holds by then: a create made meanwhile refuses it.
    void aHeldRequestGoesByItselfAndMeetsItsCondition() {
        FaultProxy &proxy = *SolidServer::sharedWithFaults().faults();
        const int before = solid_oidc::transferTimeoutMs();
        solid_oidc::setTransferTimeoutMs(1500);
        const QString url = newFileUrl();
        FaultRule rule = FaultRule::nthWrite(1, Fault::HoldThenForward);
        rule.holdMs = 15000;
        proxy.setRules({rule});
        const qsizetype answered = proxy.lateAnswers().size();
        const std::optional<TransportError> failure = failureAs<TransportError>(
            sendIfAbsent(auth, "PUT", url, "text/turtle", bodyOf(200)), 20000);
        solid_oidc::setTransferTimeoutMs(before);
        QVERIFY(failure);
        proxy.clearRules();
        QCOMPARE(put(url, bodyOf(100)), 201);
        QTRY_COMPARE_WITH_TIMEOUT(proxy.lateAnswers().size(), answered + 1, 60000);
        QCOMPARE(proxy.lateAnswers().constLast(),
                 QStringLiteral("PUT %1 412").arg(QUrl(url).path()));
        QCOMPARE(readBack(url).text, bodyOf(100));
    }

    // A server that trickles its answer: while data keeps moving, the request
    // lives on past the idle limit (2 s here); trickling slower than that, or
    // for longer than the overall limit, ends it with that limit's message,
    // also after the answer's status came, and nothing of the answer is taken.
    // The pod's requests and the login's have the same limits.
    void aTricklingAnswerEndsAtItsTimeLimit_data() {
        QTest::addColumn<bool>("login"); // a request of the login library, else the pod's
        QTest::addColumn<int>("dripMs");
        QTest::addColumn<int>("overallMs");
        QTest::addColumn<QString>("failure"); // "": the whole answer comes
        const QString idle = QStringLiteral("did not answer within 2 s.");
        const QString overall = QStringLiteral("did not finish its answer within 3 s.");
        QTest::newRow("moving for longer than the idle limit") << false << 100 << 60000 << "";
        QTest::newRow("slower than the idle limit") << false << 5000 << 60000 << idle;
        QTest::newRow("longer than the overall limit") << false << 100 << 3000 << overall;
        QTest::newRow("login: slower than the idle limit") << true << 5000 << 60000 << idle;
        QTest::newRow("login: longer than the overall limit") << true << 100 << 3000 << overall;
    }

    void aTricklingAnswerEndsAtItsTimeLimit() {
        QFETCH(bool, login);
        QFETCH(int, dripMs);
        QFETCH(int, overallMs);
        QFETCH(QString, failure);
        // A body of some 50 bytes: about 5 s at 100 ms a byte.
        const QString url = newFileUrl();
        const QString body = QStringLiteral("<> <http://purl.org/dc/terms/title> \"short\" .\n");
        if (!login)
            QCOMPARE(put(url, body), 201);
        const QString discovery = SolidServer::sharedWithFaults().baseUrl().toString() +
                                  QStringLiteral(".well-known/openid-configuration");

        FaultRule drip;
        drip.methods = {"GET"};
        drip.path =
            QRegularExpression(QRegularExpression::escape(QUrl(login ? discovery : url).path()));
        drip.fault = Fault::Drip;
        drip.dripMs = dripMs;
        SolidServer::sharedWithFaults().faults()->setRules({drip});
        const int idleBefore = solid_oidc::transferTimeoutMs();
        solid_oidc::setTransferTimeoutMs(2000);
        solid_oidc::setRequestTimeoutMs(overallMs);
        QElapsedTimer clock;
        clock.start();
        // The failure's text, "" for none; nothing when still going.
        const auto outcomeOf = [](const auto &future) -> std::optional<QString> {
            if (!waitFor(future, 30000))
                return std::nullopt;
            return failureOf(future);
        };
        std::optional<QString> outcome;
        QString read;
        if (login) {
            outcome = outcomeOf(solid_oidc::sendRequest("GET", QUrl(discovery)));
        } else {
            QFuture<VersionedText> reading = fetchVersioned(auth, url);
            outcome = outcomeOf(reading);
            if (outcome && outcome->isEmpty())
                read = reading.result().text;
        }
        const qint64 took = clock.elapsed();
        solid_oidc::setTransferTimeoutMs(idleBefore);
        solid_oidc::setRequestTimeoutMs(0);
        QVERIFY2(outcome, "the request went on past its limits");
        QCOMPARE(SolidServer::sharedWithFaults().faults()->faultsApplied(), 1);
        if (failure.isEmpty()) {
            QVERIFY2(outcome->isEmpty(), qPrintable(*outcome));
            QCOMPARE(read, body);
            QVERIFY2(took > 3000, qPrintable(QString::number(took)));
        } else {
            QVERIFY2(outcome->endsWith(failure), qPrintable(*outcome + " / read: " + read));
        }
    }
};

QTEST_GUILESS_MAIN(TestFaultProxy)
#include "test_fault_proxy.moc"
