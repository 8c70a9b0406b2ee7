// The survey answer tables and the survey editor without a pod: what the
// tables show, the titles' sizes, the editor's starting values and picks, and
// the routes of the edit button, Cancel and an UPDATE that changes nothing.
#include "../app_shell/shell_fixture.h"
#include "choice_texts.h"
#include "drag.h"
#include "faulty_network.h"
#include "screenshots.h"
#include "survey_fixture.h"
#include "wheel.h"

#include "screens/survey/edit_survey_desktop.h"
#include "screens/survey/edit_survey_mobile.h"
#include "screens/survey/survey_desktop.h"
#include "screens/survey/survey_mobile.h"
#include "utils/theme.h"
#include "widgets/choice_box.h"
#include "widgets/drawer.h"

#include <solid_oidc/http_util.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace plovar;
using namespace plovar::test;

namespace {

// The name occurs twice in the profile details, but the expected personal rows show it once, as
// "Name|Ann Example". The map is ordered, so the entries stay in the order written here.
models::OrderedMap<QString> details() {
    return {{"fn", "Ann Example"}, {"name", "Ann Example"}};
}

} // namespace

// Each slot ending in _data feeds its rows to the test of the same name, so columns and QFETCH
// types must agree. Many tests lean on what filledAnswers() stores: "Yes" for knowsSkinName,
// "Arrernte" for tribe, "0870" for postCode, and a "1" for numHealthVisits that matches no option.
// A change to those fixture answers shifts the expected rows, the start indexes and the counts of
// planned changes below.
class TestSurveyScreens : public QObject {
    Q_OBJECT

    FaultyNetwork network; // counts the requests; none reaches a server here
    // Filled by initTestCase() and then shared by the views and editors of all tests, so none may
    // be built before that slot has run.
    AuthDataPtr auth;
    // One holder, made with a default-constructed key, goes to each view and editor. The tests
    // here stop before anything has to be encrypted or decrypted.
    SecureKeyHolder holder = std::make_shared<SecureKey>();

    // Builds either view variant from the same arguments. The widget has no parent, so the caller
    // must take it over: tableRows() puts it in a unique_ptr, and editButtonOpensTheSameVariant()
    // pushes it on the navigator.
    template<typename View>
    View *view(const models::SurveyAnswers &answers, const models::OrderedMap<QString> &info) {
        return new View(auth, testWebId, info, answers, holder);
    }

private slots:
    // Theme and network manager are set before the first widget is built. The network manager is
    // global to solid_oidc, so the requests of all tests here are counted by the one member
    // object.
    void initTestCase() {
        applyAppTheme(*qApp);
        solid_oidc::setNetworkAccessManager(&network);
        // The time is an hour ahead (3600 seconds), so that the login does not run out during the
        // tests.
        auth = makeAuth(QDateTime::currentDateTimeUtc().addSecs(3600));
    }

    // An expected row is the texts of its cells joined by "|". The desktop tables put two label
    // and answer pairs in a row, the mobile tables one, so the same 14 private questions give 7
    // rows on the desktop and 14 on mobile. With nothing stored the labels and row counts stay and
    // the answers are empty.
    void tableRows_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("personal");
        QTest::addColumn<QStringList>("pub");
        QTest::addColumn<int>("privateRows");
        QTest::addColumn<QString>("lastPrivateRow");
        QTest::newRow("desktop, filled")
            << true << false << QStringList{"Name|Ann Example|Skin Name|Yes"}
            << QStringList{"Health Record|true|Future Contact|false",
                           "Contact Method|Phone|Identity|Aboriginal",
                           "Tribe|Arrernte|Family Name|No"}
            << 7 << "Worried Stolen Children|A fair bit|Is Stolen|No";
        QTest::newRow("mobile, filled")
            << false << false << QStringList{"Name|Ann Example", "Skin Name|Yes"}
            << QStringList{"Health Record|true",  "Future Contact|false", "Contact Method|Phone",
                           "Identity|Aboriginal", "Tribe|Arrernte",       "Family Name|No"}
            << 14 << "Is Stolen|No";
        QTest::newRow("desktop, nothing stored")
            << true << true << QStringList{"Name||Skin Name|"}
            << QStringList{"Health Record||Future Contact|", "Contact Method||Identity|",
                           "Tribe||Family Name|"}
            << 7 << "Worried Stolen Children||Is Stolen|";
        QTest::newRow("mobile, nothing stored")
            << false << true << QStringList{"Name|", "Skin Name|"}
            << QStringList{"Health Record|", "Future Contact|", "Contact Method|",
                           "Identity|",      "Tribe|",          "Family Name|"}
            << 14 << "Is Stolen|";
    }

    // The personal and public tables are compared whole. Of the private table only the row count
    // and the last row are compared, which is enough to catch a lost question or a changed order
    // at the end.
    void tableRows() {
        QFETCH(bool, desktop);
        QFETCH(bool, empty);
        QFETCH(QStringList, personal);
        QFETCH(QStringList, pub);
        QFETCH(int, privateRows);
        QFETCH(QString, lastPrivateRow);
        const models::SurveyAnswers answers = empty ? models::SurveyAnswers{} : filledAnswers();
        const models::OrderedMap<QString> info = empty ? models::OrderedMap<QString>{} : details();
        // The two branches have different pointer types, so one is cast to the common base to give
        // the conditional a single type. The unique_ptr deletes the view through that base at the
        // end of the row.
        std::unique_ptr<SurveyView> shown(
            desktop ? static_cast<SurveyView *>(view<SurveyDesktop>(answers, info))
                    : view<SurveyMobile>(answers, info));
        QCOMPARE(rowsOf(shown->table(SurveyTable::PersonalInformation)), personal);
        QCOMPARE(rowsOf(shown->table(SurveyTable::SurveyPublic)), pub);
        const DataTable *priv = shown->table(SurveyTable::SurveyPrivate);
        // Checked before the last row is taken, for last() on an empty list is not allowed.
        QCOMPARE(priv->rowCount(), privateRows);
        QCOMPARE(rowsOf(priv).last(), lastPrivateRow);
        // Labels bold, answers plain; the title heads the first column only.
        QVERIFY(priv->item(0, 0)->font().bold());
        QVERIFY(!priv->item(0, 1)->font().bold());
        QCOMPARE(priv->horizontalHeaderItem(0)->text(), QStringLiteral("Survey Private"));
        QCOMPARE(priv->horizontalHeaderItem(1)->text(), QString());
        QCOMPARE(priv->horizontalHeaderItem(0)->toolTip(),
                 desktop ? QStringLiteral("Retrieved from profile pod")
                         : QStringLiteral("Retrieved from Profile Pod"));
    }

    // The sizes jump right after a width limit, so each variant is tested at the limit and one
    // pixel above it. Desktop: 1200 gives 18.0 (1.5 % of the width) for the personal table and
    // 16.8 (1.4 %) for the survey tables, 1201 gives 15.613 (1.3 %) for all. Mobile: 600 gives
    // 24.0 (4 %), 601 gives 12.02 (2 %).
    void titleSizes_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("personal");
        QTest::addColumn<double>("survey");
        QTest::newRow("desktop 1200") << true << 1200.0 << 18.0 << 16.8;
        QTest::newRow("desktop 1201") << true << 1201.0 << 15.613 << 15.613;
        QTest::newRow("mobile 600") << false << 600.0 << 24.0 << 24.0;
        QTest::newRow("mobile 601") << false << 601.0 << 12.02 << 12.02;
    }

    // Both survey tables share one expected size; the personal table has its own column because it
    // differs from them at desktop widths up to the limit. QCOMPARE compares doubles with a
    // relative tolerance, so the products need not be exact to the last bit.
    void titleSizes() {
        QFETCH(bool, desktop);
        QFETCH(double, width);
        QFETCH(double, personal);
        QFETCH(double, survey);
        QCOMPARE(surveyTableTitleSize(SurveyTable::PersonalInformation, width, desktop), personal);
        QCOMPARE(surveyTableTitleSize(SurveyTable::SurveyPublic, width, desktop), survey);
        QCOMPARE(surveyTableTitleSize(SurveyTable::SurveyPrivate, width, desktop), survey);
    }

    // The consent answer is stored as "true" or "false" but shown as Yes or No. Only the exact
    // text "true" becomes Yes; an empty answer and even a stored "yes" become No.
    void consentAnswersShowYesOrNo_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("true") << "true"
                              << "Yes";
        QTest::newRow("false") << "false"
                               << "No";
        QTest::newRow("empty") << ""
                               << "No";
        QTest::newRow("other text") << "yes"
                                    << "No";
    }

    void consentAnswersShowYesOrNo() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        models::SurveyAnswers answers;
        answers.publicAnswers.insert("contactFurther", stored);
        EditSurveyMobile editor(auth, testWebId, answers, 0, holder);
        // The initial value is the shown word, not the stored text. Were it the stored "true", it
        // would differ from the current "Yes", and an untouched editor would plan a change.
        QCOMPARE(editor.dropDown("contactFurther").initial, shown);
        QCOMPARE(editor.findChild<QComboBox *>("contactFurther")->currentText(), shown);
        // Unchanged, it sends nothing.
        QVERIFY(models::planSurveyUpdate(editor.edits()).isEmpty());
    }

    // A stored answer selects an option only when the texts match exactly: "Aboriginal" is option
    // 0 of identity, while "aboriginal" gives -1, as does an answer outside the list or none at
    // all.
    void dropDownStartValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("an option") << "identity"
                                   << "Aboriginal" << 0;
        QTest::newRow("another case") << "identity"
                                      << "aboriginal" << -1;
        QTest::newRow("not an option") << "numHealthVisits"
                                       << "1" << -1;
        QTest::newRow("absent") << "knowTotem"
                                << "" << -1;
    }

    // Whatever the box can show, the stored text is kept as both the initial and the current
    // value. So an answer that matches no option is neither lost nor taken for an edit when the
    // editor is opened and left alone.
    void dropDownStartValues() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, index);
        // Only identity belongs to the public answers among the keys used here; the others go to
        // the private ones. An empty stored text inserts nothing, which makes the "absent" row a
        // question without an entry.
        models::SurveyAnswers answers;
        if (!stored.isEmpty())
            (key == "identity" ? answers.publicAnswers : answers.privateAnswers)
                .insert(key, stored);
        EditSurveyDesktop editor(auth, testWebId, answers, 0, holder);
        auto *box = editor.findChild<QComboBox *>(key);
        QCOMPARE(box->currentIndex(), index);
        if (index < 0) // the question stands as the hint
            QVERIFY(
                box->placeholderText().startsWith(index < 0 && key == "identity" ? "I am" : ""));
        QCOMPARE(editor.dropDown(key).initial, stored);
        QCOMPARE(editor.dropDown(key).current, stored);
    }

    // Follows the two values kept for a drop-down: a pick moves the current one, the initial one
    // stays, and planSurveyUpdate() sends a question when they differ. The counts build on each
    // other: 1 after the pick "2", still 1 after a pick made and undone, 2 after the typed change.
    void picksChangeOnlyCurrent() {
        EditSurveyMobile editor(auth, testWebId, filledAnswers(), 0, holder);
        auto *box = editor.findChild<QComboBox *>("numHealthVisits");
        QCOMPARE(box->currentIndex(), -1); // a stored "1" is none of the options
        box->setCurrentIndex(box->findText("2"));
        // In Qt, setCurrentIndex() does not emit activated(), which stands for a choice by the
        // user. The test emits it by hand so that the pick reaches the editor as a real one would.
        emit box->activated(box->currentIndex());
        QCOMPARE(editor.dropDown("numHealthVisits").initial, QStringLiteral("1"));
        QCOMPARE(editor.dropDown("numHealthVisits").current, QStringLiteral("2"));
        QCOMPARE(models::planSurveyUpdate(editor.edits()).size(), 1);

        // Picked away and back: nothing to send.
        auto *skin = editor.findChild<QComboBox *>("knowsSkinName");
        // Goes from the stored "Yes" to "Unsure" and back. What counts is the final value against
        // the initial one, not whether the box was touched.
        for (const char *pick : {"Unsure", "Yes"}) {
            skin->setCurrentIndex(skin->findText(pick));
            emit skin->activated(skin->currentIndex());
        }
        QCOMPARE(editor.dropDown("knowsSkinName").current, QStringLiteral("Yes"));
        const QList<models::SurveyChange> changes = models::planSurveyUpdate(editor.edits());
        QCOMPARE(changes.size(), 1);
        // Names the one change left, so that a count of 1 cannot come from the skin name with the
        // visits missing.
        QCOMPARE(changes.first().attribute, QStringLiteral("numHealthVisits"));

        // The text fields start with their stored answers and give what is typed.
        auto *tribe = editor.findChild<QLineEdit *>("tribe");
        QCOMPARE(tribe->text(), QStringLiteral("Arrernte"));
        QCOMPARE(editor.findChild<QLineEdit *>("postCode")->text(), QStringLiteral("0870"));
        // The added space at the end is enough for a change: the typed text is compared as it
        // stands, without trimming.
        tribe->setText("Arrernte ");
        QCOMPARE(models::planSurveyUpdate(editor.edits()).size(), 2);
    }

    // Scrolling the editor over its drop-downs scrolls the form; no answer
    // changes, with the focus on a drop-down or elsewhere.
    void theWheelScrollsPastTheAnswers_data() {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("mobile") << false;
        QTest::newRow("desktop") << true;
    }
    // For each of three drop-downs the wheel is turned first with the focus elsewhere, then with
    // the focus on the box, since a combo box may treat the wheel differently once it has the
    // focus. The form must have moved and the answer must be the same after each pass.
    void theWheelScrollsPastTheAnswers() {
        QFETCH(bool, desktop);
        QWidget window;
        window.resize(desktop ? 1200 : 414, 873);
        auto *layout = new QVBoxLayout(&window);
        EditSurveyForm *editor =
            desktop ? static_cast<EditSurveyForm *>(
                          new EditSurveyDesktop(auth, testWebId, filledAnswers(), 0, holder))
                    : new EditSurveyMobile(auth, testWebId, filledAnswers(), 0, holder);
        layout->addWidget(editor);
        window.show();
        // The scroll bar has its real range only after the window is shown and laid out; before
        // that the checks on its value would mean nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *scroll = editor->findChild<QScrollArea *>("editSurveyScroll");
        QScrollBar *bar = scroll->verticalScrollBar();
        for (const char *key : {"knowsSkinName", "identity", "healthRating"}) {
            auto *box = editor->findChild<QComboBox *>(key);
            QVERIFY(box);
            const int index = box->currentIndex();
            for (const bool focused : {false, true}) {
                // Brings the box into view with 200 pixels of room above and below. The next check
                // makes sure that the form can still scroll further down, for at the end of the
                // range the bar could not move and the test would fail for the wrong reason.
                scroll->ensureWidgetVisible(box, 0, 200);
                QVERIFY(bar->value() < bar->maximum());
                if (focused)
                    box->setFocus(Qt::MouseFocusReason);
                const int before = bar->value();
                // Three turns are made, the middle one with another argument, and the bar has to
                // end further along than it began. The key is passed to QVERIFY2 so that a failure
                // names its drop-down.
                turnWheelOver(box);
                turnWheelOver(box, 1);
                turnWheelOver(box);
                QVERIFY2(bar->value() > before, key);
                QCOMPARE(box->currentIndex(), index);
                QCOMPARE(editor->dropDown(key).current, editor->dropDown(key).initial);
            }
        }
        // The last word on the whole form: after all the turning, no question counts as edited,
        // including those the loop did not look at.
        QCOMPARE(models::planSurveyUpdate(editor->edits()).size(), 0);
    }

    // Each drop-down stays within the form: a question or an answer longer
    // than its box ends with "…" and is whole in its tooltip, and the open
    // list shows every answer whole.
    void theDropDownsFitTheFormAndElideTheirTexts_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<int>("width");
        QTest::newRow("mobile 414") << false << 414;
        QTest::newRow("desktop 414") << true << 414;
        QTest::newRow("desktop 1200") << true << 1200;
    }
    // Runs the desktop variant at 414 as well, since an open editor keeps its variant when the
    // window narrows. The long identity answer is put in so that a chosen answer, and not just a
    // hint, has to cope with a small box.
    void theDropDownsFitTheFormAndElideTheirTexts() {
        QFETCH(bool, desktop);
        QFETCH(int, width);
        Window window(width);
        models::SurveyAnswers answers = filledAnswers();
        answers.publicAnswers.insert("identity", "Neither Aboriginal or Torres Strait Islander");
        EditSurveyForm *editor =
            desktop ? static_cast<EditSurveyForm *>(
                          new EditSurveyDesktop(auth, testWebId, answers, 0, holder))
                    : new EditSurveyMobile(auth, testWebId, answers, 0, holder);
        window.navigator->push(editor);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QCoreApplication::processEvents();
        // A form that needs more room could force the window wider than asked. The checks below
        // would then pass at a width that was never meant, so the width is confirmed first.
        QCOMPARE(window.widget.width(), width);
        auto *scroll = editor->findChild<QScrollArea *>("editSurveyScroll");
        QWidget *form = scroll->viewport();
        QStringList elided;
        for (ChoiceBox *box : editor->findChildren<ChoiceBox *>()) {
            const QString name = box->objectName();
            // The box's rectangle in the coordinates of the scroll area's viewport, the part the
            // user sees. QRect::right() is left + width - 1, so the last pixel column that fits is
            // form->width() - 1, and the comparison is a strict "less than".
            const QRect inForm(box->mapTo(form, QPoint()), box->size());
            QVERIFY2(inForm.right() < form->width(), qPrintable(name));
            // With no option selected the box shows its question as the placeholder; otherwise it
            // shows the answer. This is the full text that the closed box must show or elide.
            const QString whole =
                box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
            // The helper answers with a description of what is wrong, so an empty string means
            // that the text is shown properly, and a failure prints the reason.
            QCOMPARE(closedTextFault(box, whole), QString());
            if (box->shownText() != whole)
                elided.append(name);
        }
        // Makes sure that the narrow rows really meet an elided text. The stored "1" matches no
        // option of numHealthVisits, so its question stands as the hint there and must be too long
        // for the box.
        if (width == 414) // a question standing as the hint
            QVERIFY2(elided.contains("numHealthVisits"), qPrintable(elided.join(' ')));
        auto *identity = editor->findChild<ChoiceBox *>("identity");
        QCOMPARE(optionsCutInTheList(identity), QStringList());

        auto *visits = editor->findChild<ChoiceBox *>("numHealthVisits");
        scroll->ensureWidgetVisible(visits, 0, 150);
        QTest::qWait(50);
        saveScreenshot(window.widget.grab().toImage(), QStringLiteral(PLOVAR_SCREENSHOT_DIR),
                       QStringLiteral("survey_editor_drop_downs_%1_%2.png")
                           .arg(desktop ? "desktop" : "mobile")
                           .arg(width));
    }

    // Guards the form against a question added to the update but not to the editor. The 23 fields
    // are 20 drop-downs and 3 text fields; a new question needs these numbers changed too.
    void formLayout() {
        EditSurveyDesktop editor(auth, testWebId, filledAnswers(), 0, holder);
        QStringList fields;
        for (const SurveyQuestion &q : surveyQuestions())
            fields.append(q.key);
        // Every answer of the update has its field.
        for (const models::SurveyAttribute &a : models::surveyAttributes())
            QVERIFY2(fields.contains(a.name), qPrintable(a.name));
        QCOMPARE(fields.size(), qsizetype(23));
        QCOMPARE(editor.findChildren<QComboBox *>().size(), 20);
        QCOMPARE(editor.findChildren<QLineEdit *>().size(), 3);
        QCOMPARE(editor.findChild<QComboBox *>("healthRating")->count(), 3);
        QCOMPARE(editor.findChild<QComboBox *>("numHealthVisits")->itemText(1),
                 QStringLiteral("2"));
    }

    void editButtonOpensTheSameVariant_data() {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("desktop") << true;
        QTest::newRow("mobile") << false;
    }

    // Opens the editor from the view, changes the window's width under it, then edits and cancels.
    // The navigator depth tells the state: 1 for the view alone, 2 with the editor over it, 1
    // again after Cancel.
    void editButtonOpensTheSameVariant() {
        QFETCH(bool, desktop);
        Window window(desktop ? 1200 : 414);
        SurveyView *shown =
            desktop ? static_cast<SurveyView *>(view<SurveyDesktop>(filledAnswers(), details()))
                    : view<SurveyMobile>(filledAnswers(), details());
        window.navigator->push(shown);
        window.widget.show();
        QTest::mouseClick(shown->editButton(), Qt::LeftButton);
        QCOMPARE(window.navigator->depth(), 2);
        auto *editor = window.topAs<EditSurveyForm>();
        QVERIFY(editor);
        QCOMPARE(editor->variant(),
                 desktop ? EditSurveyForm::Variant::Desktop : EditSurveyForm::Variant::Mobile);
        // The pushed editor keeps its variant at any width.
        window.resize(desktop ? 414 : 1200);
        QCoreApplication::processEvents();
        // The same pointer as before the resize, so the editor was neither replaced nor rebuilt,
        // which would lose the answers picked so far.
        QCOMPARE(window.topAs<EditSurveyForm>(), editor);

        // Cancel after picks and typing writes nothing and shows the view again.
        auto *box = editor->findChild<QComboBox *>("isStolen");
        box->setCurrentIndex(box->findText("Yes"));
        emit box->activated(box->currentIndex());
        editor->findChild<QLineEdit *>("tribe")->setText("Luritja");
        // Taken just before the click, so that requests from opening the view or the editor are
        // not put down to Cancel.
        const int before = network.requests;
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        QCOMPARE(window.navigator->depth(), 1);
        QCOMPARE(window.navigator->top(), shown);
        QCOMPARE(rowsOf(shown->table(SurveyTable::SurveyPublic)).last(),
                 desktop ? QStringLiteral("Tribe|Arrernte|Family Name|No")
                         : QStringLiteral("Family Name|No"));
        QCOMPARE(network.requests, before);
    }

    // A desktop editor keeps its variant on a narrow window but drops its frame: the side menu and
    // the header are visible at 1200 and hidden at 414. The mobile editor does not even create
    // them, so findChild() gives null there.
    void desktopEditorFollowsTheWidthWithItsFrame() {
        Window window(1200);
        auto *editor = new EditSurveyDesktop(auth, testWebId, filledAnswers(), 0, holder);
        window.navigator->push(editor);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        auto *menu = editor->findChild<SideMenu *>();
        QVERIFY(menu && menu->isVisible());
        QVERIFY(editor->findChild<TopHeader *>()->isVisible());
        window.resize(414);
        // Hiding follows the resize through the event loop, so the test waits for the menu. The
        // header is then checked without a wait, which holds as long as both are hidden in the
        // same step.
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 30000);
        QVERIFY(!editor->findChild<TopHeader *>()->isVisible());
        // The mobile editor has neither.
        EditSurveyMobile mobile(auth, testWebId, filledAnswers(), 0, holder);
        QVERIFY(!mobile.findChild<SideMenu *>());
        QVERIFY(!mobile.findChild<TopHeader *>());
    }

    // The editor carries the side menu as its drawer: the mobile variant at
    // every width, the desktop variant on desktop-wide windows only (beside
    // its menu column); each names its own page to the menu.
    void theEditorsDrawer_data() {
        // An empty menuPage means that no drawer is expected, as for the desktop variant at 414.
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("menuPage");
        QTest::newRow("desktop at 1200") << true << 1200 << "editSurvey";
        QTest::newRow("desktop at 414") << true << 414 << "";
        QTest::newRow("mobile at 414") << false << 414 << "survey";
        QTest::newRow("mobile at 1200") << false << 1200 << "survey";
    }
    void theEditorsDrawer() {
        QFETCH(bool, desktop);
        QFETCH(int, width);
        QFETCH(QString, menuPage);
        Window window(width);
        EditSurveyForm *editor =
            desktop ? static_cast<EditSurveyForm *>(
                          new EditSurveyDesktop(auth, testWebId, filledAnswers(), 0, holder))
                    : new EditSurveyMobile(auth, testWebId, filledAnswers(), 0, holder);
        window.navigator->push(editor);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // Drags from 4 pixels off the left edge to x = 300 at one height, the gesture that pulls a
        // drawer in. It is made before the drawer is looked up, and in the row without a drawer it
        // must not bring one about.
        dragOver(editor, QPoint(4, 400), QPoint(300, 400));
        auto *drawer = editor->findChild<Drawer *>();
        QCOMPARE(drawer != nullptr, !menuPage.isEmpty());
        if (!drawer)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
        // The drawer is a child of the editor, so its geometry is in the editor's coordinates and
        // equals rect() when it covers the editor fully.
        QCOMPARE(drawer->geometry(), editor->rect());
        auto *menu = qobject_cast<SideMenu *>(drawer->panel());
        QVERIFY(menu);
        QCOMPARE(menu->controller()->page(), menuPage);
    }

    // The stack starts as a survey page with the editor on top. UPDATE without edits puts a new
    // survey page in the editor's place, so the depth stays 2: a 3 would mean that the editor is
    // still below, a 1 that nothing was opened.
    void updateWithoutChangesOnlyOpensTheView() {
        Window window(414);
        window.navigator->push(new MainScreen(signedIn("survey", auth)));
        auto *editor = new EditSurveyMobile(auth, testWebId, filledAnswers(), 0, holder);
        window.navigator->push(editor);
        window.widget.show();
        const int before = network.requests;
        QTest::mouseClick(editor->updateButton(), Qt::LeftButton);
        QCOMPARE(window.navigator->depth(), 2); // the view's page stays below
        QCOMPARE(window.topPage(), QStringLiteral("survey"));
        QVERIFY(window.topAs<MainScreen>());
        // The new page's load fails here (no login), but the editor sent nothing.
        QCOMPARE(network.requests, before);
    }
};

QTEST_MAIN(TestSurveyScreens)
#include "test_survey_screens.moc"
