// The main screen: its page table and frames by width, the expiry guard, and
// the moves of the bottom bar and the side menu.
#include "shell_fixture.h"

#include "components/side_menu.h"
#include "components/side_menu_item.h"
#include "components/top_header.h"
#include "drag.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/main_screen.h"
#include "screens/main/page_table.h"
#include "shell/secure_storage.h"
#include "utils/navigator.h"
#include "utils/theme.h"
#include "widgets/drawer.h"

#include <models/providers/app_state.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace plovar;
using namespace plovar::test;

Q_DECLARE_METATYPE(plovar::Move::Kind)
Q_DECLARE_METATYPE(plovar::Move::Screen)

namespace {

// A window holding a route stack, as the app's window does.
struct Window {
    // The route stack is placed by hand and not by a layout, so resize() has to repeat the
    // geometry or the pages would keep the old width.
    Window() {
        widget.resize(414, 873);
        host = new QStackedWidget(&widget);
        host->setGeometry(widget.rect());
        navigator = new Navigator(host);
    }
    void resize(int width) {
        widget.resize(width, 873);
        host->setGeometry(widget.rect());
    }
    // Null while a dialog, the login screen or the login-again screen is on top, so waiting
    // conditions test it before they use it.
    MainScreen *topMain() const { return qobject_cast<MainScreen *>(navigator->top()); }

    QWidget widget;
    // A child of widget, which deletes it together with the pages it holds.
    QStackedWidget *host;
    Navigator *navigator;
};

// What a move leads to, as one comparable text.
QString describe(const Move &move) {
    // Unset optionals leave no trace in the text, so an expected "replace healthdata" also proves
    // that no key and no flags were passed. A reset to home with the key reads "reset home
    // key=stored-key".
    QString text;
    switch (move.kind) {
    case Move::Kind::ReplaceTop:
        text = "replace";
        break;
    case Move::Kind::ResetAll:
        text = "reset";
        break;
    case Move::Kind::ShowAbout:
        return "about";
    }
    // The args are not read for this screen, so the text ends with its name.
    if (move.screen == Move::Screen::LoginAgain)
        return text + " loginAgain";
    const MainScreenArgs &a = move.args;
    text += ' ' + a.page;
    // Tests that a key is present, not that it has text: an empty key would still print " key=".
    if (a.plainKey)
        text += " key=" + *a.plainKey;
    if (a.keyValid)
        text += QString(" valid=") + (*a.keyValid ? "true" : "false");
    if (a.rememberKey)
        text += QString(" remember=") + (*a.rememberKey ? "true" : "false");
    return text;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so counters
// start at zero every time. Widgets built without explicit services take them from the
// process-wide shellServices(), which init() points at the fake; controllers built directly are
// handed fake.services().
class TestMainScreen : public QObject {
    Q_OBJECT

    FakeServices fake;
    // Good for one hour of the fake clock; tests that need it to run out move the clock by two
    // hours.
    AuthDataPtr valid;
    AuthDataPtr expired;

private slots:
    void initTestCase() { applyAppTheme(*qApp); }

    void init() {
        // The fake comes first because both expiries are reckoned from its clock. Assigning to the
        // member keeps its address, which the service lambdas hold.
        fake = FakeServices();
        valid = makeAuth(fake.now.addSecs(3600));
        // One second in the past is enough to fall on the expired side, since the fake clock does
        // not move by itself.
        expired = makeAuth(fake.now.addSecs(-1));
        shellServices() = fake.services();
    }
    // Puts the app's own services back, so that nothing reached through shellServices() still
    // points into this test object.
    void cleanup() { shellServices() = defaultShellServices(); }

    // One table of page name to screen, bottom-bar index and the parts shown
    // at each width.
    void pageTableAndFrames_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("screen");
        // The bottom-bar item that should be highlighted; it is checked on the controller even at
        // widths where the bar is not shown.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("bar");
        const struct {
            const char *page, *screen;
            int index;
        } pages[] = {
            {"home", "surveyScreen", 0},
            {"healthdata", "medicalTabs", 1},
            {"lifestyle", "lifestyleTabs", 2},
            {"setting", "settingScreen", 3},
            {"editProfile", "surveyScreen", 0},
            {"survey", "surveyDataScreen", 0},
            {"editSurvey", "surveyDataScreen", 0},
            {"viewOtherResource", "setPermissionScreen", 3},
            {"showPermissionLog", "setPermissionScreen", 3},
            {"initialSetup", "initialSetupScreen", 0},
            {"noSuchPage", "unknownPage", 0},
        };
        for (const auto &p : pages) {
            // The widths 1029 and 1030 sit on either side of the desktop limit, so an off-by-one
            // in the comparison fails a row. Eleven pages at four widths give 44 rows.
            for (int width : {414, 1029, 1030, 1200}) {
                const bool desktop = width >= 1030;
                // First-run setup loses the bottom bar but keeps the desktop frame: at 414 it
                // shows no header, menu or bar, at 1030 it shows header and menu.
                const bool menuActive = QByteArray(p.page) != "initialSetup";
                QTest::addRow("%s at %d", p.page, width)
                    << p.page << p.screen << p.index << width << desktop << desktop
                    << (!desktop && menuActive);
            }
        }
    }
    void pageTableAndFrames() {
        QFETCH(QString, page);
        QFETCH(QString, screen);
        QFETCH(int, index);
        QFETCH(int, width);
        QFETCH(bool, header);
        QFETCH(bool, menu);
        QFETCH(bool, bar);

        // Stands alone without a navigator, as this test looks at what is built and asks for no
        // move.
        MainScreen main(signedIn(page, valid));
        main.resize(width, 873);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QVERIFY(main.pageScreen());
        QCOMPARE(main.pageScreen()->objectName(), screen);
        // The pages of the later areas not built yet still stand in as placeholders.
        const QStringList built{
            "initialSetup", "lifestyle", "healthdata",  "setting",           "survey",
            "editSurvey",   "home",      "editProfile", "viewOtherResource", "showPermissionLog"};
        // Of the pages in the table only noSuchPage is absent from the list. A property that was
        // never set reads as false, so a finished page need not declare itself.
        QCOMPARE(main.pageScreen()->property("placeholder").toBool(), !built.contains(page));
        QCOMPARE(main.controller()->selectedIndex(), index);
        QVERIFY(!main.loginAgainScreen());

        // A part may be missing or merely hidden; both count as not shown. isVisibleTo() looks at
        // the hide flags up to the main screen, whatever the window itself does.
        QCOMPARE(main.header() && main.header()->isVisibleTo(&main), header);
        QCOMPARE(main.sideMenu() && main.sideMenu()->isVisibleTo(&main), menu);
        QCOMPARE(main.bottomBar() && main.bottomBar()->isVisibleTo(&main), bar);
        if (bar) {
            // Checks that exactly one item is selected, so a page without an item of its own, such
            // as survey, must light Home at index 0.
            for (int i = 0; i < 5; ++i)
                QCOMPARE(main.bottomBar()->item(i)->isSelected(), i == index);
        }
        if (menu) {
            // 250 is an upper limit for the fixed menu beside the page; the drawer form has its
            // own width.
            QVERIFY(main.sideMenu()->width() <= 250);
            // The menu is inert on the first-run setup page.
            const bool active = page != "initialSetup";
            for (const auto &entry : SideMenuController::entries())
                QCOMPARE(main.sideMenu()->item(entry.entry)->isEnabled(), active);
            // On a desktop-wide window the menu has no logo head.
            QVERIFY(!main.sideMenu()->findChild<QWidget *>("sideMenuHead")->isVisibleTo(&main));
        }
        // Framing a page reads and checks no key; a built page may log its
        // visit, and the key input reads the remember flag it shows.
        QCOMPARE(fake.plainKeyReads + fake.verifications, 0);
        // Only the settings page shows the key input, so any other page that reads the flag is
        // doing work it has no need for.
        QCOMPARE(fake.rememberReads, page == QLatin1String("setting") ? 1 : 0);
        QVERIFY(fake.logEntries.size() <= 1);
    }

    // An empty name means that no entry may be highlighted. Several pages can share one entry:
    // setPermission and editPermission both light Privacy, while diary lights none although it is
    // a tab of the lifestyle page.
    void sideMenuHighlightsTheCurrentPage_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("home") << "home"
                              << "sideMenuHome";
        QTest::newRow("healthdata") << "healthdata"
                                    << "healthdataTa";
        QTest::newRow("lifestyle") << "lifestyle"
                                   << "sideMenuLifestyle";
        QTest::newRow("setting") << "setting"
                                 << "sideMenuPrivacy";
        QTest::newRow("setPermission") << "setPermission"
                                       << "sideMenuPrivacy";
        QTest::newRow("editPermission") << "editPermission"
                                        << "sideMenuPrivacy";
        QTest::newRow("about") << "about"
                               << "sideMenuAbout";
        QTest::newRow("diary") << "diary"
                               << "";
        QTest::newRow("survey") << "survey"
                                << "";
    }
    void sideMenuHighlightsTheCurrentPage() {
        QFETCH(QString, page);
        QFETCH(QString, highlighted);
        // Built without a parent and never shown, as the highlight has to be right as soon as the
        // menu is constructed.
        SideMenu menu(valid, testWebId, page, true, nullptr);
        for (const auto &entry : SideMenuController::entries()) {
            // Compares every entry, so a second highlighted one fails as surely as a missing one.
            QCOMPARE(menu.item(entry.entry)->isHighlighted(), entry.objectName == highlighted);
        }
    }

    void narrowSideMenuHasLogoAndCloseButton() {
        QWidget window;
        window.resize(414, 873);
        // The window is the parent and deletes the menu. No services are passed, so the menu has
        // to use those that init() installed.
        auto *menu = new SideMenu(valid, testWebId, "home", true, nullptr, &window);
        menu->setGeometry(0, 0, 300, 873);
        window.show();
        // isVisible() is true only once the parents are shown too, so the window must be up before
        // the head is checked.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *head = menu->findChild<QWidget *>("sideMenuHead");
        QVERIFY(head->isVisible());
        QSignalSpy closed(menu, &SideMenu::closeRequested);
        QTest::mouseClick(menu->findChild<QWidget *>("sideMenuClose"), Qt::LeftButton);
        // The menu reports the wish to close as a signal; one click must give exactly one.
        QCOMPARE(closed.count(), 1);
        QTest::mouseClick(menu->findChild<QWidget *>("sideMenuLogo"), Qt::LeftButton);
        // The link reaches the fake's list instead of a browser; only the number of links is
        // checked here.
        QCOMPARE(fake.openedUrls.size(), 1);
        // The footer takes the WebID apart: the server root stands on one line and the pod name,
        // alice, on the last.
        QVERIFY(menu->findChild<QLabel *>("sideMenuFooter")
                    ->text()
                    .endsWith("\nhttp://localhost:3000/\nalice"));
    }

    // The expiry guard: only the login-again screen, and nothing asked of the
    // key store, the pod or the log.
    void expiredTokenShowsOnlyLoginAgain_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("width");
        // The pages differ in what they would otherwise start: setting reads the remember flag,
        // and initialSetup has an inert menu. Three pages at two widths give six rows.
        for (const char *page : {"home", "setting", "initialSetup"}) {
            for (int width : {414, 1200})
                QTest::addRow("%s at %d", page, width) << page << width;
        }
    }
    void expiredTokenShowsOnlyLoginAgain() {
        QFETCH(QString, page);
        QFETCH(int, width);
        MainScreen main(signedIn(page, expired));
        main.resize(width, 873);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.loginAgainScreen());
        QCOMPARE(main.loginAgainScreen()->objectName(), QStringLiteral("loginAgainScreen"));
        QVERIFY(main.loginAgainScreen()->isVisible());
        // With a token that is expired from the start, the page and the frame must not be created
        // at all; hiding them would not do, since building a page can already write a log entry or
        // read a flag.
        QVERIFY(!main.pageScreen());
        QVERIFY(!main.header());
        QVERIFY(!main.sideMenu());
        QVERIFY(!main.bottomBar());
        QCOMPARE(fake.calls(), 0);
    }

    // Expiry is looked at when the screen builds its frame, not by a timer, so the page stays up
    // until something causes a rebuild.
    void tokenThatExpiresWhileShownLeadsToLoginAgainAtTheNextBuild() {
        MainScreen main(signedIn("home", valid));
        main.resize(1200, 873);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.pageScreen());
        // Two hours on, the token made for one hour is an hour past its end.
        fake.now = fake.now.addSecs(7200);
        shellServices() = fake.services();
        // Going from 1200 to 414 crosses the desktop limit of 1030, which makes the screen build
        // its frame again.
        main.resize(414, 873);
        QTRY_VERIFY_WITH_TIMEOUT(main.loginAgainScreen(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!main.pageScreen(), 30000);
        // Unlike the case of a token expired from the start, a bar may still exist here as long as
        // it is not shown.
        QVERIFY(!main.bottomBar() || !main.bottomBar()->isVisibleTo(&main));
    }

    void bottomBarMoves_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tap");
        QTest::addColumn<bool>("keyValid");
        QTest::addColumn<QString>("move"); // empty: no move
        // Category, subject and activity: the category comes from the item highlighted before the
        // tap, the subject from the tapped item.
        QTest::addColumn<QString>("logEntry");
        QTest::newRow("same item") << "home" << 0 << true << ""
                                   << "Home|Home|goto-new-page";
        // Even a refused key does not lead to the settings page when the tapped item is the
        // current one.
        QTest::newRow("same item, invalid key") << "home" << 0 << false << ""
                                                << "Home|Home|goto-new-page";
        // The moves carry different things: Home and Lifestyle take the plain key along, Medical
        // takes nothing, and Privacy takes the two flags but no key. Home resets the stack; the
        // others replace the top route.
        QTest::newRow("home") << "healthdata" << 0 << true << "reset home key=stored-key"
                              << "Medical|Home|goto-new-page";
        QTest::newRow("medical") << "home" << 1 << true << "replace healthdata"
                                 << "Home|Medical|goto-new-page";
        QTest::newRow("lifestyle") << "home" << 2 << true << "replace lifestyle key=stored-key"
                                   << "Home|Lifestyle|goto-new-page";
        QTest::newRow("privacy") << "home" << 3 << true
                                 << "replace setting valid=true remember=true"
                                 << "Home|Privacy|goto-new-page";
        QTest::newRow("about") << "home" << 4 << true << "about"
                               << "Home|About|goto-new-page";
        QTest::newRow("about from setting") << "setting" << 4 << true << "about"
                                            << "Privacy|About|goto-new-page";
        // A refused key changes the target to the settings page but not the kind of move: Home
        // still resets the stack, the other items still replace the top.
        QTest::newRow("home, invalid key")
            << "healthdata" << 0 << false << "reset setting valid=false remember=true"
            << "Medical|Home|goto-new-page";
        QTest::newRow("medical, invalid key")
            << "home" << 1 << false << "replace setting valid=false remember=true"
            << "Home|Medical|goto-new-page";
        QTest::newRow("privacy, invalid key")
            << "home" << 3 << false << "replace setting valid=false remember=true"
            << "Home|Privacy|goto-new-page";
        // The dialog does not open here: About from the bottom bar also depends on the key, unlike
        // About in the side menu.
        QTest::newRow("about, invalid key")
            << "home" << 4 << false << "replace setting valid=false remember=true"
            << "Home|About|goto-new-page";
        // The survey page has no item of its own and counts as index 0, so tapping Home there is a
        // tap on the same item and makes no move.
        QTest::newRow("from survey, home highlighted") << "survey" << 0 << true << ""
                                                       << "Home|Home|goto-new-page";
    }
    void bottomBarMoves() {
        QFETCH(QString, page);
        QFETCH(int, tap);
        QFETCH(bool, keyValid);
        QFETCH(QString, move);
        QFETCH(QString, logEntry);
        fake.keyValid = keyValid;
        // The controller runs without any widgets, so the requested move is only recorded and not
        // carried out.
        MainScreenController controller(signedIn(page, valid), fake.services());
        QSignalSpy moves(&controller, &MainScreenController::moveRequested);
        controller.tapBottomBar(tap);
        // The log entry is sent at once; the key is read, verified and the
        // remember flag read, in every case.
        QCOMPARE(fake.logEntries, QStringList{logEntry});
        // The remember flag is read last, after the key was read and verified, so once it has been
        // read the other two counters are final.
        QTRY_COMPARE_WITH_TIMEOUT(fake.rememberReads, 1, 30000);
        QCOMPARE(fake.plainKeyReads, 1);
        QCOMPARE(fake.verifications, 1);
        if (move.isEmpty()) {
            // An absent signal cannot be waited for, so pending events get their chance to send
            // one before the count is checked.
            settle();
            QCOMPARE(moves.count(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(moves.count(), 1, 30000);
            // The spy keeps a list of arguments per signal; the inner first() is the Move itself.
            QCOMPARE(describe(moves.first().first().value<Move>()), move);
        }
    }

    // With an expired token the tapped item does not matter: each of the five asks for a reset to
    // home without a key. The main screen built for that move then shows login-again through its
    // own guard.
    void bottomBarWithExpiredTokenGoesHomeUnchecked() {
        for (int tap = 0; tap < 5; ++tap) {
            MainScreenController controller(signedIn("healthdata", expired), fake.services());
            QSignalSpy moves(&controller, &MainScreenController::moveRequested);
            controller.tapBottomBar(tap);
            // Checked straight after the tap without running events, so this move must be
            // requested inside the call.
            QCOMPARE(moves.count(), 1);
            QCOMPARE(describe(moves.first().first().value<Move>()), QStringLiteral("reset home"));
        }
        settle();
        QCOMPARE(fake.calls(), 0);
    }

    // A failed check is neither a yes nor a no: the patient is not sent to the settings page as
    // with a refused key, and the chain stops before the remember flag.
    void bottomBarKeyCheckThatFailsEndsTheTap() {
        fake.verifyFails = true;
        MainScreenController controller(signedIn("home", valid), fake.services());
        QSignalSpy moves(&controller, &MainScreenController::moveRequested);
        controller.tapBottomBar(1);
        QTRY_COMPARE_WITH_TIMEOUT(fake.verifications, 1, 30000);
        // The counter rises before the error is delivered, so the events must run on for the
        // controller to handle it.
        settle();
        QCOMPARE(moves.count(), 0);
        QCOMPARE(fake.rememberReads, 0);
        QCOMPARE(fake.logEntries.size(), 1); // already sent
    }

    // About opens over the page but still moves the selected index to 4. A tap on Home from the
    // home page, normally without a move, then counts as a change and resets to home.
    void afterAboutTheHighlightedItemNavigatesAnew() {
        MainScreenController controller(signedIn("home", valid), fake.services());
        QSignalSpy moves(&controller, &MainScreenController::moveRequested);
        controller.tapBottomBar(4);
        QTRY_COMPARE_WITH_TIMEOUT(moves.count(), 1, 30000);
        QCOMPARE(controller.selectedIndex(), 4);
        controller.tapBottomBar(0);
        QTRY_COMPARE_WITH_TIMEOUT(moves.count(), 2, 30000);
        QCOMPARE(describe(moves.last().first().value<Move>()),
                 QStringLiteral("reset home key=stored-key"));
        // The category says About although the page is still home: it follows the selected index,
        // not the page.
        QCOMPARE(fake.logEntries.last(), QStringLiteral("About|Home|goto-new-page"));
    }

    // Each row starts on the home page, and its Home entry moves all the same; the side menu has
    // no same-item rule like the bottom bar's.
    void sideMenuMoves_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("keyValid");
        QTest::addColumn<bool>("tokenExpired");
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("checks"); // key checks made
        using E = SideMenuController::Entry;
        // The menu passes the key together with its validity, where the bottom bar passes only the
        // key for Home.
        QTest::newRow("home") << int(E::Home) << true << false
                              << "reset home key=stored-key valid=true" << 1;
        QTest::newRow("home, invalid key")
            << int(E::Home) << false << false << "replace setting valid=false" << 1;
        // Home does not look at the expiry itself: the key is checked and the move is made, and
        // the guard of the new main screen deals with the old token.
        QTest::newRow("home, expired: checked anyway")
            << int(E::Home) << true << true << "reset home key=stored-key valid=true" << 1;
        QTest::newRow("medical") << int(E::Medical) << true << false
                                 << "replace healthdata key=stored-key" << 1;
        QTest::newRow("medical, invalid key")
            << int(E::Medical) << false << false << "replace setting valid=false" << 1;
        // Medical and Privacy look at the expiry before the key, so no key check is made and the
        // move goes to login-again.
        QTest::newRow("medical, expired")
            << int(E::Medical) << true << true << "replace loginAgain" << 0;
        // Lifestyle depends on neither key nor token: a refused key and an expired token both give
        // the same plain reset.
        QTest::newRow("lifestyle") << int(E::Lifestyle) << false << false << "reset lifestyle" << 0;
        QTest::newRow("lifestyle, expired")
            << int(E::Lifestyle) << true << true << "reset lifestyle" << 0;
        QTest::newRow("privacy") << int(E::Privacy) << true << false << "replace setting valid=true"
                                 << 1;
        QTest::newRow("privacy, invalid key")
            << int(E::Privacy) << false << false << "replace setting valid=false" << 1;
        QTest::newRow("privacy, expired")
            << int(E::Privacy) << true << true << "replace loginAgain" << 0;
        // The key is refused in this row and the dialog is still asked for, without any check.
        QTest::newRow("about") << int(E::About) << false << false << "about" << 0;
    }
    void sideMenuMoves() {
        QFETCH(int, entry);
        QFETCH(bool, keyValid);
        QFETCH(bool, tokenExpired);
        QFETCH(QString, move);
        QFETCH(int, checks);
        fake.keyValid = keyValid;
        // The true marks the menu as active; the null is the key holder, which the fake ignores.
        SideMenuController menu(tokenExpired ? expired : valid, testWebId, "home", true, nullptr,
                                fake.services());
        QSignalSpy moves(&menu, &SideMenuController::moveRequested);
        menu.tap(SideMenuController::Entry(entry));
        QTRY_COMPARE_WITH_TIMEOUT(moves.count(), 1, 30000);
        QCOMPARE(describe(moves.first().first().value<Move>()), move);
        QCOMPARE(fake.verifications, checks);
        QCOMPARE(fake.rememberReads, 0); // the menu never reads the remember flag
        QVERIFY(fake.logEntries.isEmpty());
    }

    void sideMenuInactiveOrFailingCheckMakesNoMove() {
        // An inactive controller drops the tap before any service is asked, also for Lifestyle and
        // About, which need no check.
        SideMenuController inactive(valid, testWebId, "initialSetup", false, nullptr,
                                    fake.services());
        QSignalSpy inactiveMoves(&inactive, &SideMenuController::moveRequested);
        for (const auto &entry : SideMenuController::entries())
            inactive.tap(entry.entry);
        settle();
        QCOMPARE(inactiveMoves.count(), 0);
        QCOMPARE(fake.calls(), 0);

        fake.verifyFails = true;
        SideMenuController failing(valid, testWebId, "home", true, nullptr, fake.services());
        QSignalSpy failingMoves(&failing, &SideMenuController::moveRequested);
        // Only these two are tapped because both wait for the key check before moving; Lifestyle
        // and About would move without one.
        failing.tap(SideMenuController::Entry::Medical);
        failing.tap(SideMenuController::Entry::Privacy);
        // Both checks must have been started before their silence means anything.
        QTRY_COMPARE_WITH_TIMEOUT(fake.verifications, 2, 30000);
        settle();
        QCOMPARE(failingMoves.count(), 0);
    }

    // The moves carried out on a route stack through the widgets.
    void bottomBarTapsThroughTheWidgets() {
        Window window;
        // The login screen underneath makes the kinds of move tell apart: a replace leaves a depth
        // of 2, a reset leaves 1.
        window.navigator->push(makeLoginScreen());
        window.navigator->push(new MainScreen(signedIn("home", valid)));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));

        // Medical replaces the current route; the login screen stays beneath it.
        QTest::mouseClick(window.topMain()->bottomBar()->item(1), Qt::LeftButton);
        // The stack changes while this waits, so the top is looked up anew on each try and tested
        // for null first.
        QTRY_VERIFY_WITH_TIMEOUT(
            window.topMain() && window.topMain()->controller()->args().page == "healthdata", 30000);
        QCOMPARE(window.navigator->depth(), 2);
        QCOMPARE(window.topMain()->controller()->selectedIndex(), 1);

        // About shows the dialog over the page, which stays.
        QPointer<MainScreen> medical = window.topMain();
        // The tracked pointer turns null when the screen is deleted, which the end of the test
        // relies on.
        QTest::mouseClick(medical->bottomBar()->item(4), Qt::LeftButton);
        // A dialog counts as a route of its own, which gives 3; topPage() looks past it to the
        // page beneath.
        QTRY_COMPARE_WITH_TIMEOUT(window.navigator->depth(), 3, 30000);
        auto *about = qobject_cast<QDialog *>(window.navigator->top());
        QVERIFY(about);
        QCOMPARE(about->objectName(), QStringLiteral("aboutDialog"));
        QTRY_VERIFY_WITH_TIMEOUT(about->isVisible(), 30000);
        QCOMPARE(window.navigator->topPage(), medical.data());
        QTest::mouseClick(about->findChild<QWidget *>("aboutClose"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.navigator->depth(), 2, 30000);

        // Home with an invalid key: the settings page alone on the stack.
        fake.keyValid = false;
        shellServices() = fake.services();
        // The screen that carried the dialog takes the next tap; its services read the changed key
        // answer when they are called.
        QTest::mouseClick(medical->bottomBar()->item(0), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            window.topMain() && window.topMain()->controller()->args().page == "setting", 30000);
        // Home resets the stack even when the key sends it to the settings page, so the login
        // screen has gone as well.
        QCOMPARE(window.navigator->depth(), 1);
        // Compared as an optional: the flag must have been passed as false, not just left unset.
        QCOMPARE(window.topMain()->controller()->args().keyValid, std::optional<bool>(false));
        QTRY_VERIFY_WITH_TIMEOUT(medical.isNull(), 30000); // the replaced screen is gone
    }

    void sideMenuTapsThroughTheWidgets() {
        Window window;
        // Widened before the page is pushed, so the first frame is already the desktop one with
        // the side menu beside the page.
        window.resize(1200);
        window.navigator->push(new MainScreen(signedIn("home", valid)));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QVERIFY(window.topMain()->sideMenu()->isVisible());

        QTest::mouseClick(window.topMain()->sideMenu()->item(SideMenuController::Entry::Medical),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            window.topMain() && window.topMain()->controller()->args().page == "healthdata", 30000);
        // This is the menu of the new main screen, so the highlight has to come from the new
        // page's name and not from the tap.
        QVERIFY(window.topMain()
                    ->sideMenu()
                    ->item(SideMenuController::Entry::Medical)
                    ->isHighlighted());

        // With the token expired, Privacy opens the login-again screen in place.
        fake.now = fake.now.addSecs(7200);
        shellServices() = fake.services();
        // The window keeps its size, so no rebuild catches the expiry first; the tap itself has to
        // find it.
        QTest::mouseClick(window.topMain()->sideMenu()->item(SideMenuController::Entry::Privacy),
                          Qt::LeftButton);
        // The login-again screen is a route of its own here, not a part inside a main screen, so
        // topMain() would be null.
        QTRY_COMPARE_WITH_TIMEOUT(window.navigator->top()->objectName(),
                                  QStringLiteral("loginAgainScreen"), 30000);
        QCOMPARE(window.navigator->depth(), 1);
    }

    // Every page frame carries the side menu as its drawer: a drag from the
    // page's left edge opens it over the whole page, named for the page (its
    // entry highlighted, or none), its controls named for screen readers; a
    // tap beside it closes it, and a drag across the middle of the page opens
    // nothing. On the first-run setup the menu's entries are inert.
    void everyPageCarriesTheSideMenuAsItsDrawer_data() {
        QTest::addColumn<QString>("page");
        // The tab to open on pages that have tabs; -1 marks rows that do not choose one and is
        // turned into 0 before use.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("keyValid");
        QTest::addColumn<int>("width");
        // The name the page gives its drawer menu, which can differ from the route's page: tab 1
        // of lifestyle is diary, viewOtherResource becomes enterOtherResource, and the first-run
        // setup calls itself home.
        QTest::addColumn<QString>("menuPage");
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<bool>("active");
        const struct {
            const char *row, *page;
            int tab;
            bool keyValid;
            const char *menuPage, *highlighted;
            bool active;
        } pages[] = {
            {"home", "home", -1, false, "home", "sideMenuHome", true},
            {"medical", "healthdata", -1, false, "healthdata", "healthdataTa", true},
            {"lifestyle", "lifestyle", 0, false, "lifestyle", "sideMenuLifestyle", true},
            {"diary", "lifestyle", 1, false, "diary", "", true},
            {"key input", "setting", -1, false, "setting", "sideMenuPrivacy", true},
            {"data updates", "setting", 1, true, "dataUpdates", "", true},
            {"survey", "survey", -1, false, "survey", "", true},
            {"survey editor", "editSurvey", -1, false, "editSurvey", "", true},
            {"shared resource", "viewOtherResource", -1, false, "enterOtherResource", "", true},
            {"permission log", "showPermissionLog", -1, false, "showPermissionLog", "", true},
            {"first-run setup", "initialSetup", -1, false, "home", "sideMenuHome", false},
        };
        for (const auto &p : pages) {
            for (int width : {414, 1200})
                QTest::addRow("%s at %d", p.row, width) << p.page << p.tab << p.keyValid << width
                                                        << p.menuPage << p.highlighted << p.active;
        }
    }
    void everyPageCarriesTheSideMenuAsItsDrawer() {
        QFETCH(QString, page);
        QFETCH(int, tab);
        QFETCH(bool, keyValid);
        QFETCH(int, width);
        QFETCH(QString, menuPage);
        QFETCH(QString, highlighted);
        QFETCH(bool, active);
        models::AppState &state = models::AppState::instance();
        // Set before the main screen is built, so that the page opens on the wanted tab. Both are
        // set in every row, and the page decides which one counts.
        state.setLifestyleTabIndex(qMax(tab, 0));
        state.setSettingTabIndex(qMax(tab, 0));
        // A failed check returns from the function at once; the guard still resets the app-wide
        // tab indexes, which would otherwise leak into the next row.
        const auto tabsBack = qScopeGuard([&state] {
            state.setLifestyleTabIndex(0);
            state.setSettingTabIndex(0);
        });
        Window window;
        window.resize(width);
        MainScreenArgs args = signedIn(page, valid);
        // Left unset instead of false in the other rows, which is how a page opens when no check
        // has been made.
        if (keyValid)
            args.keyValid = true;
        window.navigator->push(new MainScreen(args));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QWidget *screen = window.topMain()->pageScreen();
        const int middle = screen->height() / 2;

        // Goes to the right like the opening drag, so only the starting point tells them apart: at
        // 414 with the page filling the width it runs from 207 to 357.
        test::dragOver(screen, QPoint(screen->width() / 2, middle),
                       QPoint(screen->width() / 2 + 150, middle));
        settle();
        // A closed drawer does not exist as an object, so finding none by type means that none is
        // open.
        QVERIFY(!window.widget.findChild<Drawer *>());

        // Starts 4 pixels from the edge and ends 20 past the panel's full width, enough to pull
        // the drawer all the way out.
        test::dragOver(screen, QPoint(4, middle), QPoint(Drawer::maxWidth + 20, middle));
        auto *drawer = window.widget.findChild<Drawer *>();
        QVERIFY(drawer);
        QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
        // Mapped into the page's coordinates, as the drawer may have another parent. It must cover
        // the page exactly, leaving the desktop header and fixed menu outside.
        QCOMPARE(QRect(drawer->mapTo(screen, QPoint()), drawer->size()), screen->rect());
        auto *menu = qobject_cast<SideMenu *>(drawer->panel());
        QVERIFY(menu);
        // Only the panel has this width; the rest of the drawer is the area where a tap closes it.
        QCOMPARE(menu->width(), Drawer::maxWidth);
        QCOMPARE(menu->controller()->page(), menuPage);
        for (const auto &entry : SideMenuController::entries()) {
            QCOMPARE(menu->item(entry.entry)->isHighlighted(), entry.objectName == highlighted);
            QCOMPARE(menu->item(entry.entry)->isEnabled(), active);
        }
        // The logo and the close button head the menu below desktop widths.
        QCOMPARE(menu->findChild<QWidget *>("sideMenuHead")->isVisible(), width < 1030);
        QVERIFY(!drawer->accessibleName().isEmpty());
        // Hidden buttons are skipped, such as those in a head that is not shown. The name is asked
        // of the accessibility interface, which can also take it from a button's text.
        for (auto *control : drawer->findChildren<QAbstractButton *>()) {
            if (control->isVisible())
                QVERIFY2(!QAccessible::queryAccessibleInterface(control)
                              ->text(QAccessible::Name)
                              .isEmpty(),
                         qPrintable(control->objectName()));
        }

        if (!active) {
            QSignalSpy moves(menu->controller(), &SideMenuController::moveRequested);
            for (const auto &entry : SideMenuController::entries()) {
                QWidget *item = menu->item(entry.entry);
                // A tap on an inert entry must not fall through to the drawer either, which would
                // close it as a tap beside the panel does.
                test::tapOver(item, item->rect().center());
            }
            settle();
            QCOMPARE(moves.count(), 0);
            QVERIFY(drawer->isOpen());
        }

        // Near the right edge, 30 pixels in, so that the point lies beside the panel and not on
        // it, also in the narrow window.
        test::tapOver(screen, QPoint(screen->width() - 30, middle));
        QTRY_VERIFY_WITH_TIMEOUT(!window.widget.findChild<Drawer *>(), 30000);
        // Opening and closing the drawer must leave the route stack alone.
        QCOMPARE(window.navigator->depth(), 1);
    }

    // An entry of a page's drawer that replaces the route replaces the page
    // beneath the drawer, with the drawer.
    void aDrawerEntryReplacesThePageBeneath() {
        Window window;
        window.navigator->push(new MainScreen(signedIn("healthdata", valid)));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QPointer<MainScreen> medical = window.topMain();
        QWidget *screen = medical->pageScreen();
        // Sent as touch, so the drawer is also tried with the input of a phone.
        test::dragOver(screen, QPoint(4, 300), QPoint(300, 300), test::Pointer::Touch);
        auto *drawer = window.widget.findChild<Drawer *>();
        QVERIFY(drawer);
        QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
        auto *menu = qobject_cast<SideMenu *>(drawer->panel());
        QWidget *lifestyle = menu->item(SideMenuController::Entry::Lifestyle);
        test::tapOver(lifestyle, lifestyle->rect().center(), test::Pointer::Touch);
        // Lifestyle resets the whole stack, as in sideMenuMoves, so the new page has to take over
        // while the drawer is still open on the old one.
        QTRY_VERIFY_WITH_TIMEOUT(
            window.topMain() && window.topMain()->controller()->args().page == "lifestyle", 30000);
        QCOMPARE(window.navigator->depth(), 1);
        // The old screen must be freed and not just covered; an open drawer may not keep it alive.
        QTRY_VERIFY_WITH_TIMEOUT(medical.isNull(), 30000);
    }

    // The app's own services read the key and the remember flag from the
    // app-wide key store; the holder's key stands in when none is stored.
    void appServicesReadTheAppKeyStore() {
        auto store = std::make_unique<models::MemoryKeyStore>();
        // The store is about to be handed over, so this plain pointer is kept for filling it
        // later; it may be used only until the storage is replaced at the end.
        models::MemoryKeyStore *memory = store.get();
        setSecureStorageForTests(std::move(store));
        // These are the app's own services and not the fake, so this test is about the real
        // reading order.
        const ShellServices services = defaultShellServices();
        auto holder = std::make_shared<models::SecureKey>(models::SecureKey{"typed-key"});

        QFuture<QString> typed = services.getSecureKeyPlain(holder, testWebId);
        QTRY_VERIFY_WITH_TIMEOUT(typed.isFinished(), 30000);
        QCOMPARE(typed.result(), QStringLiteral("typed-key"));
        // With neither a stored nor a held key the answer is an empty string, not an error.
        QFuture<QString> none = services.getSecureKeyPlain(nullptr, testWebId);
        QTRY_VERIFY_WITH_TIMEOUT(none.isFinished(), 30000);
        QCOMPARE(none.result(), QString());

        // The key is filed under the WebID itself and the remember flag under the WebID with
        // "-checkbox" added, as the text "true".
        memory->set(testWebId, "stored-key");
        memory->set(testWebId + "-checkbox", "true");
        // The holder still carries typed-key, so this shows that a stored key wins over the one
        // typed in.
        QFuture<QString> stored = services.getSecureKeyPlain(holder, testWebId);
        QFuture<bool> remember = services.getEncKeyCheckbox(testWebId);
        QTRY_VERIFY_WITH_TIMEOUT(stored.isFinished() && remember.isFinished(), 30000);
        QCOMPARE(stored.result(), QStringLiteral("stored-key"));
        QVERIFY(remember.result());
        // Takes the test's store out of the app-wide place, so later tests do not find its key.
        setSecureStorageForTests(nullptr);
    }

    void headerLogoOpensTheCommunitySite() {
        MainScreen main(signedIn("home", valid));
        // The header belongs to the desktop frame, so the window has to be at least 1030 wide for
        // it to exist.
        main.resize(1200, 873);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.header()->isVisible());
        QCOMPARE(main.header()->findChild<QLabel *>("headerTitle")->text(),
                 QStringLiteral("Haverly"));
        auto *logo = main.header()->findChild<QWidget *>("headerLogo");
        QCOMPARE(logo->accessibleName(), QStringLiteral("Haverly Logo"));
        QTest::mouseClick(logo, Qt::LeftButton);
        // The click goes through the installed services and lands in the fake's list; which
        // address was opened is not compared.
        QCOMPARE(fake.openedUrls.size(), 1);
        QCOMPARE(main.header()->height(), 90);
    }
};

// Creates the QApplication that widgets need before the test object runs, which is why
// initTestCase() can already use qApp.
QTEST_MAIN(TestMainScreen)
#include "test_main_screen.moc"
