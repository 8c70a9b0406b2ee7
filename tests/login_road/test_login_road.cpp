// The login road against the test server, driven through the login screen:
// the issuer from a WebID or a server address, the browser step played by
// the test browser, the error dialog, Cancel, a WebID the login must refuse,
// and an activity log the server will not take.
#include "road_fixture.h"

#include "screens/profile/profile_page.h"
#include "screens/survey/survey_screen.h"
#include "utils/theme.h"

#include <solid_oidc/authenticator.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>

#include <plovar/settings.h>

using namespace plovar;
using namespace plovar::test;

namespace {

SolidServer &server() {
    return SolidServer::shared();
}

// One call of the server's account API; answers the JSON reply.
QJsonObject accountApi(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url,
                       const QByteArray &token, const QJsonObject &body = {}) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "CSS-Account-Token " + token);
    QNetworkReply *reply = nullptr;
    if (method == "GET") {
        reply = network.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(20000);
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// Links another WebID to the account: one inside its own pod that does not
// end in "profile/card#me", so that the server names it in the tokens.
bool linkWebId(const Account &account, const QString &webId) {
    QNetworkAccessManager network;
    const QUrl base = server().baseUrl();
    const QByteArray token =
        accountApi(network, "POST", base.resolved(QUrl(".account/login/password/")), {},
                   {{"email", account.email}, {"password", account.password}})
            .value("authorization")
            .toString()
            .toLatin1();
    if (token.isEmpty())
        return false;
    const QJsonObject controls = accountApi(network, "GET", base.resolved(QUrl(".account/")), token)
                                     .value("controls")
                                     .toObject();
    const QUrl link(controls.value("account").toObject().value("webId").toString());
    const QJsonObject answer = accountApi(network, "POST", link, token, {{"webId", webId}});
    return answer.contains("resource") || answer.contains("webId");
}

bool portIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, quint16(solid_oidc::redirectPort()));
}

} // namespace

class TestLoginRoad : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    std::unique_ptr<RoadHarness> road;

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(server().isRunning() || server().start());
    }
    void init() {
        network.refuse = nullptr;
        network.refused = 0;
        road = std::make_unique<RoadHarness>();
    }
    void cleanup() { road.reset(); }

    void serverAddressOrWebIdFindsTheIssuer_data() {
        QTest::addColumn<bool>("byWebId");
        QTest::newRow("WebID") << true;
        QTest::newRow("server address") << false;
    }

    void serverAddressOrWebIdFindsTheIssuer() {
        QFETCH(bool, byWebId);
        static int count = 0;
        const Account account = server().createAccount(QStringLiteral("issuer%1").arg(++count));
        LoginScreen *login = road->openApp(account);
        QVERIFY(login);
        QCOMPARE(login->serverField()->text(), QString::fromUtf8(settings::defaultSolidServer));
        const QString text = byWebId ? account.webId : server().baseUrl().toString();
        QSignalSpy busy(road->navigator(), &Navigator::routesChanged);
        QCOMPARE(road->logIn(text), QStringLiteral("initialSetup"));
        // The busy dialog was shown, then replaced by the setup page.
        QVERIFY(busy.count() >= 2);
        QCOMPARE(road->navigator()->depth(), 2);
        QCOMPARE(topAs<MainScreen>(road->navigator())->controller()->args().webId, account.webId);
        QVERIFY(!solid_oidc::isRedirectListenerOpen(solid_oidc::redirectPort()));
    }

    // GET A POD opens the server's own sign-up page: the server answers it.
    void getAPodOpensTheServersSignUpPage() {
        const Account account = server().createAccount(QStringLiteral("signup"));
        for (const QString &text : {account.webId, server().baseUrl().toString()}) {
            QList<QUrl> opened;
            shellServices().openUrl = [&opened](const QUrl &url) {
                opened.append(url);
                return true;
            };
            LoginScreen *login = road->openApp(account);
            QVERIFY(login);
            login->serverField()->setText(text);
            QTest::mouseClick(login->getPodButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 30000);
            QCOMPARE(opened.first(),
                     server().baseUrl().resolved(QUrl(".account/login/password/register/")));
            // Asked for as a browser asks.
            QNetworkAccessManager browser;
            QNetworkRequest request(opened.first());
            request.setRawHeader("Accept", "text/html,application/xhtml+xml,*/*;q=0.8");
            QNetworkReply *page = browser.get(request);
            QSignalSpy done(page, &QNetworkReply::finished);
            QVERIFY(done.wait(20000));
            page->deleteLater();
            QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY(page->readAll().contains("<form"));
        }
    }

    void failedLoginShowsTheErrorDialog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unreachable server") << "http://localhost:1/"
                                            << "Could not reach localhost: Connection refused";
        QTest::newRow("no address at all") << "my pod"
                                           << "No Solid server was found for \"my pod\".";
    }

    void failedLoginShowsTheErrorDialog() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const Account account = server().createAccount("failing");
        road->openApp(account);
        QCOMPARE(road->logIn(text), QStringLiteral("error"));
        auto *alert = topAs<AlertDialog>(road->navigator());
        QCOMPARE(alert->title(), QStringLiteral("Error"));
        QCOMPARE(alert->message(), LoginRoad::failureText(reason));
        QVERIFY(alert->message().endsWith("\n\nError: " + reason));
        // The busy dialog is gone; a tap outside closes the dialog.
        QCOMPARE(road->navigator()->depth(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(alert->isVisible(), 30000);
        QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_COMPARE_WITH_TIMEOUT(road->navigator()->depth(), 1, 30000);
        LoginScreen *login = topAs<LoginScreen>(road->navigator());
        QVERIFY(login);
        QCOMPARE(login->serverField()->text(), text);
        QVERIFY(login->loginButton()->isEnabled());
        QVERIFY(!login->road()->running());
    }

    void cancelKeepsTheLoginScreenAndFreesThePort() {
        const Account account = server().createAccount("cancelling");
        LoginScreen *login = road->openApp(account, TestBrowser::Mode::Ignore);
        login->serverField()->setText(account.webId);
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        auto *busy = topAs<BusyDialog>(road->navigator());
        QVERIFY(busy && busy->cancelButton());
        // The road waits for the browser with its listener open.
        QTRY_VERIFY_WITH_TIMEOUT(solid_oidc::isRedirectListenerOpen(solid_oidc::redirectPort()),
                                 30000);
        QTest::mouseClick(busy->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!solid_oidc::isRedirectListenerOpen(solid_oidc::redirectPort()),
                                 30000);
        QVERIFY(portIsFree());
        QCOMPARE(road->navigator()->depth(), 1);
        QCOMPARE(topAs<LoginScreen>(road->navigator()), login);
        // Nothing more comes of the cancelled login: no dialog, no move.
        QTest::qWait(300);
        QCOMPARE(road->navigator()->depth(), 1);

        // A new LOGIN runs from the beginning.
        road->browser->setMode(TestBrowser::Mode::Login);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
    }

    // The window closed while the browser step waits: the login ends with its
    // screen, closes the listener and reports to nothing.
    void closingTheAppDuringTheBrowserStepEndsTheLogin() {
        const Account account = server().createAccount("closing");
        LoginScreen *login = road->openApp(account, TestBrowser::Mode::Ignore);
        login->serverField()->setText(account.webId);
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(solid_oidc::isRedirectListenerOpen(solid_oidc::redirectPort()),
                                 30000);
        road.reset(); // the sanitizer build sees a report to the half-destroyed screen
        QTRY_VERIFY_WITH_TIMEOUT(!solid_oidc::isRedirectListenerOpen(solid_oidc::redirectPort()),
                                 30000);
        QVERIFY(portIsFree());
        road = std::make_unique<RoadHarness>();
    }

    void webIdThatFailsTheChecksStopsTheLogin() {
        Account account = server().createAccount("otherid");
        const QString otherWebId = account.podRoot.toString() + "people/other#me";
        QVERIFY(linkWebId(account, otherWebId));
        account.webId = otherWebId; // the browser picks it at the server's prompt
        road->openApp(account);
        QCOMPARE(road->logIn(server().baseUrl().toString()), QStringLiteral("error"));
        QCOMPARE(road->takeAlert(),
                 LoginRoad::failureText("The server named no valid WebID for this login."));
        QVERIFY(topAs<LoginScreen>(road->navigator()));
        QCOMPARE(road->navigator()->depth(), 1);
    }

    // Other apps write addresses and trusted apps into the profile as blank nodes.
    void profileWithBlankNodesStillLogsIn() {
        const Account account = server().createAccount("blanks");
        FormInput input;
        const MainScreenArgs signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        const QString profile = QUrl(account.webId).adjusted(QUrl::RemoveFragment).toString();
        const QByteArray patch =
            "PREFIX vcard: <http://www.w3.org/2006/vcard/ns#>\n"
            "PREFIX acl: <http://www.w3.org/ns/auth/acl#>\n"
            "INSERT DATA { <" +
            account.webId.toUtf8() +
            "> vcard:hasAddress [ a vcard:Home ;\n"
            "  vcard:locality \"Alice Springs\" ; vcard:country-name \"Australia\" ] ;\n"
            "  acl:trustedApp [ acl:mode acl:Read, acl:Write ;\n"
            "    acl:origin <https://app.example> ] . }";
        QCOMPARE(requestAs(signedIn.authData.get(), "PATCH", profile, patch,
                           "application/sparql-update"),
                 205);
        QByteArray stored;
        QCOMPARE(requestAs(nullptr, "GET", profile, {}, {}, &stored), 200);
        QVERIFY2(stored.contains("Alice Springs") && stored.contains("app.example"), stored);

        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("home"));
        QCOMPARE(topAs<MainScreen>(road->navigator())->controller()->args().webId, account.webId);
    }

    // The login goes on to the home page when the activity log refuses its
    // entry; on the way, and on that first home page, nothing is read twice
    // where one answer serves.
    void loginReadsEachResourceOnceAndOutlivesARefusedLog() {
        const Account account = server().createAccount("nolog");
        FormInput input;
        QVERIFY(road->setUpPod(account, input).authData);
        // The home page that the setup opened has read what it reads before
        // the login starts, so that none of its reads is counted as the login's.
        auto *first = topAs<MainScreen>(road->navigator());
        auto *firstHome = first ? qobject_cast<SurveyScreen *>(first->pageScreen()) : nullptr;
        QVERIFY(firstHome);
        QTRY_VERIFY_WITH_TIMEOUT(firstHome->findChild<ProfilePage *>(), 30000);
        const QString log =
            models::layout::podUrl(account.webId, models::layout::activityLogPath());
        network.refuse = [log](const QByteArray &method, const QNetworkRequest &request) {
            return method == "PATCH" && request.url().toString() == log;
        };
        road->openApp(account);
        network.seen.clear();
        QCOMPARE(road->logIn(account.webId), QStringLiteral("home"));
        QCOMPARE(network.refused, 1);
        auto *main = topAs<MainScreen>(road->navigator());
        auto *home = main ? qobject_cast<SurveyScreen *>(main->pageScreen()) : nullptr;
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->findChild<ProfilePage *>(), 30000);
        const auto reads = [&](const QString &url) {
            return network.seen.count("GET " + QUrl(url).path());
        };
        // The profile for the issuer, the updates folder by its probe (which
        // gives the listing too), the key files (for the key check) and the
        // home page's two encrypted files by their probes only, and the
        // consent document (not there) by the key check.
        QCOMPARE(reads(account.webId), 1);
        using namespace models::layout;
        for (const QString &path :
             {updatesFolderPath(), indKeysPath(), encKeysPath(),
              models::layout::path(folder::medical, file::communicare),
              models::layout::path(folder::personal, file::profile), consentPath()})
            QVERIFY2(reads(podUrl(account.webId, path)) == 1, qPrintable(path));
    }
};

QTEST_MAIN(TestLoginRoad)
#include "test_login_road.moc"
