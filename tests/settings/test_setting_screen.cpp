// The settings screen without a pod: which tabs it shows and opens on, the
// stored tab index, the tab bar at narrow and wide windows, and the key
// input's own state (status line, hint, remember box, the typed text kept
// across tab switches). The pod's services are the test's.
#include "fake_audio.h"
#include "manual_clock.h"
#include "shell_fixture.h"

#include "constants/colours.h"
#include "screens/main/key_change_recovery.h"
#include "screens/main/main_screen.h"
#include "screens/settings/enc_key_input.h"
#include "screens/settings/key_submission.h"
#include "screens/settings/permission_log.h"
#include "screens/settings/permission_log_table.h"
#include "screens/settings/setting_screen.h"
#include "screens/settings/settings.h"
#include "shell/secure_storage.h"
#include "utils/audio_explanation.h"
#include "utils/navigator.h"
#include "utils/theme.h"
#include "widgets/alert_dialog.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/tab_strip.h"

#include <models/common/key_store.h>
#include <models/providers/app_state.h>
#include <solid_oidc/url_launcher.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace plovar;
using namespace plovar::test;

namespace {

// A WebID on a port where nothing listens: the pages' own reads fail at once.
const QString webId = QStringLiteral("http://localhost:9/alice/profile/card#me");

// The texts are read from the buttons the screen built; the screen's tab list gives only the
// count. A button with a wrong or missing label therefore shows up in the comparison, even where
// the list itself is right.
QStringList labelsOf(const SettingScreen &screen) {
    QStringList labels;
    for (int index = 0; index < screen.tabs().tabs.size(); ++index)
        labels.append(screen.tabButton(index)->text());
    return labels;
}

// A browser that cannot be opened, or one that opens everything.
class Browser : public solid_oidc::UrlLauncher {
public:
    explicit Browser(bool opens)
        : m_opens(opens) {}
    // The URL is noted before the answer is given, so opened also holds the URLs of calls that
    // returned false. An empty list means that no attempt was made at all.
    bool openUrl(const QUrl &url) override {
        opened.append(url);
        return m_opens;
    }
    QList<QUrl> opened;

private:
    bool m_opens;
};

// The tabs shown whole, between the arrows where they show.
QList<int> shownWhole(const SettingScreen &screen) {
    // Works out the free span as left inclusive to right exclusive. QRect::right() is left + width
    // - 1, hence the + 1: a back arrow over pixels 0 to 39 gives left = 40, and a tab starting at
    // 40 counts as whole. A hidden arrow takes no room, so the span then runs to the bar's own
    // edge.
    TabStrip *bar = screen.tabBar();
    int left = 0;
    int right = bar->width();
    if (bar->backArrow()->isVisible())
        left = bar->backArrow()->geometry().right() + 1;
    if (bar->forwardArrow()->isVisible())
        right = bar->forwardArrow()->geometry().left();
    QList<int> shown;
    for (int index = 0; index < bar->count(); ++index) {
        QToolButton *tab = bar->tab(index);
        // A tab's own geometry is relative to its parent widget, so it is mapped into the bar's
        // coordinates, the ones left and right are in. A tab cut off by even one pixel at either
        // side is not counted.
        const QRect at(tab->mapTo(bar, QPoint()), tab->size());
        if (tab->isVisible() && at.left() >= left && at.right() < right)
            shown.append(index);
    }
    return shown;
}

// Wraps a clock that the caller owns: the deleter does nothing, so the last shared_ptr to go does
// not delete an object on the stack. The clock must outlive every use made through the copies.
std::shared_ptr<solid_oidc::Clock> borrowedClock(solid_oidc::Clock *clock) {
    return std::shared_ptr<solid_oidc::Clock>(clock, [](solid_oidc::Clock *) {});
}

} // namespace

// Each test runs against process-wide state: the shell's services, the secure storage and the
// AppState singleton. init() renews these before every test and every data row, so a test sets the
// fake, the store and the stored tab index first and opens its screen afterwards. Tests that stay
// on one screen use open(); those where a submit or a dialog changes what is on top push the
// screen on a Navigator inside a window of their own. Slots ending in _data fill the table for the
// slot of the same name.
class TestSettingScreen : public QObject {
    Q_OBJECT

    FakeServices fake;
    AuthDataPtr auth = makeAuth(QDateTime::currentDateTimeUtc().addSecs(3600));
    // Shared by all tests and not renewed by init(). A test that leaves a key in it must clear it
    // at its end, or the next test starts with a key in force.
    SecureKeyHolder holder = std::make_shared<SecureKey>();
    // Does not own the store: the secure storage does, from init() on. The pointer is good until
    // the storage is replaced, which the next init() or cleanupTestCase() does.
    models::MemoryKeyStore *store = nullptr;

    // Gives a shown and laid-out screen that the caller owns. The size is set before show() and
    // the events are processed after it, so widths and visibility can be checked at once. The
    // stored tab index decides the opening tab, so it has to be set before this call.
    std::unique_ptr<SettingScreen> open(std::optional<bool> keyValid,
                                        std::optional<bool> remember = {}, int width = 414,
                                        int height = 873) {
        auto screen = std::make_unique<SettingScreen>(auth, webId, keyValid, holder, remember);
        screen->resize(width, height);
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }

    // Null when the current page is another one, which is why callers verify the result. The page
    // is destroyed when its tab is left, so fetch the pointer again after every switch.
    EncryptionKeyInput *keyInput(const SettingScreen &screen) {
        return qobject_cast<EncryptionKeyInput *>(screen.currentPage());
    }

private slots:
    void initTestCase() { applyAppTheme(*qApp); }
    void init() {
        // A fresh fake also puts its counters and log back to their start, so counts such as
        // rememberReads and verifications are those of one test row. The services are made from it
        // afterwards, because they report into this object.
        fake = FakeServices();
        shellServices() = fake.services();
        auto memory = std::make_unique<models::MemoryKeyStore>();
        // The raw pointer is taken before the move: afterwards memory is empty and get() would
        // return null.
        store = memory.get();
        setSecureStorageForTests(std::move(memory));
        // AppState is a singleton, so an index stored by the previous test would otherwise choose
        // the opening tab of this one.
        models::AppState::instance().setSettingTabIndex(0);
    }
    void cleanupTestCase() {
        // The services set by init() work on the member fake, which goes with this object, while
        // the shell's services live on. They are replaced here so that nothing is left pointing at
        // it.
        shellServices() = defaultShellServices();
        setSecureStorageForTests(nullptr);
    }

    void tabsFollowTheKeyCheckAndTheStoredIndex_data() {
        QTest::addColumn<std::optional<bool>>("keyValid");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("opening");
        QTest::addColumn<QString>("page");
        const QStringList six{"Consent", "Updates", "Secure", "Settings", "Sharing", "Log"};
        const QStringList one{"App"};
        // A test column takes only values of exactly its declared type. A bare std::nullopt or a
        // plain true would be of another type and abort the test, so the rows pass this variable
        // or std::optional(true).
        const std::optional<bool> absent;
        QTest::newRow("absent, 0") << absent << 0 << one << 0 << "encryptionKeyInput";
        QTest::newRow("absent, 4") << absent << 4 << one << 0 << "encryptionKeyInput";
        QTest::newRow("false, 3") << std::optional(false) << 3 << one << 0 << "encryptionKeyInput";
        QTest::newRow("true, 0") << std::optional(true) << 0 << six << 0 << "consent";
        QTest::newRow("true, 1") << std::optional(true) << 1 << six << 1 << "dataUpdateScreen";
        QTest::newRow("true, 2") << std::optional(true) << 2 << six << 2 << "encryptionKeyInput";
        QTest::newRow("true, 3") << std::optional(true) << 3 << six << 3 << "settings";
        QTest::newRow("true, 4") << std::optional(true) << 4 << six << 4 << "viewResources";
        QTest::newRow("true, 5") << std::optional(true) << 5 << six << 5 << "permissionLog";
        // With six tabs the last index is 5, so 6 is the first value out of range; the screen then
        // opens on tab 0. The stored value itself still has to be 6 afterwards.
        QTest::newRow("true, out of range") << std::optional(true) << 6 << six << 0 << "consent";
    }
    void tabsFollowTheKeyCheckAndTheStoredIndex() {
        QFETCH(std::optional<bool>, keyValid);
        QFETCH(int, stored);
        QFETCH(QStringList, labels);
        QFETCH(int, opening);
        QFETCH(QString, page);
        models::AppState::instance().setSettingTabIndex(stored);
        // The pure function is checked next to the screen built from the same two inputs. A
        // failure here points at the choice of tabs, a failure further down at the widgets that
        // show it.
        const SettingTabs tabs = settingTabs(keyValid, stored);
        QCOMPARE(tabs.initialIndex, opening);

        auto screen = open(keyValid);
        QCOMPARE(labelsOf(*screen), labels);
        QCOMPARE(screen->currentIndex(), opening);
        QVERIFY(screen->tabButton(opening)->isChecked());
        QCOMPARE(screen->currentPage()->objectName(), page);
        // Opening the screen leaves the stored index as it was.
        QCOMPARE(models::AppState::instance().settingTabIndex(), stored);
    }

    void aSelectedTabIsStoredForTheNextScreen() {
        auto screen = open(true);
        fake.logEntries.clear();
        QTest::mouseClick(screen->tabButton(5), Qt::LeftButton);
        QCOMPARE(screen->currentIndex(), 5);
        QCOMPARE(screen->currentPage()->objectName(), QStringLiteral("permissionLog"));
        QCOMPARE(models::AppState::instance().settingTabIndex(), 5);
        // The first screen is gone before the next is made, so the index 5 can only have come
        // through AppState.
        screen.reset();
        QCOMPARE(open(true)->currentIndex(), 5);
        // The one-tab form opens on the key input and keeps the stored index.
        QCOMPARE(open(false)->currentIndex(), 0);
        QCOMPARE(models::AppState::instance().settingTabIndex(), 5);
    }

    // Opening the screen already counts as showing its first tab, so the log starts with one
    // entry. Tab 2 is entered twice and must appear twice: the log follows each showing, not the
    // first visit to a page.
    void eachPageLogsEachTimeItsTabIsShown() {
        auto screen = open(true);
        QCOMPARE(fake.logEntries, QStringList{"Privacy|Consent|goto-new-page"});
        QTest::mouseClick(screen->tabButton(2), Qt::LeftButton);
        QTest::mouseClick(screen->tabButton(3), Qt::LeftButton);
        QTest::mouseClick(screen->tabButton(2), Qt::LeftButton);
        QCOMPARE(fake.logEntries,
                 (QStringList{"Privacy|Consent|goto-new-page", "Privacy|Encrypt|goto-new-page",
                              "Privacy|Settings|goto-new-page", "Privacy|Encrypt|goto-new-page"}));
        // The page of a tab that was left is gone.
        QCOMPARE(screen->findChildren<Settings *>().size(), 0);
    }

    void theTabBarScrollsOnNarrowWindowsOnly_data() {
        // The rows sit on both sides of the limit: 649 is the last width with a scrolling bar, 650
        // the first at which the tabs share it.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("414") << 414 << true;
        QTest::newRow("649") << 649 << true;
        QTest::newRow("650") << 650 << false;
        QTest::newRow("1200") << 1200 << false;
    }
    void theTabBarScrollsOnNarrowWindowsOnly() {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        auto screen = open(true, {}, width);
        QCOMPARE(screen->tabBarScrolls(), scrolls);
        TabStrip *bar = screen->tabBar();
        const int tabs = screen->tabs().tabs.size();
        // At 650 wide with six tabs, 650 / 6 is 108 in whole numbers, so the first tab has to be
        // at least 106 wide; the 2 pixels are slack.
        if (!scrolls) {
            // The tabs share the whole width.
            QVERIFY(screen->tabButton(0)->width() >= width / tabs - 2);
            QCOMPARE(shownWhole(*screen).size(), tabs);
            QVERIFY(!bar->backArrow()->isVisible() && !bar->forwardArrow()->isVisible());
            return;
        }
        // Whole tabs between the arrows, which say what they do.
        QCOMPARE(bar->backArrow()->toolTip(), QStringLiteral("Earlier tabs"));
        QCOMPARE(bar->forwardArrow()->toolTip(), QStringLiteral("Later tabs"));
        QCOMPARE(bar->backArrow()->accessibleName(), QStringLiteral("Earlier tabs"));
        QCOMPARE(bar->forwardArrow()->accessibleName(), QStringLiteral("Later tabs"));
        // Starts with the tabs in view before any tap and collects more below. Indexes may appear
        // twice, which does no harm because only contains() is asked of the list.
        QList<int> reached = shownWhole(*screen);
        if (reached.size() == tabs) {
            // All fit whole: no arrow is needed.
            QVERIFY(!bar->backArrow()->isVisible() && !bar->forwardArrow()->isVisible());
            return;
        }
        QVERIFY(bar->forwardArrow()->isVisible());
        QVERIFY(reached.size() < tabs);
        // Taps until the arrow is disabled at the end of the bar. The bound of one tap per tab
        // ends the loop even if the arrow stays enabled. A tap that leaves the same tabs in view
        // fails the test, so the bar can't get stuck halfway.
        for (int tap = 0; tap < tabs && bar->forwardArrow()->isEnabled(); ++tap) {
            const QList<int> before = shownWhole(*screen);
            QTest::mouseClick(bar->forwardArrow(), Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(shownWhole(*screen) != before);
            reached += shownWhole(*screen);
        }
        for (int index = 0; index < tabs; ++index)
            QVERIFY2(reached.contains(index), qPrintable(QString::number(index)));
        // The tab chosen is in view whole, with its neighbours where they fit.
        for (int index : {1, 0, tabs - 1, 2}) {
            // The taps above left the bar at its far end. With six tabs the order is 1, 0, 5, 2,
            // so the bar has to come back towards the start, go to the end and return to the
            // middle: both directions are tried, and both end tabs.
            QTest::mouseClick(screen->tabButton(index), Qt::LeftButton);
            QCoreApplication::processEvents();
            QCOMPARE(screen->currentIndex(), index);
            QVERIFY2(shownWhole(*screen).contains(index), qPrintable(QString::number(index)));
        }
    }

    // The Log tab: one scroll area, the table's, whose bars are at the
    // window's right and bottom edges, the heading row above the rows.
    void theLogScrollsFromWhereverThePatientIs_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideways");
        QTest::newRow("414") << 414 << true;
        QTest::newRow("1200") << 1200 << false;
    }
    void theLogScrollsFromWhereverThePatientIs() {
        QFETCH(int, width);
        QFETCH(bool, sideways);
        models::AppState::instance().setSettingTabIndex(5);
        auto screen = open(true, {}, width);
        auto *log = qobject_cast<PermissionLog *>(screen->currentPage());
        QVERIFY(log);
        QTRY_VERIFY_WITH_TIMEOUT(log->isLoaded(), 30000); // the read of the made-up pod fails first
        QString text = QStringLiteral("@prefix l: <https://app.example/logid#> .\n");
        const QString pod = QStringLiteral("http://localhost:9/");
        // Makes 300 distinct entries, enough to overflow the window. Entry 20 gets month 1 + 20 %
        // 9 = 3 and day 10 + 20 % 18 = 12, so its time reads 20240312T101500. Months stay within 1
        // to 9 and days within 10 to 27, so each date exists and has the same length. Dates repeat
        // after 18 entries; the number in the subject and in the file name keeps the entries
        // apart.
        for (int entry = 0; entry < 300; ++entry)
            text += QStringLiteral("<#e%1> l:log \"2024%2T101500;%3ava/solid-health/medical/"
                                   "diary-%1.ttl;%3ava/profile/card#me;Read;%3gp/profile/card#me;"
                                   "%3nurse/profile/card#me;Looked at the readings of the week\" .\n")
                        .arg(entry)
                        .arg(QStringLiteral("0%1%2").arg(1 + entry % 9).arg(10 + entry % 18))
                        .arg(pod);
        // Handed in only after the page's own read has ended, so that its failure cannot arrive
        // later and replace these entries.
        log->loadedScreen(text);
        PermissionLogTable *table = log->logTable();
        QVERIFY(table);
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 300, 30000);
        QTest::qWait(50);
        auto *pageScroll = screen->findChild<QScrollArea *>("settingPageScroll");
        QVERIFY(!pageScroll->verticalScrollBar()->isVisible());
        // Measured in the screen's coordinates. The + 1 below turns QRect's last pixel into an
        // edge: at a width of 414 the table's right() is 413.
        const QRect inScreen(table->mapTo(screen.get(), QPoint()), table->size());
        QCOMPARE(inScreen.right() + 1, width);
        QCOMPARE(inScreen.bottom() + 1, screen->height());
        QTableView *view = table->table();
        QVERIFY(view->verticalScrollBar()->isVisible());
        QCOMPARE(view->horizontalScrollBar()->isVisible(), sideways);
        if (sideways) {
            QScrollBar *bar = view->horizontalScrollBar();
            // The point at y = height() lies just below the bar's last pixel. Mapped to the screen
            // it equals the screen's height only if the bar touches the bottom edge.
            QCOMPARE(bar->mapTo(screen.get(), QPoint(0, bar->height())).y(), screen->height());
        }
        // From the last row, the heading row is still in view above it.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QHeaderView *heading = view->horizontalHeader();
        QVERIFY(heading->isVisible());
        // The heading begins directly inside the view's frame, at the top of the table widget.
        // Were it part of the scrolled content, its position would have moved away with the jump
        // to the last row.
        QCOMPARE(heading->mapTo(table, QPoint()).y(), view->frameWidth());
        // Rows count from 0, so 299 is the last of 300. rowAt() gives -1 when the lowest pixel of
        // the viewport is under no row, which happens when the rows end a little above it.
        QVERIFY(view->rowAt(view->viewport()->height() - 1) == 299 ||
                view->rowAt(view->viewport()->height() - 1) == -1);
        models::AppState::instance().setSettingTabIndex(0);
    }

    // Pages whose content fits under the tab bar do not scroll; one that
    // does not fit does.
    void onlyAPageThatDoesNotFitScrolls_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        // Gives six rows, tabs 1, 2 and 4 at two widths, all at the full height of 873 and none
        // scrolling. The row after the loop is the counterpart: tab 3 in a window only 260 high.
        for (int width : {414, 1200}) {
            for (int tab : {1, 2, 4})
                QTest::addRow("tab %d at %d", tab, width) << tab << width << 873 << false;
        }
        QTest::newRow("Settings in a low window") << 3 << 414 << 260 << true;
    }
    void onlyAPageThatDoesNotFitScrolls() {
        QFETCH(int, tab);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        models::AppState::instance().setSettingTabIndex(tab);
        auto screen = open(true, {}, width, height);
        // The bar is judged after the card has appeared, since the card belongs to the content
        // that must fit.
        QTest::qWait(100); // the page's failed read shows its card
        auto *pageScroll = screen->findChild<QScrollArea *>("settingPageScroll");
        QCOMPARE(pageScroll->verticalScrollBar()->isVisible(), scrolls);
        models::AppState::instance().setSettingTabIndex(0);
    }

    // The page is destroyed on leaving the tab, so the typed text must be held outside it to come
    // back. The shown key and the ticked box are state of the old page: the new one hides the text
    // again and takes the box from the false given to the screen.
    void theTypedKeySurvivesATabSwitchAndTheRestStartsAfresh() {
        auto screen = open(true, false);
        screen->selectTab(2);
        EncryptionKeyInput *input = keyInput(*screen);
        QVERIFY(input);
        QCOMPARE(input->rememberBox()->isChecked(), false);
        QTest::keyClicks(input->keyField(), "Tide Pool 7");
        input->rememberBox()->setChecked(true);
        input->keyField()->setEchoMode(QLineEdit::Normal);
        screen->selectTab(0);
        screen->selectTab(2);
        // The earlier pointer belongs to the page that went with the first switch and must not be
        // used again.
        input = keyInput(*screen);
        QCOMPARE(input->keyField()->text(), QStringLiteral("Tide Pool 7"));
        QCOMPARE(input->keyField()->echoMode(), QLineEdit::Password);
        QCOMPARE(input->rememberBox()->isChecked(), false);
    }

    void statusLineHintAndRememberBoxFollowWhatTheInputIsGiven_data() {
        // The first two rows give no remember value, so the stored flag decides the tick. The last
        // two give one that contradicts the stored flag, and the given value wins: false over a
        // stored true leaves the box empty, true over a stored false ticks it. The status column
        // holds only the start of the text.
        QTest::addColumn<std::optional<bool>>("keyValid");
        QTest::addColumn<std::optional<bool>>("remember");
        QTest::addColumn<bool>("stored"); // the remember flag in the key store
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("not known, after the side menu, remembered")
            << std::optional<bool>() << std::optional<bool>() << true
            << "Please enter security key to "
            << "Please enter security key" << true;
        QTest::newRow("not known, after the side menu, declined")
            << std::optional<bool>() << std::optional<bool>() << false
            << "Please enter security key to "
            << "Please enter security key" << false;
        QTest::newRow("invalid, from the login without a stored key")
            << std::optional(false) << std::optional(false) << true
            << "Your security key is invalid."
            << "Update security key" << false;
        QTest::newRow("valid, remembered")
            << std::optional(true) << std::optional(true) << false << "Your security key is valid."
            << "Update security key" << true;
    }
    void statusLineHintAndRememberBoxFollowWhatTheInputIsGiven() {
        QFETCH(std::optional<bool>, keyValid);
        QFETCH(std::optional<bool>, remember);
        QFETCH(bool, stored);
        QFETCH(QString, status);
        QFETCH(QString, hint);
        QFETCH(bool, ticked);
        fake.remember = stored;
        // Matters only for the row with a valid key, where tab 2 of six is the key input. The
        // other rows get the one-tab form, which opens on the key input whatever is stored.
        models::AppState::instance().setSettingTabIndex(2);
        auto screen = open(keyValid, remember);
        EncryptionKeyInput *input = keyInput(*screen);
        QVERIFY(input);
        // Lets the read of the stored flag finish before the box is looked at. The count checked
        // next asks whether remember holds a value, not whether that value is true: a given false
        // also means no read.
        settle();
        // The stored flag is read only when none is given.
        QCOMPARE(fake.rememberReads, remember ? 0 : 1);
        QVERIFY2(input->statusLine()->text().startsWith(status),
                 qPrintable(input->statusLine()->text()));
        const QColor shown = input->statusLine()->palette().color(QPalette::WindowText);
        // Red exactly when the key is not known to be valid. An absent result counts as false
        // here, so the line that asks for a key is red too.
        QCOMPARE(shown == colour(argb::alertRed), !keyValid.value_or(false));
        QCOMPARE(input->keyField()->placeholderText(), hint);
        QCOMPARE(input->rememberBox()->isChecked(), ticked);
        // The status line follows the notifier.
        screen->keyValidNotifier()->setValue(!keyValid.value_or(false));
        // The notifier was just given the opposite of the opening state, absent counting as false,
        // so the text has to change in every row without the page being rebuilt.
        QCOMPARE(input->statusLine()->text(),
                 EncryptionKeyInput::statusText(!keyValid.value_or(false)));
    }

    // A wrong key opens the key input again, saying that this key did not open
    // the pod, with the remember box as the patient left it: a patient who
    // declined is never given a ticked box.
    void aWrongKeyIsToldWithTheBoxAsLeft_data() {
        QTest::addColumn<bool>("remember");
        QTest::newRow("declined") << false;
        QTest::newRow("remembered") << true;
    }
    void aWrongKeyIsToldWithTheBoxAsLeft() {
        QFETCH(bool, remember);
        fake.remember = remember;
        // Differs from the key typed below, which makes that key the wrong one. The remember flag
        // set above reaches the first screen through the services, because the screen is given
        // none.
        fake.storedKey = QStringLiteral("the pod's key");
        // The key in force is the stored one, else the holder's, as the app reads it.
        shellServices().getSecureKeyPlain = [this](const SecureKeyHolder &keys, const QString &id) {
            // The store goes first and the holder is asked only when the store has nothing. A
            // refused key left in either place would therefore be taken as the key in force.
            const QString stored = store->value(id).value_or(QString());
            return FakeServices::ready(stored.isEmpty() ? keys->secureKeyStr : stored);
        };
        QWidget window;
        window.resize(414, 873);
        auto *host = new QStackedWidget(&window);
        host->resize(window.size());
        Navigator navigator(host);
        // As the side menu's Privacy entry opens it: validity and flag not known.
        navigator.push(new SettingScreen(auth, webId, std::nullopt, holder, std::nullopt));
        window.show();
        settle();
        auto *first = qobject_cast<SettingScreen *>(navigator.topPage());
        EncryptionKeyInput *input = first ? keyInput(*first) : nullptr;
        QVERIFY(input);
        QCOMPARE(input->rememberBox()->isChecked(), remember);
        QTest::keyClicks(input->keyField(), "a wrong key");
        input->submit();
        // A submit does not return to the first screen: the navigator gets a MainScreen, and the
        // key input to look at is on the SettingScreen inside it. From here on only the newly
        // found pointers are used.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainScreen *>(navigator.topPage()), 30000);
        auto *main = qobject_cast<MainScreen *>(navigator.topPage());
        auto *again = qobject_cast<SettingScreen *>(main->pageScreen());
        QVERIFY(again);
        EncryptionKeyInput *next = keyInput(*again);
        QVERIFY(next);
        settle();
        QCOMPARE(next->statusLine()->text(),
                 QStringLiteral("That security key did not open your pod. Please check it and "
                                "try again."));
        QCOMPARE(next->statusLine()->palette().color(QPalette::WindowText), colour(argb::alertRed));
        QCOMPARE(next->rememberBox()->isChecked(), remember);
        // The choice is stored as the text "true" or "false" even though the key was refused. That
        // is how the box can be shown as it was left.
        QCOMPARE(store->value(models::encKeyCheckboxEntry(webId)),
                 std::optional<QString>(remember ? "true" : "false"));
        // The refused key is kept nowhere, whatever the box says.
        QVERIFY(!store->value(webId));
        QCOMPARE(holder->secureKeyStr, QString());
    }

    void theVersionShowsBelowTheDesktopWidthOnly_data() {
        // 1029 and 1030 are the two sides of the limit: the label shows up to 1029 and is hidden
        // from 1030 on.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::newRow("414") << 414 << true;
        QTest::newRow("1029") << 1029 << true;
        QTest::newRow("1030") << 1030 << false;
    }
    void theVersionShowsBelowTheDesktopWidthOnly() {
        QFETCH(int, width);
        QFETCH(bool, shown);
        for (int tab : {2, 3}) {
            models::AppState::instance().setSettingTabIndex(tab);
            auto screen = open(true, {}, width);
            // The label exists at every width and is only hidden on wide windows, so it is first
            // verified to be there and then asked whether it is visible. A missing label would
            // otherwise crash the test.
            auto *version = screen->currentPage()->findChild<QLabel *>("versionText");
            QVERIFY(version);
            QCOMPARE(version->isVisible(), shown);
        }
    }

    void theSecureTabsExplanationPlaysLogsAndEndsWithItsTab() {
        // Declared before the screen so that it is destroyed after it: the page's player goes
        // while the fake audio is still there.
        FakeAudio audio;
        models::AppState::instance().setSettingTabIndex(2);
        auto screen = open(true);
        fake.logEntries.clear();
        auto *button = screen->currentPage()->findChild<AudioIconWithTooltip *>();
        QVERIFY(button);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(anyAudioPlaying(), 30000);
        QCOMPARE(audio.played, QStringList{"audio/security_key_intro.mp3"});
        QCOMPARE(fake.logEntries, QStringList{"Encrypt|Encryption-key-input|audio-listen"});
        QVERIFY(button->playing());
        // Another tab: the page and its player go, and another explanation may start.
        screen->selectTab(3);
        // From here on the button must not be touched, as it went with its page. What is left to
        // check is the global playing state and the fake's own count of released players.
        QVERIFY(!anyAudioPlaying());
        QCOMPARE(audio.releases, 1);
        QVERIFY(audio.players().isEmpty());
    }

    // Only a key that opened every file of a key change is kept, and then as
    // the patient chose; the key kept before goes whatever the answer.
    void submitKeepsOnlyAKeyThatOpensThePod_data() {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<int>("fit"); // of the typed key
        const int opens = int(models::KeyFit::Opens);
        const int none = int(models::KeyFit::NotTheKey);
        const int partly = int(models::KeyFit::PartlyOpens);
        QTest::newRow("remembered, right key") << true << opens;
        QTest::newRow("not remembered, right key") << false << opens;
        QTest::newRow("remembered, wrong key") << true << none;
        QTest::newRow("not remembered, wrong key") << false << none;
        QTest::newRow("remembered, opens only some files") << true << partly;
    }
    void submitKeepsOnlyAKeyThatOpensThePod() {
        QFETCH(bool, remember);
        QFETCH(int, fit);
        const bool opens = models::KeyFit(fit) == models::KeyFit::Opens;
        const bool partly = models::KeyFit(fit) == models::KeyFit::PartlyOpens;
        // Both places that can hold a key are filled beforehand, the store here and the holder
        // below. The empty results expected for a refused key thus prove a removal, not just that
        // nothing was written.
        store->set(webId, QStringLiteral("an old key"));
        // Only the wrong-key rows give the pod another key. For the partly opening key the texts
        // match, and the fit set next makes the difference.
        fake.storedKey =
            models::KeyFit(fit) == models::KeyFit::NotTheKey ? "the pod's key" : "typed key";
        fake.storedKeyFit = models::KeyFit(fit);
        shellServices() = fake.services();
        holder->secureKeyStr = QStringLiteral("typed earlier");
        KeySubmission submission(auth, webId, holder, shellServices());
        // Both spies are connected before the submit, so an answer cannot be missed however early
        // it comes.
        QSignalSpy checked(&submission, &KeySubmission::checked);
        QSignalSpy refused(&submission, &KeySubmission::refused);
        submission.submit(QStringLiteral("typed key"), remember);
        // Exactly one of the two signals has to arrive. Waiting for the sum lets the same line
        // serve the rows that end in checked and the one that ends in refused.
        QTRY_COMPARE_WITH_TIMEOUT(checked.size() + refused.size(), 1, 30000);
        QCOMPARE(fake.verifications, 1);
        if (partly) {
            QCOMPARE(refused.at(0).at(0).toString(), QString::fromLatin1(fileKeysClosedNotice));
            QVERIFY(fake.logEntries.isEmpty());
        } else {
            // A wrong key also ends in checked, with false as its first argument; refused is for
            // the key that opens only some files. The typed key travels along in both cases, and
            // the save is logged whether it opened the pod or not.
            QCOMPARE(checked.at(0).at(0).toBool(), opens);
            QCOMPARE(checked.at(0).at(1).toString(), QStringLiteral("typed key"));
            QCOMPARE(fake.logEntries, QStringList{"Encrypt|Encryption-key-save|edit-data"});
        }
        // A right key ends up in exactly one place: in the store when remembered, with the holder
        // empty, or in the holder when not, with the store empty. Any other key leaves both empty,
        // so "an old key" and "typed earlier" are gone as well.
        QCOMPARE(store->value(webId),
                 opens && remember ? std::optional<QString>("typed key") : std::nullopt);
        QCOMPARE(holder->secureKeyStr,
                 opens && !remember ? QStringLiteral("typed key") : QString());
        // The patient's choice is written in every row, including those where the key itself is
        // not kept.
        QCOMPARE(store->value(models::encKeyCheckboxEntry(webId)),
                 std::optional<QString>(remember ? "true" : "false"));
        QVERIFY(!submission.running());
        // The holder is shared by the whole class, and the row with a right key that is not
        // remembered leaves "typed key" in it.
        holder->secureKeyStr.clear();
    }

    // A submit that cannot end with an answer says why over the key input,
    // which stays as it was: the key can be submitted again.
    void submitThatCannotFinishSaysWhyAndStays_data() {
        QTest::addColumn<int>("fault"); // -1: the key check's read fails
        QTest::addColumn<QString>("told");
        QTest::newRow("the key store cannot write")
            << int(models::MemoryKeyStore::Operation::Write)
            << "The key store of this device failed (broken), so your security key was not kept. "
               "Please try again.";
        QTest::newRow("the key store cannot remove")
            << int(models::MemoryKeyStore::Operation::Remove)
            << "The key store of this device failed (broken), so your security key was not kept. "
               "Please try again.";
        QTest::newRow("the key check's read times out")
            << -1
            << "Your security key could not be checked against your POD. The pod could not be "
               "reached: localhost did not answer within 30 s. Please try again.";
    }
    void submitThatCannotFinishSaysWhyAndStays() {
        QFETCH(int, fault);
        QFETCH(QString, told);
        const auto failure = models::KeyStoreError(models::KeyStoreError::Kind::Failed, "broken");
        // A fault of 0 or more names the store operation that fails; -1 leaves the store working
        // and makes the check against the pod fail through verifyFails instead.
        if (fault >= 0)
            store->setFault(models::MemoryKeyStore::Operation(fault), failure);
        store->set(webId, QStringLiteral("kept before"));
        fake.storedKey = QStringLiteral("typed key");
        fake.verifyFails = fault < 0;
        shellServices() = fake.services();
        QWidget window;
        window.resize(414, 873);
        auto *host = new QStackedWidget(&window);
        host->resize(window.size());
        Navigator navigator(host);
        // Remember is given as true, so the box starts ticked and the submit has to write the key
        // to the store. That is what the final check of the stored key relies on.
        navigator.push(new SettingScreen(auth, webId, std::nullopt, holder, true));
        window.show();
        settle();
        auto *screen = qobject_cast<SettingScreen *>(navigator.topPage());
        EncryptionKeyInput *input = screen ? keyInput(*screen) : nullptr;
        QVERIFY(input);
        fake.logEntries.clear(); // the page's own entry
        QTest::keyClicks(input->keyField(), "typed key");
        input->submit();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AlertDialog *>(navigator.top()), 30000);
        auto *alert = qobject_cast<AlertDialog *>(navigator.top());
        QCOMPARE(alert->title(), QStringLiteral("ERROR!"));
        QCOMPARE(alert->message(), told);
        QCOMPARE(navigator.topPage(), screen);
        QVERIFY(fake.logEntries.isEmpty());
        // One check was made in every row, also where it was the key store that failed.
        QCOMPARE(fake.verifications, 1);
        // A check that could not be made changes nothing on the device.
        if (fault < 0)
            QCOMPARE(store->value(webId), std::optional<QString>("kept before"));

        // The way back: the dialog closes, and the same page takes the key again.
        alert->okButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<AlertDialog *>(navigator.top()), 30000);
        // Takes the fault away for the second try. For the row with -1, qMax gives 0; no fault was
        // set there, so clearing it changes nothing.
        store->setFault(models::MemoryKeyStore::Operation(qMax(fault, 0)), std::nullopt);
        fake.verifyFails = false;
        // Nothing is typed again: the field of the same page still holds the key from the first
        // try.
        input->submit();
        QTRY_VERIFY_WITH_TIMEOUT(navigator.topPage() != screen, 30000);
        auto *main = qobject_cast<MainScreen *>(navigator.topPage());
        QVERIFY(main);
        // An accepted key leads to the home page. After a refused one the MainScreen holds a
        // SettingScreen instead, as aWrongKeyIsToldWithTheBoxAsLeft shows.
        QCOMPARE(main->controller()->args().page, QStringLiteral("home"));
        QCOMPARE(store->value(webId), std::optional<QString>("typed key"));
    }

    // The key change's check of the current key that cannot be made says why;
    // the page stays and can check again.
    void keyChangeCheckThatCannotBeMadeSaysWhy() {
        fake.verifyFails = true;
        shellServices() = fake.services();
        models::AppState::instance().setSettingTabIndex(3);
        QWidget window;
        window.resize(414, 873);
        auto *host = new QStackedWidget(&window);
        host->resize(window.size());
        Navigator navigator(host);
        navigator.push(new SettingScreen(auth, webId, true, holder, true));
        window.show();
        settle();
        auto *screen = qobject_cast<SettingScreen *>(navigator.topPage());
        auto *settings = screen ? qobject_cast<Settings *>(screen->currentPage()) : nullptr;
        QVERIFY(settings);
        // All three fields get the same text, so the new key and its repeat agree and the alert
        // can be put down to the failed check.
        for (const char *field : {"currentKeyField", "newKeyField", "repeatKeyField"})
            settings->findChild<QLineEdit *>(field)->setText(QStringLiteral("a key"));
        auto *change = settings->findChild<QPushButton *>("changeKeyButton");
        // The second round proves that the page is usable after the dialog: the number of
        // verifications must rise to 1 and then to 2, so the second alert comes from a new check.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTest::mouseClick(change, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AlertDialog *>(navigator.top()), 30000);
            auto *alert = qobject_cast<AlertDialog *>(navigator.top());
            QCOMPARE(alert->title(), QStringLiteral("ERROR!"));
            QCOMPARE(alert->message(),
                     QStringLiteral("Your security key could not be checked against your POD. "
                                    "Something went wrong while reading your pod. Please try "
                                    "again."));
            QCOMPARE(fake.verifications, attempt);
            alert->okButton()->click();
            // Waits until the dialog is off the navigator. Otherwise the next round would find the
            // old dialog at once and not wait for its own.
            QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<AlertDialog *>(navigator.top()), 30000);
            QCOMPARE(navigator.topPage(), screen);
        }
    }

    void logoutAlwaysLeavesTheAppUnlessTheKeyStoreFails_data() {
        // An empty notice means that the patient is told nothing, as when the logout page opens.
        // In the last row the column is not looked at, because the app is not left.
        QTest::addColumn<QString>("logoutUrl");
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QString>("notice"); // the start of what the patient is told
        QTest::newRow("the logout page opens")
            << "http://localhost:9/.oidc/session/end" << true << false << true << "";
        QTest::newRow("the browser cannot be opened")
            << "http://localhost:9/.oidc/session/end" << false << false << true
            << "You are logged out of the app, but the server's logout page could not be opened";
        QTest::newRow("no logout page") << "null" << true << false << true
                                        << "You are logged out of the app. Your server has no";
        QTest::newRow("the key cannot be removed")
            << "http://localhost:9/.oidc/session/end" << true << true << false << "";
    }
    void logoutAlwaysLeavesTheAppUnlessTheKeyStoreFails() {
        QFETCH(QString, logoutUrl);
        QFETCH(bool, browserOpens);
        QFETCH(bool, storeFails);
        QFETCH(bool, leaves);
        QFETCH(QString, notice);
        // A copy, so that the changed logout URL does not reach the auth object which the other
        // tests and rows share.
        auto login = std::make_shared<solid_oidc::AuthData>(*auth);
        login->logoutUrl = logoutUrl;
        auto browser = std::make_shared<Browser>(browserOpens);
        shellServices().launcher = browser;
        // Declared before the submission, so it outlives it. The services keep a pointer to this
        // local clock until the next init() replaces them.
        ManualClock clock;
        shellServices().clock = borrowedClock(&clock);
        store->set(webId, QStringLiteral("stored"));
        store->set(models::encKeyCheckboxEntry(webId), QStringLiteral("true"));
        if (storeFails)
            store->setFault(models::MemoryKeyStore::Operation::Remove,
                            models::KeyStoreError(models::KeyStoreError::Kind::Failed, "broken"));
        models::AppState::instance().setSettingTabIndex(4);
        // This and the tab index 4 are there to be reset: leaving the app has to bring the index
        // to 0 and empty the list, while a failed logout keeps the index at 4.
        models::AppState::instance().setMedicalDataInfo({QVariant(1)});

        KeySubmission submission(login, webId, holder, shellServices());
        QSignalSpy out(&submission, &KeySubmission::loggedOut);
        QSignalSpy failed(&submission, &KeySubmission::logoutFailed);
        submission.logout();
        settle();
        // Moves the test's clock on by hand, so a wait measured on it ends without the test
        // spending the time. It comes after settle() so that the logout has got as far as it can
        // first.
        clock.advance(std::chrono::seconds(4));
        QTRY_COMPARE_WITH_TIMEOUT(out.size() + failed.size(), 1, 30000);
        QCOMPARE(out.size(), leaves ? 1 : 0);
        if (leaves) {
            const QString told = out.at(0).at(0).toString();
            // Both must be empty or neither: a logout that went through must not bring up a
            // message, and a problem must not be passed over in silence.
            QCOMPARE(told.isEmpty(), notice.isEmpty());
            QVERIFY2(told.startsWith(notice) || notice.isEmpty(), qPrintable(told));
            QVERIFY(!store->value(webId));
            QCOMPARE(models::AppState::instance().settingTabIndex(), 0);
            QVERIFY(models::AppState::instance().medicalDataInfo().isEmpty());
        } else {
            QCOMPARE(store->value(webId), std::optional<QString>("stored"));
            QCOMPARE(models::AppState::instance().settingTabIndex(), 4);
            // The stored key is dealt with before the browser: when it cannot be removed, the
            // server's logout page is not opened either, and the patient stays logged in with
            // everything as it was.
            QVERIFY(browser->opened.isEmpty());
        }
        // The remember flag is never removed.
        QCOMPARE(store->value(models::encKeyCheckboxEntry(webId)), std::optional<QString>("true"));
        store->setFault(models::MemoryKeyStore::Operation::Remove, std::nullopt);
    }

    // Opens without a key check result, so the one-tab form with the key input is shown, and
    // submits with nothing typed.
    void anEmptyKeyIsNotSubmitted() {
        auto screen = open({});
        EncryptionKeyInput *input = keyInput(*screen);
        store->set(webId, QStringLiteral("kept"));
        fake.logEntries.clear();
        input->submit();
        settle();
        QCOMPARE(store->value(webId), std::optional<QString>(QStringLiteral("kept")));
        // Every submission that gets its answer from the pod writes this flag, whatever that
        // answer is. Its absence, together with no verification and no log entry, shows that none
        // was started.
        QVERIFY(!store->value(models::encKeyCheckboxEntry(webId)));
        QCOMPARE(fake.verifications, 0);
        QVERIFY(fake.logEntries.isEmpty());
    }
};

// Runs the slots with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a .cpp, so its moc output is included below, after the class; without that the program would
// not link.
QTEST_MAIN(TestSettingScreen)
#include "test_setting_screen.moc"
