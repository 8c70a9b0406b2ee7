// The bottom bar and the side menu on a real pod: each guarded move reads the
// security key in force and verifies it against the pod's key check file
// before it goes anywhere. A valid key moves to the page, an invalid one to
// the key input ("setting" with the key not valid), an expired token to the
// login-again screen; a key check that cannot be made ends the tap.
#include "road_fixture.h"
#include "wait.h"

#include "components/side_menu.h"
#include "components/side_menu_item.h"
#include "screens/main/bottom_bar.h"
#include "utils/theme.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>

using namespace plovar;
using namespace plovar::test;

class TestMovesOnPod : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    MainScreenArgs signedIn;
    std::shared_ptr<int> clockOffset = std::make_shared<int>(0);

    // A main screen on the page, alone on a route stack of the app's window.
    MainScreen *open(const QString &page, int width) {
        road->app->window()->resize(width, 873);
        road->navigator()->resetAll(new MainScreen(signedIn.on(page)));
        QCoreApplication::processEvents();
        return topAs<MainScreen>(road->navigator());
    }

    // Waits until the top page is another main screen than `from`; answers its
    // arguments (page "" when nothing moved in the time).
    MainScreenArgs movedFrom(QPointer<MainScreen> from, int timeoutMs = 20000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            auto *top = qobject_cast<MainScreen *>(road->navigator()->topPage());
            if (top && top != from.data())
                return top->controller()->args();
        }
        return {};
    }

    void setStoredKey(const QString &key) { road->store->set(account.webId, key); }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        account = SolidServer::shared().createAccount("moves");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        // The key is remembered on this device.
        QCOMPARE(road->store->value(account.webId), std::optional<QString>(input.key));
    }
    void init() {
        network.refuse = nullptr;
        shellServices() = defaultShellServices();
        // The screens keep the services they were made with; the clock reads the offset.
        *clockOffset = 0;
        shellServices().now = [offset = clockOffset] {
            return QDateTime::currentDateTimeUtc().addSecs(*offset);
        };
        setStoredKey(input.key);
    }
    void cleanupTestCase() { road.reset(); }

    void bottomBarMoves_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("keyValid");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("depth"); // routes after the move
        QTest::newRow("medical") << "home" << 1 << true << "healthdata" << 1;
        QTest::newRow("lifestyle") << "home" << 2 << true << "lifestyle" << 1;
        QTest::newRow("privacy") << "home" << 3 << true << "setting" << 1;
        QTest::newRow("home") << "healthdata" << 0 << true << "home" << 1;
        QTest::newRow("medical, invalid key") << "home" << 1 << false << "setting" << 1;
        QTest::newRow("lifestyle, invalid key") << "home" << 2 << false << "setting" << 1;
        QTest::newRow("home, invalid key") << "lifestyle" << 0 << false << "setting" << 1;
    }

    void bottomBarMoves() {
        QFETCH(QString, from);
        QFETCH(int, item);
        QFETCH(bool, keyValid);
        QFETCH(QString, page);
        QFETCH(int, depth);
        if (!keyValid)
            setStoredKey("not the key");
        QPointer<MainScreen> main = open(from, 414);
        QVERIFY(main && main->bottomBar());
        network.seen.clear();
        QTest::mouseClick(main->bottomBar()->item(item), Qt::LeftButton);
        const MainScreenArgs moved = movedFrom(main);
        QCOMPARE(moved.page, page);
        QCOMPARE(road->navigator()->depth(), depth);
        // The key check read the key check file.
        QVERIFY(network.seen.contains(
            "GET " +
            QUrl(models::layout::podUrl(account.webId, models::layout::encKeysPath())).path()));
        if (page == QLatin1String("setting")) {
            // Only the key input when the key is not valid.
            QCOMPARE(moved.keyValid, std::optional<bool>(keyValid));
            QCOMPARE(moved.rememberKey, std::optional<bool>(true));
        }
        // Each tap is in the activity log.
        QTRY_VERIFY_WITH_TIMEOUT(
            readAs(*signedIn.authData,
                   models::layout::podUrl(account.webId, models::layout::activityLogPath()))
                .contains(MainScreenController::bottomBarLabels().at(item) + ";goto-new-page"),
            30000);
    }

    // A notice that the page opened after the tap (the home page's trial
    // notice when its reads end late) goes with the page it stood over.
    void aDialogOpenedOverThePageGoesWithTheMove() {
        QPointer<MainScreen> main = open("home", 414);
        QTest::mouseClick(main->bottomBar()->item(2), Qt::LeftButton);
        auto *notice = new QDialog(road->navigator()->host());
        road->navigator()->showDialog(notice);
        const MainScreenArgs moved = movedFrom(main);
        QCOMPARE(moved.page, QStringLiteral("lifestyle"));
        QCOMPARE(road->navigator()->depth(), 1);
        QVERIFY(!qobject_cast<QDialog *>(road->navigator()->top()));
    }

    void bottomBarWithAnExpiredTokenOpensLoginAgain() {
        QPointer<MainScreen> main = open("home", 414);
        QVERIFY(main->bottomBar());
        *clockOffset = 7200; // the token runs out while the page is shown
        network.seen.clear();
        QTest::mouseClick(main->bottomBar()->item(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<MainScreen *>(road->navigator()->topPage()) != main.data(), 30000);
        auto *moved = qobject_cast<MainScreen *>(road->navigator()->topPage());
        QVERIFY(moved && moved->loginAgainScreen());
        QVERIFY(moved->loginAgainScreen()->isVisibleTo(moved));
        QVERIFY(!moved->pageScreen());
        QCOMPARE(road->navigator()->depth(), 1);
        QVERIFY2(network.seen.isEmpty(), qPrintable(network.seen.join(", "))); // no check, no log
    }

    void keyCheckThatCannotBeMadeEndsTheTap() {
        QPointer<MainScreen> main = open("home", 414);
        const QString keyFile =
            models::layout::podUrl(account.webId, models::layout::encKeysPath());
        network.refuse = [keyFile](const QByteArray &method, const QNetworkRequest &request) {
            return method == "GET" && request.url().toString() == keyFile;
        };
        QTest::mouseClick(main->bottomBar()->item(1), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(network.refused, 1, 30000);
        const MainScreenArgs moved = movedFrom(main, 1500);
        QVERIFY(moved.page.isEmpty());
        QCOMPARE(road->navigator()->topPage(), main.data());
    }

    void sideMenuMoves_data() {
        using E = SideMenuController::Entry;
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("keyValid");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariant>("keyValidArg");
        QTest::newRow("home") << int(E::Home) << true << "home" << QVariant();
        QTest::newRow("medical") << int(E::Medical) << true << "healthdata" << QVariant();
        QTest::newRow("privacy") << int(E::Privacy) << true << "setting" << QVariant(true);
        QTest::newRow("lifestyle, no check")
            << int(E::Lifestyle) << false << "lifestyle" << QVariant();
        QTest::newRow("home, invalid key") << int(E::Home) << false << "setting" << QVariant(false);
        QTest::newRow("medical, invalid key")
            << int(E::Medical) << false << "setting" << QVariant(false);
        QTest::newRow("privacy, invalid key")
            << int(E::Privacy) << false << "setting" << QVariant(false);
    }

    void sideMenuMoves() {
        QFETCH(int, entry);
        QFETCH(bool, keyValid);
        QFETCH(QString, page);
        QFETCH(QVariant, keyValidArg);
        if (!keyValid)
            setStoredKey("not the key");
        QPointer<MainScreen> main =
            open(entry == int(SideMenuController::Entry::Home) ? QStringLiteral("lifestyle")
                                                               : QStringLiteral("home"),
                 1200);
        QVERIFY(main && main->sideMenu() && main->sideMenu()->isVisible());
        network.seen.clear();
        QTest::mouseClick(main->sideMenu()->item(SideMenuController::Entry(entry)), Qt::LeftButton);
        const MainScreenArgs moved = movedFrom(main);
        QCOMPARE(moved.page, page);
        if (keyValidArg.isValid())
            QCOMPARE(moved.keyValid, std::optional<bool>(keyValidArg.toBool()));
        const bool checked = entry != int(SideMenuController::Entry::Lifestyle);
        QCOMPARE(!network.seen.filter("enc-keys.ttl").isEmpty(), checked);
    }

    void sideMenuWithAnExpiredTokenOpensLoginAgain() {
        QPointer<MainScreen> main = open("home", 1200);
        *clockOffset = 7200;
        QTest::mouseClick(main->sideMenu()->item(SideMenuController::Entry::Medical),
                          Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(road->navigator()->top()->objectName(),
                                  QStringLiteral("loginAgainScreen"), 30000);
        QCOMPARE(road->navigator()->depth(), 1);
    }
};

QTEST_MAIN(TestMovesOnPod)
#include "test_moves_on_pod.moc"
