// Pictures of the lifestyle tabs at a phone's and a desktop's width, for
// people to look at, each checked not to be blank.
#include "kit_fixture.h"
#include "readable_texts.h"
#include "screenshots.h"
#include "shell_fixture.h"

#include "screens/diary/diary_entry.h"
#include "screens/lifestyle/lifestyle_tabs.h"
#include "screens/main/main_screen.h"
#include "utils/navigator.h"
#include "utils/theme.h"

#include <models/common/pod_error.h>
#include <models/providers/app_state.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

using namespace plovar;
using namespace plovar::test;
using models::AppState;

namespace {

// PLOVAR_SCREENSHOT_DIR has to be defined by the build as a string literal, because QStringLiteral
// accepts nothing else.
const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);

} // namespace

// The tests share one FakeServices and the AppState singleton, both prepared once in initTestCase.
// Each data row then builds its own window and main screen on top of that state, so whatever a row
// changes there is seen by the rows after it.
class TestLifestyleScreenshots : public QObject {
    Q_OBJECT
    FakeServices fake;

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        shellServices() = fake.services();
        // Taken by reference, so the inserts below land in the shared state without a setter call.
        auto &profile = AppState::instance().profData();
        profile.insert("maritalStatus", "married");
        profile.insert("education", "na");
        profile.insert("language", "English");
        profile.insert("occupation", "Ranger");
        AppState &state = AppState::instance();
        // Here auto makes a copy, so the change counts only once it is handed back through the
        // setter. Inserting into the copy keeps the entries that were already there.
        auto seafood = state.seafoodTypes();
        seafood.insert("Turtle", true);
        state.setSeafoodTypes(seafood);
        auto bush = state.bushMedTypes();
        bush.insert("Green Ants", true);
        bush.insert("Other", true);
        state.setBushMedTypes(bush);
        state.setSelectedFrequency(
            {{"Turtle_meat", "1 time per week"}, {"Green Ants_tea", "2-3 times per week"}});
        state.setBushMedOption({{"green ants", {{"tea", "Treatment"}}}});
        state.setBushMedOther(QStringLiteral("Gumby gumby leaves"));
        // With this mark the diary tab shows its form. diaryThatCannotBeRead clears it to make the
        // screen read the record.
        state.setDiaryReadFor(testWebId);
    }
    void cleanupTestCase() { shellServices() = defaultShellServices(); }

    void eachTab_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tab");
        // Gives six rows, from "414 tab 0" to "1200 tab 2".
        for (int width : {414, 1200}) {
            for (int tab = 0; tab < 3; ++tab)
                QTest::addRow("%d tab %d", width, tab) << width << tab;
        }
    }
    void eachTab() {
        QFETCH(int, width);
        QFETCH(int, tab);
        // Set before the screen is built, which takes its starting tab from here; the comparison
        // below confirms it, so a picture cannot be saved under another tab's name.
        AppState::instance().setLifestyleTabIndex(tab);
        KitWindow window(width);
        auto *main = new MainScreen(signedIn("lifestyle", makeAuth(fake.now.addSecs(3600))));
        window.navigator->push(main);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        auto *tabs = qobject_cast<LifestyleTabs *>(main->pageScreen());
        QVERIFY(tabs);
        QCOMPARE(tabs->tabBar()->currentIndex(), tab);
        settle();
        const QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        // Indexed by tab, so the order must follow the tab bar: tab 1 at width 414 is saved as
        // lifestyle_diary_414.png.
        const char *names[] = {"personal", "diary", "social"};
        saveScreenshot(image, outputDir,
                       QStringLiteral("lifestyle_%1_%2.png").arg(names[tab]).arg(width));
        // Checked after saving, so a failure here still leaves the picture to look at.
        PLOVAR_VERIFY_READABLE(&window.widget);
        if (auto *form = tabs->findChild<DiaryEntry *>()) {
            // The form further down: the ticked turtle's questions and the bush medicines.
            auto *scroll = tabs->findChild<QScrollArea *>("lifestylePageScroll");
            for (const char *place : {"tick_SeaFood_Turtle", "tick_BushMed_Green Ants"}) {
                QWidget *target = form->findChild<QWidget *>(QLatin1String(place));
                QVERIFY(target);
                // The position is measured within the form, so it stays the same however far the
                // page is already scrolled. A target at y 640 scrolls to 620, leaving 20 pixels
                // above it; the scroll bar clamps values outside its range.
                scroll->verticalScrollBar()->setValue(target->mapTo(form, QPoint()).y() - 20);
                settle();
                const QImage shot = window.widget.grab().toImage();
                verifyNotBlank(shot);
                saveScreenshot(shot, outputDir,
                               QStringLiteral("lifestyle_diary_%1_%2.png")
                                   .arg(QString::fromLatin1(place).section(u'_', 1, 1).toLower())
                                   .arg(width));
                PLOVAR_VERIFY_READABLE(&window.widget);
            }
        }
    }

    // The diary when its stored record cannot be read: no form, a way to read again.
    void diaryThatCannotBeRead_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void diaryThatCannotBeRead() {
        QFETCH(int, width);
        // Must come before the screen is created, or the diary would count as read and the failing
        // key read below would not be reached.
        AppState::instance().setDiaryReadFor({});
        shellServices().getSecureKeyPlain = [](const SecureKeyHolder &, const QString &) {
            return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(
                models::PodError(QStringLiteral("Failed to load profile data! Try again in a "
                                                "while."))));
        };
        AppState::instance().setLifestyleTabIndex(1);
        KitWindow window(width);
        auto *main = new MainScreen(signedIn("lifestyle", makeAuth(fake.now.addSecs(3600))));
        window.navigator->push(main);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // The error card appears asynchronously, so this polls and goes on as soon as it exists,
        // for at most 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(main->findChild<QWidget *>("readErrorCard"), 30000);
        settle();
        const QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        saveScreenshot(image, outputDir,
                       QStringLiteral("lifestyle_diary_unread_%1.png").arg(width));
        // Replaces the failing key read and, with the next line, restores the state set up in
        // initTestCase.
        shellServices() = fake.services();
        AppState::instance().setDiaryReadFor(testWebId);
    }
};

QTEST_MAIN(TestLifestyleScreenshots)
#include "test_lifestyle_screenshots.moc"
