// The lifestyle page without a pod: its remembered tab, the personal details
// table, the social card and the diary form's ticks, questions and answers,
// which live in the app state.
#include "diary_fixture.h"
#include "kit_fixture.h"
#include "manual_clock.h"
#include "shell_fixture.h"
#include "wheel.h"

#include "screens/diary/diary_entry.h"
#include "screens/diary/picture_dialog.h"
#include "screens/lifestyle/lifestyle_tabs.h"
#include "screens/lifestyle/personal_details.h"
#include "screens/lifestyle/social.h"
#include "screens/main/logout.h"
#include "shell/secure_storage.h"
#include "utils/navigator.h"
#include "utils/theme.h"
#include "widgets/alert_dialog.h"
#include "widgets/data_table.h"
#include "widgets/window_box.h"

#include <models/common/key_store.h>
#include <models/providers/app_state.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

using namespace plovar;
using namespace plovar::test;
using models::AppState;

namespace {

// The app's window with a route stack; the pages open on top of its first page.
struct Window : KitWindow {
    using KitWindow::KitWindow;
    // The page is pushed before the window is shown and settled, so tests meet it in a shown
    // window. Its own pointer comes back, which lets a test open a page and use it in one
    // expression.
    template<typename Page>
    Page *open(Page *page) {
        navigator->push(page);
        widget.show();
        settle();
        return page;
    }
};

// The app state is one object for the whole process, so answers given in one test would show up in
// the next. The mark for the stored record is set last, so it holds whatever the forgetting
// clears.
void resetDiary() {
    forgetDiaryAnswers();
    // As though the stored record was read: the form opens at once.
    AppState::instance().setDiaryReadFor(testWebId);
}

// Finds widgets at any depth by object name. Ticks are named by section and item, and frequencies
// by section, item, part word and place of the choice, as in "frequency_SeaFood_Turtle_eggs_1".
// Purposes go by the lower-case item and part word without a section, as in "purpose_green
// ants_tea".
template<typename T>
T *child(QWidget *parent, const QString &name) {
    T *found = parent->findChild<T *>(name);
    // The result is still null after this; the warning names the widget before a caller runs into
    // the null pointer.
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Whether the widget is shown as far as its page goes (the page itself may be hidden).
bool shownIn(QWidget *widget, QWidget *page) {
    // isVisible() would be false for anything in a hidden window. isVisibleTo() asks just about
    // the way up to the page, and a widget that was not found counts as not shown.
    return widget && widget->isVisibleTo(page);
}

} // namespace

// The fake services, the shell's services and the app state are shared by the tests, so init()
// renews them before each one. Pages are opened in a window of their own and driven through real
// widgets, and the tests then read the app state, the log or the top of the navigator.
class TestLifestylePages : public QObject {
    Q_OBJECT
    FakeServices fake;
    // Made once for all the tests. It stays the same while init() replaces the fake it was made
    // from.
    AuthDataPtr auth;

    // Uses the web ID that resetDiary() marked as read, so the form is there at once and a test
    // can look for its widgets straight away. Each form gets a new key object.
    DiaryEntry *openDiary(Window &window) {
        return window.open(new DiaryEntry(auth, testWebId, std::make_shared<SecureKey>()));
    }

private slots:
    void initTestCase() {
        // The theme comes before the first widget, so the sizes and fonts the tests measure are
        // those of the app.
        applyAppTheme(*qApp);
        // The time given is an hour past the fake's own clock, not the real one, so the login does
        // not depend on when the tests run.
        auth = makeAuth(fake.now.addSecs(3600));
    }
    void init() {
        // The fake is replaced before its services are handed to the shell, so they belong to the
        // new one. This also empties the log and the counts that the tests compare.
        fake = FakeServices();
        shellServices() = fake.services();
        resetDiary();
    }
    // Gives the shell its own services back, so it no longer holds those of a fake that ends with
    // this object.
    void cleanupTestCase() { shellServices() = defaultShellServices(); }

    void theTabChosenLastOpensAgainUntilALogout() {
        // The chosen tab lives in the app state and would otherwise come from an earlier test.
        AppState::instance().setLifestyleTabIndex(0);
        Window window;
        auto *tabs = window.open(new LifestyleTabs(auth, testWebId, nullptr));
        QVERIFY(qobject_cast<PersonalDetails *>(tabs->currentPage()));
        // A single entry shows that the other two tabs have not logged a visit; a page logs when
        // it is shown first, not when the tabs are made.
        QCOMPARE(fake.logEntries, QStringList({"Lifestyle|Personal|goto-new-page"}));

        QTabBar *bar = tabs->tabBar();
        // A click at the middle of the tab goes the user's way, through the tab bar's own
        // handling, unlike setCurrentIndex().
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCOMPARE(AppState::instance().lifestyleTabIndex(), 2);
        QVERIFY(tabs->currentPage()->findChild<Social *>());
        QCOMPARE(fake.logEntries.last(), QStringLiteral("Lifestyle|Social|goto-new-page"));

        // Another visit opens the tab chosen last.
        {
            // The first window is still open here. The second finds the tab through the app state
            // alone, as nothing is passed to it.
            Window again;
            auto *reopened = again.open(new LifestyleTabs(auth, testWebId, nullptr));
            QCOMPARE(reopened->tabBar()->currentIndex(), 2);
            QVERIFY(reopened->currentPage()->findChild<Social *>());
        }

        // A logout leaves nothing of the account, its last tab neither.
        setSecureStorageForTests(std::make_unique<models::MemoryKeyStore>());
        // Logging out may wait on a delay, and a clock moved by hand lets the test pass that delay
        // without really waiting.
        auto clock = std::make_shared<ManualClock>();
        ShellServices services = fake.services();
        services.clock = clock;
        QObject context;
        QFuture<void> out = logOut(auth, testWebId, services, &context);
        // Waits until the logout has asked for its delay or is done. Moving the clock earlier
        // would pass before the delay exists, and the logout would then wait for a time that does
        // not come.
        QTRY_VERIFY_WITH_TIMEOUT(clock->pendingDelays() > 0 || out.isFinished(), 30000);
        clock->advance(std::chrono::seconds(5));
        QTRY_VERIFY_WITH_TIMEOUT(out.isFinished(), 30000);
        // Takes the memory store away again, so later tests do not find it in place.
        setSecureStorageForTests(nullptr);

        Window again;
        auto *reopened = again.open(new LifestyleTabs(auth, testWebId, nullptr));
        // Social was chosen before the logout, so index 0 shows that the choice was reset and not
        // just left alone.
        QCOMPARE(reopened->tabBar()->currentIndex(), 0);
        QVERIFY(qobject_cast<PersonalDetails *>(reopened->currentPage()));
        // Showing the Diary tab makes its form, which logs its visit.
        reopened->tabBar()->setCurrentIndex(1);
        // The form is found only after the tab is shown, since the tab's page is made then.
        QVERIFY(reopened->currentPage()->findChild<DiaryEntry *>());
        QCOMPARE(fake.logEntries.last(), QStringLiteral("Lifestyle|Diary|goto-new-page"));
    }

    // Each page stands in the vertical scroll view in a box 95% of the
    // window's height at least, which follows the window; the diary form,
    // which needs more, is as high as it needs and scrolls whole.
    void eachPageStandsInABoxOfTheWindowsHeight() {
        AppState::instance().setLifestyleTabIndex(0);
        Window window;
        auto *tabs = window.open(new LifestyleTabs(auth, testWebId, nullptr));
        auto *scroll = tabs->findChild<QScrollArea *>("lifestylePageScroll");
        QCOMPARE(scroll->widget(), tabs->pageBox());
        QVERIFY(tabs->pageBox()->isAncestorOf(tabs->currentPage()));
        // The window shrinks and then grows, so a box that could follow in one direction only
        // would fail. For 873 the least height is int(829.35), which is 829. The waits are there
        // because the resize reaches the box through events.
        for (int height : {873, 600, 1000}) {
            window.widget.resize(414, height);
            // As high as the view where that is higher.
            QTRY_COMPARE_WITH_TIMEOUT(tabs->pageBox()->minimumHeight(), int(0.95 * height), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(tabs->pageBox()->height(),
                                      qMax(int(0.95 * height), scroll->viewport()->height()),
                                      30000);
            // The page fills its box, so no empty strip is left below a short page.
            QCOMPARE(tabs->currentPage()->height(), tabs->pageBox()->height());
        }
        tabs->tabBar()->setCurrentIndex(1);
        auto *form = tabs->currentPage()->findChild<DiaryEntry *>();
        QVERIFY(form);
        settle();
        // The last window height was 1000, so a form above that is higher than the 95% rule asks
        // for, and the box must get its height from the form.
        QVERIFY(form->height() > 1000);
        QCOMPARE(tabs->pageBox()->height(), tabs->currentPage()->height());
        // The scroll range is exactly what the view cannot show, so the end of the form can be
        // reached by this one scroll bar.
        QCOMPARE(scroll->verticalScrollBar()->maximum(),
                 tabs->pageBox()->height() - scroll->viewport()->height());
        // The Diary tab chosen above would stay in the app state, so the first tab is put back for
        // the tests that follow.
        AppState::instance().setLifestyleTabIndex(0);
    }

    void theTabBarScrollsOnNarrowWindows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        // 649 and 650 stand on the two sides of the limit: from 650 on the tabs fit without scroll
        // buttons.
        QTest::newRow("414") << 414 << true;
        QTest::newRow("649") << 649 << true;
        QTest::newRow("650") << 650 << false;
        QTest::newRow("1200") << 1200 << false;
    }
    void theTabBarScrollsOnNarrowWindows() {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        Window window(width);
        auto *tabs = window.open(new LifestyleTabs(auth, testWebId, nullptr));
        QCOMPARE(tabs->tabBar()->usesScrollButtons(), scrolls);
        // The two settings are opposites: a bar that scrolls keeps its tabs at their own width,
        // and one that does not scroll stretches them.
        QCOMPARE(tabs->tabBar()->expanding(), !scrolls);
        // When stretched, the third tab must end beyond nine tenths of the window, which is past
        // 585 for a width of 650.
        if (!scrolls)
            QVERIFY(tabs->tabBar()->tabRect(2).right() > width * 0.9);
    }

    void personalRowsShowTheProfileValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        // Marital status and education share two rules: exactly "na" becomes "NA", and other
        // values get a capital first letter. "Na" is not "na", so it stays "Na".
        QTest::newRow("na") << "maritalStatus"
                            << "na" << 0 << "NA";
        QTest::newRow("only exactly na") << "maritalStatus"
                                         << "Na" << 0 << "Na";
        QTest::newRow("capitalised") << "maritalStatus"
                                     << "married" << 0 << "Married";
        QTest::newRow("empty") << "education"
                               << "" << 1 << "";
        QTest::newRow("education na") << "education"
                                      << "na" << 1 << "NA";
        QTest::newRow("education") << "education"
                                   << "year 12" << 1 << "Year 12";
        // Language and occupation are shown untouched, so even "na" keeps its lower case here.
        QTest::newRow("language as stored") << "language"
                                            << "na" << 2 << "na";
        QTest::newRow("occupation as stored") << "occupation"
                                              << "nurse" << 3 << "nurse";
        // The table must show the tags and brackets as characters and not format them, since the
        // value comes from the profile.
        QTest::newRow("markup stays text") << "occupation"
                                           << "<b>Nurse</b> [x](y)" << 3 << "<b>Nurse</b> [x](y)";
    }
    void personalRowsShowTheProfileValues() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, row);
        QFETCH(QString, shown);
        // Starts from the profile in the app state and replaces one value, so the other rows of
        // the table still have something to show.
        models::OrderedMap<QString> profile = AppState::instance().profData();
        profile.insert(key, stored);
        Window window;
        auto *page = window.open(new PersonalDetails(auth, testWebId, profile));
        DataTable *table = page->table();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(row, 1)->text(), shown);
        // The labels have a fixed order, so a value in the wrong row fails even if its text is
        // right.
        QCOMPARE(table->item(row, 0)->text(),
                 QStringList({"Marital Status", "Education", "Language", "Occupation"}).at(row));
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Details"));
        QCOMPARE(table->horizontalHeaderItem(0)->toolTip(),
                 QStringLiteral("Retrieved from profile pod"));
    }

    void headingSizeFollowsTheWindow_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("size");
        // The factor drops as the window widens: 0.035 up to and including 600, 0.02 up to and
        // including 1200, and 0.013 above. The size therefore falls at a limit, from 21 at 600 to
        // 12.02 at 601.
        QTest::newRow("414") << 414.0 << 414 * 0.035;
        QTest::newRow("600") << 600.0 << 600 * 0.035;
        QTest::newRow("601") << 601.0 << 601 * 0.02;
        QTest::newRow("1200") << 1200.0 << 1200 * 0.02;
        QTest::newRow("1201") << 1201.0 << 1201 * 0.013;
    }
    void headingSizeFollowsTheWindow() {
        QFETCH(double, width);
        QFETCH(double, size);
        QCOMPARE(PersonalDetails::headingFontSize(width), size);
    }

    void socialShowsItsComingSoonCard() {
        Window window;
        auto *page = window.open(new Social(auth, testWebId));
        QCOMPARE(child<QLabel>(page, "socialTitle")->text(), QStringLiteral("Social Data"));
        QCOMPARE(child<QLabel>(page, "socialTitle")->font().pixelSize(), 25);
        QCOMPARE(child<QLabel>(page, "errCardTitle")->text(), QStringLiteral("Coming soon!"));
        QCOMPARE(child<QLabel>(page, "errCardMessage")->text(),
                 QStringLiteral("Stay tuned for more updates."));
        // The title grows from 25 pixels at the fixture's usual width to 30 at 1200.
        Window wide(1200);
        QCOMPARE(child<QLabel>(wide.open(new Social(auth, testWebId)), "socialTitle")
                     ->font()
                     .pixelSize(),
                 30);
    }

    void aTickShowsTheItemsQuestionsAndAnUntickKeepsTheAnswers() {
        Window window;
        DiaryEntry *form = openDiary(window);
        auto *tick = child<QCheckBox>(form, "tick_SeaFood_Turtle");
        auto *eggs = child<QWidget>(form, "frequency_SeaFood_Turtle_eggs");
        // Looked at before the tick, so that the later check shows a change and not something that
        // was visible all along.
        QVERIFY(!shownIn(eggs, form));
        tick->click();
        QVERIFY(AppState::instance().seafoodTypes().value("Turtle"));
        QVERIFY(shownIn(eggs, form));
        QVERIFY(shownIn(child<QWidget>(form, "question_SeaFood_Turtle_other"), form));
        // The number at the end is the place of the choice, counted from 0, so 1 is "2-3 times per
        // week".
        child<QRadioButton>(form, "frequency_SeaFood_Turtle_eggs_1")->click();
        QCOMPARE(AppState::instance().selectedFrequency().value("Turtle_eggs"),
                 QStringLiteral("2-3 times per week"));

        // The question is hidden but its answer is not cleared: a frequency stays in the app
        // state, and unticking does not take it out of what would be saved.
        tick->click();
        QVERIFY(!shownIn(eggs, form));
        QCOMPARE(AppState::instance().selectedFrequency().value("Turtle_eggs"),
                 QStringLiteral("2-3 times per week"));
        // No purpose is asked outside the bush medicines.
        QVERIFY(!form->findChild<QComboBox *>("purpose_turtle_eggs"));
    }

    // The items are not ticked here, so their questions are hidden. click() still works on a
    // hidden button, which keeps the test to the keys alone.
    void answersAreSharedOrKeptApartByTheirKeys() {
        Window window;
        DiaryEntry *form = openDiary(window);
        // A juice frequency of the seafood Dugong shows on the bush-medicine Dugong.
        child<QRadioButton>(form, "frequency_SeaFood_Dugong_juice_2")->click();
        // This button was not clicked. It follows because both Dugong questions read and write the
        // key Dugong_juice.
        QVERIFY(child<QRadioButton>(form, "frequency_BushMed_Dugong_juice_2")->isChecked());
        // The two flying foxes answer apart.
        child<QRadioButton>(form, "frequency_MainLand_Flying fox_juice_0")->click();
        // All three choices must be off, since an answer that leaked over could show at another
        // place than the one clicked.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!child<QRadioButton>(
                         form, QStringLiteral("frequency_BushMed_Flying Fox_juice_%1").arg(i))
                         ->isChecked());
        // Yams answers as meat in one section and as yams in the other.
        child<QRadioButton>(form, "frequency_FruitVeg_Yams_meat_0")->click();
        child<QRadioButton>(form, "frequency_BushMed_Yams_yams_2")->click();
        // Four clicks leave four keys. Dugong adds one for both its sections, while Yams has one
        // for each.
        QCOMPARE(AppState::instance().selectedFrequency().keys(),
                 QStringList({"Dugong_juice", "Flying fox_juice", "Yams_meat", "Yams_yams"}));
    }

    // Scrolling the diary over a purpose drop-down scrolls the page and keeps
    // the purpose, with the focus on the drop-down or elsewhere.
    void theWheelScrollsPastThePurposes() {
        // The app state is filled before the window is made, because the form takes its ticks and
        // purposes from there when it opens.
        AppState::instance().setLifestyleTabIndex(1);
        // The tea has a purpose and the abdomen none, so the wheel is tried on a box with a choice
        // and on one still unset.
        AppState::instance().setBushMedOption({{"green ants", {{"tea", "Treatment"}}}});
        // Changes one tick in the full starting list, so the other items stay in the form. Without
        // the tick the drop-downs would be hidden and could not be turned over.
        AppState::instance().setBushMedTypes([] {
            auto items = AppState::initialBushMedTypes();
            items.insert("Green Ants", true);
            return items;
        }());
        Window window;
        auto *tabs = window.open(new LifestyleTabs(auth, testWebId, nullptr));
        auto *form = tabs->currentPage()->findChild<DiaryEntry *>();
        QVERIFY(form && form->saveButton());
        auto *scroll = tabs->findChild<QScrollArea *>("lifestylePageScroll");
        QScrollBar *bar = scroll->verticalScrollBar();
        for (const char *name : {"purpose_green ants_tea", "purpose_green ants_abdomen"}) {
            auto *box = child<QComboBox>(form, name);
            QVERIFY(box && box->isVisible());
            const int index = box->currentIndex();
            // A plain QComboBox can take a wheel turn to change its choice, with or without the
            // focus, so both cases are tried.
            for (const bool focused : {false, true}) {
                // Brings the box into view with 200 pixels of room above and below, so the pointer
                // can be over it.
                scroll->ensureWidgetVisible(box, 0, 200);
                if (focused)
                    box->setFocus(Qt::MouseFocusReason);
                // Read after the box was brought into view, as that moves the bar as well.
                const int before = bar->value();
                turnWheelOver(box);
                turnWheelOver(box);
                QVERIFY(bar->value() > before);
                QCOMPARE(box->currentIndex(), index);
            }
        }
        // The stored purposes are checked besides the boxes, so a change that was written and then
        // undone on screen, or an empty entry for the abdomen, would be noticed.
        QCOMPARE(AppState::instance().bushMedOption(),
                 (models::OrderedMap<models::OrderedMap<QString>>{
                     {"green ants", {{"tea", "Treatment"}}}}));
    }

    void purposesGoUnderTheItemsNameAndPartWord() {
        Window window;
        DiaryEntry *form = openDiary(window);
        auto *abdomen = child<QComboBox>(form, "purpose_green ants_abdomen");
        auto *tea = child<QComboBox>(form, "purpose_green ants_tea");
        // No choice is -1, not the first purpose, so an unanswered question cannot be mistaken for
        // an answer.
        QCOMPARE(abdomen->currentIndex(), -1);
        QCOMPARE(abdomen->placeholderText(), QStringLiteral("Select Option"));
        // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
        // user. The test therefore emits it by hand to have the choice stored.
        abdomen->setCurrentIndex(1);
        emit abdomen->activated(1);
        tea->setCurrentIndex(0);
        emit tea->activated(0);
        const auto options = AppState::instance().bushMedOption();
        // Both answers go into one entry under the lower-case name, whereas the frequency keys
        // keep the listed case "Green Ants".
        QCOMPARE(options.keys(), QStringList({"green ants"}));
        QCOMPARE(options.value("green ants").keys(), QStringList({"abdomen", "tea"}));
        QCOMPARE(options.value("green ants").value("abdomen"), QStringLiteral("Treatment"));
        QCOMPARE(options.value("green ants").value("tea"),
                 QStringLiteral("Prevention of Sickness"));
    }

    void reopeningTheFormShowsTheAnswersAsLeft() {
        {
            // The window ends with this block, so whatever the second form shows can come from the
            // app state and not from leftover widgets.
            Window window;
            DiaryEntry *form = openDiary(window);
            child<QCheckBox>(form, "tick_BushMed_Wild Honey (sugar bag)")->click();
            child<QRadioButton>(form, "frequency_BushMed_Wild Honey (sugar bag)_honey-comb_0")
                ->click();
            auto *purpose = child<QComboBox>(form, "purpose_wild honey (sugar bag)_honey-comb");
            purpose->setCurrentIndex(0);
            emit purpose->activated(0);
            child<QCheckBox>(form, "tick_FruitVeg_Other")->click();
            auto *other = child<QPlainTextEdit>(form, "other_FruitVeg");
            QVERIFY(shownIn(other, form));
            QCOMPARE(other->placeholderText(),
                     QStringLiteral(
                         "Please list any additional items (not listed) that you may often have?"));
            // Typed key by key, and the app state already holds the whole text afterwards without
            // a save or a change of focus.
            QTest::keyClicks(other, "Bush tomato");
            QCOMPARE(AppState::instance().fruitVegOther(), QStringLiteral("Bush tomato"));
            // Unticking "Other" hides the field and keeps the text.
            child<QCheckBox>(form, "tick_FruitVeg_Other")->click();
            // The field is hidden and not emptied, just as an unticked item keeps its frequency.
            QVERIFY(!shownIn(other, form));
            QCOMPARE(AppState::instance().fruitVegOther(), QStringLiteral("Bush tomato"));
        }
        Window window;
        DiaryEntry *form = openDiary(window);
        QVERIFY(child<QCheckBox>(form, "tick_BushMed_Wild Honey (sugar bag)")->isChecked());
        QVERIFY(child<QRadioButton>(form, "frequency_BushMed_Wild Honey (sugar bag)_honey-comb_0")
                    ->isChecked());
        QCOMPARE(child<QComboBox>(form, "purpose_wild honey (sugar bag)_honey-comb")->currentText(),
                 QStringLiteral("Prevention of Sickness"));
        // The untick is remembered along with the text, so the field comes back hidden but filled.
        QVERIFY(!child<QCheckBox>(form, "tick_FruitVeg_Other")->isChecked());
        QCOMPARE(child<QPlainTextEdit>(form, "other_FruitVeg")->toPlainText(),
                 QStringLiteral("Bush tomato"));
    }

    void anEmptyFormSendsNothingAndSaysSo() {
        Window window;
        DiaryEntry *form = openDiary(window);
        // Ticks alone are no answers.
        child<QCheckBox>(form, "tick_MainLand_Possum")->click();
        // Counted after the form is open, so calls made by opening it are not blamed on the save.
        const int calls = fake.calls();
        QSignalSpy finished(form, &DiaryEntry::saveFinished);
        form->saveButton()->click();
        // No waiting is needed: an empty diary is refused within the click itself, before anything
        // is sent.
        QCOMPARE(finished.size(), 1);
        auto *alert = qobject_cast<AlertDialog *>(window.navigator->top());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Alert"));
        QCOMPARE(alert->message(), QStringLiteral("Cannot save empty diary content to server."));
        // Lets events run once more, so a request that was merely queued would be counted before
        // the comparison.
        settle();
        QCOMPARE(fake.calls(), calls);
    }

    void aWrongKeyIsToldAndNothingIsSent() {
        fake.keyValid = false;
        // The services are taken from the fake again after the change, so the shell works with
        // those that refuse the key.
        shellServices() = fake.services();
        Window window;
        DiaryEntry *form = openDiary(window);
        // One answer is needed to get past the check for an empty diary and reach the check of the
        // key.
        child<QRadioButton>(form, "frequency_MainLand_Wallaby_meat_0")->click();
        QSignalSpy finished(form, &DiaryEntry::saveFinished);
        form->saveButton()->click();
        // Unlike the refusal of an empty form, this result comes through the event loop, so the
        // test waits for the signal.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        const auto outcome = finished.first().first().value<DiarySaveOutcome>();
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Failed);
        auto *alert = qobject_cast<AlertDialog *>(window.navigator->top());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Error"));
        QVERIFY(alert->message().contains(QLatin1String("security key")));
        // One check and no second try: the user is told after the first refusal.
        QCOMPARE(fake.verifications, 1);
        // Just the visit is in the log, so the failed save left no entry of its own.
        QCOMPARE(fake.logEntries, QStringList({"Lifestyle|Diary|goto-new-page"}));
    }

    void aPictureOpensLarger() {
        // The side follows a narrow window, 240 for a width of 300, and a width of 414 gives 250.
        QCOMPARE(PictureDialog::sideFor(414), 250);
        QCOMPARE(PictureDialog::sideFor(300), 240);
        Window window;
        DiaryEntry *form = openDiary(window);
        child<QAbstractButton>(form, "picture_SeaFood_Octopus")->click();
        auto *dialog = qobject_cast<PictureDialog *>(window.navigator->top());
        QVERIFY(dialog);
        // The picture is square, with the same side that sideFor() gives for a width of 414.
        QCOMPARE(child<QLabel>(dialog, "pictureDialogImage")->size(), QSize(250, 250));
        // A click beside the picture closes it, so the user needs no button.
        QVERIFY(dialog->barrierDismissible());
    }
};

// The pages are widgets, so this test needs a full QApplication, unlike the record test with its
// core application.
QTEST_MAIN(TestLifestylePages)
#include "test_lifestyle_pages.moc"
