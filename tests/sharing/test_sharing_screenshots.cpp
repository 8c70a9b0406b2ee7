// Pictures of the Sharing tab, the Log tab and the shared-resource page at a
// phone's and a desktop's width, for people to look at, each checked not to
// be blank.
#include "kit_fixture.h"
#include "readable_texts.h"
#include "screenshots.h"

#include "screens/settings/get_resource_url.h"
#include "screens/settings/permission_log.h"
#include "screens/settings/scrolling_table.h"
#include "screens/settings/setting_screen.h"
#include "screens/settings/view_resources.h"
#include "utils/theme.h"
#include "widgets/err_card.h"

#include <models/providers/app_state.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace plovar;
using namespace plovar::test;

namespace {

// The macro must be defined by the build as a plain string literal, since QStringLiteral works on
// literals alone.
const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);
// Ends in a slash, so the paths joined to it below start without one.
const QString srv = QStringLiteral("http://localhost:3000/");

// Builds a Turtle document: one prefix line, then one statement per record, with subjects e1 to
// e5. Each record is a single string of fields divided by semicolons: time, resource, a web ID,
// the access mode, two more web IDs and a note.
QString permissionLogText() {
    QString text = QStringLiteral("@prefix l: <https://app.example/logid#> .\n");
    // The records are chosen to strain the table: quotes and markup in a note, a file name of 300
    // letters with no place to break, a name opening with the right-to-left override U+202E, under
    // which "cinilc" is drawn as "clinic", and a note with semicolons of its own. The note comes
    // last, so those extra semicolons fall after the other fields.
    const QStringList records{
        "20240305T101500;" + srv + "ava/solid-health/medical/diary.ttl;" + srv +
            "ava/profile/card#me;Read;" + srv + "nurse/profile/card#me;" + srv +
            "nurse/profile/card#me;Routine check",
        "20240305T143000;" + srv + "ava/solid-health/medical/blood-glucose.ttl;" + srv +
            "ava/profile/card#me;Append;" + srv + "gp/profile/card#me;" + srv +
            "ava/profile/card#me;New reading, \"fasting\"",
        "20240306T090000;" + srv + "ava/solid-health/sharing/notes.txt;" + srv +
            "ava/profile/card#me;Write;" + srv + "gp/profile/card#me;" + srv +
            "nurse/profile/card#me;<b>not bold</b>",
        "20240306T120000;" + srv + "ava/solid-health/shared/" + QString(300, u'r') + ".pdf;" + srv +
            "ava/profile/card#me;Read;" + srv + QString::fromUtf16(u"\u202Ecinilc") +
            "/profile/card#me;" + srv +
            "gp/profile/card#me;A long note; it holds \";\" twice, and goes on and on past "
            "the width of its column",
        "20240930T143000;" + srv +
            "ava/solid-health/medical/"
            "2024-09-30_blood-glucose-readings_after-the-clinic-visit.ttl;" +
            srv + "ava/profile/card#me;Append;" + srv + "gp/profile/card#me;" + srv +
            "pharmacy/profile/card#me;Shared for the diabetes review: the clinic may read the "
            "readings until the end of the month",
    };
    int id = 0;
    // Taken by value because the quotes are escaped in the copy.
    for (QString record : records) {
        // A bare quote would end the Turtle string early, so "fasting" goes in with a backslash
        // before each of its quotes.
        record.replace(u'"', QStringLiteral("\\\""));
        // The number fills %1 first and the record goes in last, so a percent sign in a record
        // could not be taken for a place marker.
        text += QStringLiteral("<#e%1> l:log \"%2\" .\n").arg(++id).arg(record);
    }
    return text;
}

// Entries whose names take room of their own, as a clinic's pods are named.
QString longNamesLogText() {
    // Carries its own closing semicolon, so the access mode follows it directly.
    const QString ava = srv + "ava-thompson/profile/card#me;";
    QString text = QStringLiteral("@prefix l: <https://app.example/logid#> .\n");
    const QStringList records{
        "20240305T101500;" + srv + "ava-thompson/solid-health/medical/diary.ttl;" + ava + "Read;" +
            srv + "riverside-community-nurse/profile/card#me;" + srv +
            "riverside-community-nurse/profile/card#me;Routine check",
        "20240930T143000;" + srv +
            "ava-thompson/solid-health/medical/2024-09-30_blood-glucose-readings.ttl;" + ava +
            "Append;" + srv + "dr-sarah-mitchell/profile/card#me;" + srv +
            "greenfield-pharmacy/profile/card#me;Shared the yearly review with the pharmacy for "
            "the diabetes clinic"};
    int id = 0;
    // These records go in unescaped, which holds only while none of them contains a quote or a
    // backslash.
    for (const QString &record : records)
        text += QStringLiteral("<#e%1> l:log \"%2\" .\n").arg(++id).arg(record);
    return text;
}

// JSON keyed by resource address; each value is an object keyed by the web ID of a recipient, here
// with an empty object behind it. Three resources, one recipient each.
QString sharingByMe() {
    return "{\"" + srv + "ava/solid-health/medical/diary.ttl\": {\"" + srv +
           "nurse/profile/card#me\": {}}, \"" + srv +
           "ava/solid-health/medical/blood-glucose.ttl\": {\"" + srv +
           "gp/profile/card#me\": {}}, \"" + srv +
           "ava/solid-health/medical/"
           "2024-09-30_blood-glucose-readings_after-the-clinic-visit.ttl\": {\"" +
           srv + "pharmacy/profile/card#me\": {}}}";
}

// The same shape as sharingByMe, with one file from another pod and ava as its recipient.
QString sharingWithMe() {
    return "{\"" + srv + "gp/shared/care-plan.pdf\": {\"" + srv + "ava/profile/card#me\": {}}}";
}

} // namespace

// Each test builds a page, gives it fixed text through loadedScreen or lets a real read fail, and
// passes it to shoot, which shows, checks and saves it. The tests run once for each width in
// screens_data.
class TestSharingScreenshots : public QObject {
    Q_OBJECT
    RecordingServices services;

    // Pages that are mostly white by design are not checked for blankness.
    void shoot(QWidget *screen, int width, const QString &name, bool full = true,
               const std::function<void()> &beforeGrab = {}) {
        // The screen becomes a child of this window's page and goes when the page does, so callers
        // make a new screen for every picture and don't touch the old one after shoot returns.
        KitWindow window(width);
        screen->setParent(window.page);
        auto *layout = new QVBoxLayout(window.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.widget.show();
        // A failed check here returns from shoot alone; the calling test carries on with the
        // failure recorded.
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QTest::qWait(100);
        // Runs once the window is shown and laid out, so scroll ranges and label sizes are real,
        // and before the grab, so that what it changes is in the picture.
        if (beforeGrab)
            beforeGrab();
        const QImage image = window.widget.grab().toImage();
        if (full)
            verifyNotBlank(image);
        QVERIFY(!image.isNull());
        // The width ends the file name, as in sharing_tab_414.png, so the rows don't overwrite
        // each other. Saving comes before the readability check, so a page that fails that check
        // still leaves its picture.
        saveScreenshot(image, outputDir, QStringLiteral("%1_%2.png").arg(name).arg(width));
        PLOVAR_VERIFY_READABLE(&window.widget);
    }

private slots:
    void initTestCase() { applyAppTheme(*qApp); }

    // The two tabs where the patient meets them, in the settings screen.
    void insideTheSettingsScreen_data() { screens_data(); }
    void insideTheSettingsScreen() {
        QFETCH(int, width);
        for (int tab : {4, 5}) {
            // Set before the screen is built, so that it opens on this tab; the cast below then
            // tells which page came up.
            models::AppState::instance().setSettingTabIndex(tab);
            auto *screen = new SettingScreen(kitAuth(), kitWebId, true, {}, true);
            QWidget *page = screen->currentPage();
            QVERIFY(page);
            if (auto *sharing = qobject_cast<ViewResources *>(page)) {
                // The read of the made-up login fails first (its error card);
                // then the logs are laid out.
                QTRY_VERIFY_WITH_TIMEOUT(
                    sharing->isLoaded() || sharing->findChild<ReadErrorCard *>(), 30000);
                sharing->loadedScreen(sharingByMe(), sharingWithMe());
            } else if (auto *log = qobject_cast<PermissionLog *>(page)) {
                // Waits for the page's own read to end before the text is handed over, so that a
                // late result can't take its place.
                QTRY_VERIFY_WITH_TIMEOUT(log->isLoaded(), 30000);
                log->loadedScreen(permissionLogText());
            } else {
                QFAIL("no sharing page");
            }
            shoot(screen, width,
                  tab == 4 ? QStringLiteral("settings_sharing_tab")
                           : QStringLiteral("settings_log_tab"));
        }
        // The app state is shared by the whole process, so the tab goes back to the first for the
        // tests that follow.
        models::AppState::instance().setSettingTabIndex(0);
    }

    // Also supplies the rows for the other two tests, whose data functions call it.
    void screens_data() {
        QTest::addColumn<int>("width");
        for (int width : {414, 1200})
            QTest::addRow("%d", width) << width;
    }
    void screens() {
        QFETCH(int, width);
        auto *sharing = new ViewResources(nullptr, kitWebId);
        sharing->loadedScreen(sharingByMe(), sharingWithMe());
        shoot(sharing, width, QStringLiteral("sharing_tab"));

        auto *empty = new ViewResources(nullptr, kitWebId);
        empty->loadedScreen({}, {});
        shoot(empty, width, QStringLiteral("sharing_tab_empty"), false);

        auto *log = new PermissionLog(nullptr, kitWebId, {});
        log->loadedScreen(permissionLogText());
        // Only the first of the five records contains "diary".
        log->searchField()->setText(QStringLiteral("diary"));
        shoot(log, width, QStringLiteral("permission_log"));

        // The table's far side, as the patient scrolls to it.
        auto *scrolled = new PermissionLog(nullptr, kitWebId, {});
        scrolled->loadedScreen(permissionLogText());
        shoot(scrolled, width, QStringLiteral("permission_log_scrolled"), true, [scrolled] {
            // The maximum is known only after layout at the real width, hence the hook rather than
            // a call before shoot.
            QScrollBar *bar = scrolled->logTable()->table()->horizontalScrollBar();
            bar->setValue(bar->maximum());
            QTest::qWait(50);
        });

        // Beside the side menu, where a 1200 window leaves the page 950.
        auto *named = new PermissionLog(nullptr, kitWebId, {});
        named->loadedScreen(longNamesLogText());
        // The narrower width also names the file: permission_log_long_names_950.png at the desktop
        // row, while 414 stays as it is.
        shoot(named, width == 1200 ? 1200 - 250 : width,
              QStringLiteral("permission_log_long_names"));

        auto *cut = new PermissionLog(nullptr, kitWebId, {});
        cut->loadedScreen(permissionLogText(), true);
        shoot(cut, width, QStringLiteral("permission_log_newest_only"));

        auto *unreadable = new PermissionLog(nullptr, kitWebId, {});
        // The second address is never closed, so this is not valid Turtle; the check below makes
        // sure the page says so before its picture is taken.
        unreadable->loadedScreen(QStringLiteral("<a> <b"));
        QVERIFY(unreadable->findChild<QWidget *>("permissionLogUnreadable"));
        shoot(unreadable, width, QStringLiteral("permission_log_unreadable"), false);

        auto *emptyLog = new PermissionLog(nullptr, kitWebId, {});
        emptyLog->loadedScreen({});
        shoot(emptyLog, width, QStringLiteral("permission_log_empty"), false);

        auto *byAddress = new GetResourceUrl(nullptr, kitWebId, {});
        shoot(byAddress, width, QStringLiteral("resource_by_address"), false);
    }

    // A read that fails shows its card below VIEW: the card grows to its
    // wrapped title and reason, every line of them whole.
    void theReadErrorCardShowsEveryLine_data() { screens_data(); }
    void theReadErrorCardShowsEveryLine() {
        QFETCH(int, width);
        // Takes the kit's login, unlike the pages in screens, because a read is really attempted
        // here.
        auto *byAddress = new GetResourceUrl(kitAuth(), kitWebId, {});
        // Nothing listens there: the read fails at once.
        byAddress->findChild<QLineEdit *>("resourceAddress")
            ->setText(QStringLiteral("http://127.0.0.1:1/shared/notes.txt"));
        // Filled inside the hook and checked after shoot, since a failing check in the hook would
        // return from the hook alone. The title is copied out because the card goes with the
        // window.
        QString title;
        QStringList faults;
        shoot(byAddress, width, QStringLiteral("resource_by_address_failed"), false, [&] {
            byAddress->viewButton()->click();
            // The cast gives null both for no card and for a card of another type, so this keeps
            // waiting until the read error itself is up.
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ReadErrorCard *>(byAddress->failureCard()),
                                     30000);
            QTest::qWait(100);
            QWidget *card = byAddress->failureCard();
            for (const char *name : {"errCardTitle", "errCardMessage"}) {
                auto *label = card->findChild<QLabel *>(name);
                if (!label || label->text().isEmpty()) {
                    faults << QStringLiteral("%1: no text").arg(name);
                    continue;
                }
                // The height the wrapped text needs at the label's present width: a label 20 px
                // high whose text wraps to 40 px is reported as cut.
                const int needed = label->heightForWidth(label->width());
                if (label->height() < needed)
                    faults << QStringLiteral("%1: %2 px high for %3 px of text at %4 px wide")
                                  .arg(name)
                                  .arg(label->height())
                                  .arg(needed)
                                  .arg(label->width());
                // The card's panel holds the label whole, and the card its panel.
                QWidget *panel = label->parentWidget();
                // A widget's geometry is in its parent's coordinates and rect in its own, so each
                // test compares a child with its direct parent; the panel must therefore sit
                // directly in the card.
                if (!panel->rect().contains(label->geometry()) ||
                    !card->rect().contains(panel->geometry()))
                    faults << QStringLiteral("%1: outside its card").arg(name);
            }
            title = card->findChild<QLabel *>("errCardTitle")->text();
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The title stays empty if the hook ended before reading it, so this fails in that case
        // too.
        QCOMPARE(title, QStringLiteral("Something went wrong! Please try again in a while."));
    }
};

// Supplies main with a QApplication. The moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(TestSharingScreenshots)
#include "test_sharing_screenshots.moc"
