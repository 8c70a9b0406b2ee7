// The busy dialog, the message boxes, the empty-state card, the loading panel
// and the drawer with the pointer's gestures.
#include "components/profile_menu_item.h"
#include "constants/colours.h"
#include "components/side_menu.h"
#include "drag.h"
#include "utils/navigator.h"
#include "utils/theme.h"
#include "widgets/alert_dialog.h"
#include "widgets/busy_dialog.h"
#include "widgets/drawer.h"
#include "widgets/err_card.h"
#include "widgets/loading_indicator.h"
#include "widgets/loading_screen.h"
#include "widgets/msg_box.h"
#include "widgets/shared_controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidgetItem>
#include <QTest>
#include <QVBoxLayout>

using namespace plovar;

// Lets the pointer kind be a column of the drawer test's table.
Q_DECLARE_METATYPE(plovar::test::Pointer)

namespace {

// A window whose page frame carries the side menu as its drawer, with a
// button at its left edge that counts its clicks.
struct DrawerPage {
    // The frame fills the window without a layout, so the positions in the tests are exact. The
    // button covers x 0 to 199 and y 100 to 139: a pointer at (5, 120) is on it, one at (5, 400)
    // is on the bare edge below it.
    DrawerPage() {
        window.resize(414, 873);
        frame = new QWidget(&window);
        frame->setGeometry(window.rect());
        auto *button = new QPushButton(QStringLiteral("Edge"), frame);
        button->setGeometry(0, 100, 200, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        // The drawer is given a maker, not a finished menu. Until a gesture pulls it out,
        // shownDrawer() returns null for this frame.
        carryDrawer(frame, [] {
            return new SideMenu(nullptr,
                                QStringLiteral("http://localhost:3000/alice/profile/card#me"),
                                QStringLiteral("lifestyle"), true, nullptr);
        });
        window.show();
    }
    // Held by value, the window deletes the frame, the button and whatever else is parented to it
    // when the struct goes out of scope. The frame pointer below therefore owns nothing.
    QWidget window;
    QWidget *frame;
    int clicks = 0;
};

// A window with a navigator and one page on it, the ground for the dialog tests. The page is the
// bottom route, so the depth is 1 before a dialog opens and must be 1 again after it closes.
struct Window {
    Window(int width = 414, int height = 873) {
        widget.resize(width, height);
        host = new QStackedWidget(&widget);
        // Sized by hand, as there is no layout; dialogs are later expected to cover exactly this
        // rectangle.
        host->setGeometry(widget.rect());
        page = new QWidget;
        navigator = new Navigator(host);
        navigator->push(page);
        widget.show();
    }
    QWidget widget;
    QStackedWidget *host;
    QWidget *page;
    Navigator *navigator;
};

} // namespace

// The tests share no widgets: each builds its own window and lets it go at the end, so they can
// run alone or in any order. What depends on events or animation is polled for up to 30 seconds,
// which costs a quick machine nothing, since the wait ends as soon as the condition holds.
class TestSharedDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyAppTheme(*qApp); }

    void busyDialogWithoutCancelStaysUntilCodeClosesIt() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // The call puts the dialog on the navigator as a route of its own, which is why top()
        // finds it in the next step. The future stays unfinished for as long as that route stands.
        QFuture<void> closed = showAnimationDialog(window.page, 17, "Creating resources!");
        auto *dialog = qobject_cast<BusyDialog *>(window.navigator->top());
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        // No callback was passed, so there is nothing for a cancel button to run and the dialog
        // must have no button at all.
        QVERIFY(!dialog->cancelButton());
        QVERIFY(dialog->findChildren<QPushButton *>().isEmpty());
        QCOMPARE(dialog->findChild<QLabel *>("busyMessage")->text(),
                 QStringLiteral("Creating resources!"));
        QCOMPARE(dialog->indicator()->kind(), LoadingIndicator::multipleScalingBalls);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->indicator()->isRunning(), 30000);
        // A running flag alone would not show movement, so one phase is noted and a different one
        // is waited for.
        const qreal phase = dialog->indicator()->phase();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->indicator()->phase() != phase, 30000);

        // Escape, a tap beside the box and a reject do not close it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // The dialog fills the whole host, so a point 5 pixels in from its corner hits the dialog
        // itself but lies outside the message box.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        dialog->reject();
        // A close that was merely queued by one of these three attempts would take effect here,
        // before the dialog is checked to be open still.
        QCoreApplication::processEvents();
        QVERIFY(dialog->isVisible());
        QVERIFY(!closed.isFinished());

        // The caller pops its route.
        QPointer<BusyDialog> gone = dialog;
        // The pop finishes the future and uncovers the page at once, and both are checked without
        // waiting. The widget may be deleted later, so its guarded pointer is polled until it
        // turns null.
        window.navigator->pop();
        QVERIFY(closed.isFinished());
        QCOMPARE(window.navigator->top(), window.page);
        QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), 30000);
    }

    void busyDialogCancelRunsTheCallbackThenCloses() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QStringList events;
        // Declared before the callback that captures it by reference. It is still null while
        // showAnimationDialog() runs and is set from top() afterwards, hence the null test inside
        // the callback.
        QPointer<BusyDialog> dialog;
        QFuture<void> closed = showAnimationDialog(window.page, 7, "Logging in...", [&] {
            events.append(dialog && dialog->isVisible() ? "callback while open"
                                                        : "callback after close");
        });
        dialog = qobject_cast<BusyDialog *>(window.navigator->top());
        QVERIFY(dialog);
        // The number passed selects the animation: 7 gives the rotating balls here, 17 the
        // multiple scaling balls in the test before.
        QCOMPARE(dialog->indicator()->kind(), LoadingIndicator::rotatingBalls);
        QVERIFY(dialog->cancelButton());
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->cancelButton()->isVisible(), 30000);
        // Having a cancel button does not make Escape a way out: the dialog stays and the callback
        // has not run, as the single event below confirms.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());

        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // One click must leave exactly one entry, written while the dialog was still visible.
        // Closing first, or running the callback twice, would change this list.
        QCOMPARE(events, QStringList{"callback while open"});
        QVERIFY(closed.isFinished());
        // Just the page is left, so the cancel button took the dialog's route away without the
        // callback having to pop it.
        QCOMPARE(window.navigator->depth(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
    }

    // A dialog is drawn inside the window, over its page: the page gets no
    // tap, no key and no Tab while it is open, and its field has the focus
    // back when it closes.
    void dialogsHoldTheInputWhileOpen_data() {
        QTest::addColumn<bool>("busy");
        QTest::newRow("busy dialog") << true;
        QTest::newRow("alert dialog") << false;
    }
    void dialogsHoldTheInputWhileOpen() {
        QFETCH(bool, busy);
        Window window;
        auto *layout = new QVBoxLayout(window.page);
        auto *field = new QLineEdit(window.page);
        auto *button = new QPushButton(QStringLiteral("Tap"), window.page);
        layout->addWidget(field);
        layout->addWidget(button);
        layout->addStretch(1);
        int taps = 0;
        connect(button, &QPushButton::clicked, this, [&taps] { ++taps; });
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // A widget has the keyboard focus only in the active window, and the field must hold it
        // before the dialog opens for its return at the end to mean anything.
        window.widget.activateWindow();
        field->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 30000);

        if (busy)
            showAnimationDialog(window.page, 17, "Creating resources!");
        else
            showAlertDialog(window.page, "ERROR!", "Something failed.", false);
        // Both kinds are reached as a plain QDialog on top of the navigator, so the checks below
        // serve the two rows alike.
        auto *dialog = qobject_cast<QDialog *>(window.navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(dialog && dialog->isVisible(), 30000);
        // The dialog is a child widget and not a window of its own. It lies in the same window as
        // the page, and covering the host is what keeps the pointer off the controls beneath.
        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->geometry(), window.host->rect());
        // Asks the window which widget lies at the button's centre and near its corner. At both
        // points it must be the dialog or something inside it, not the button.
        for (const QPoint at : {button->rect().center(), QPoint(2, 2)}) {
            QWidget *under = window.widget.childAt(button->mapTo(&window.widget, at));
            QVERIFY(under == dialog || dialog->isAncestorOf(under));
        }
        // Keyboard input goes to the focused widget, so the focus has to have moved from the field
        // into the dialog.
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == dialog);
        QTest::mouseClick(&window.widget, Qt::LeftButton, {},
                          button->mapTo(&window.widget, button->rect().center()));
        QTest::keyClicks(QApplication::focusWidget(), "typed");
        // The focused widget is looked up anew for each Tab, as real key presses would find it.
        // Three presses follow the focus chain some way round, so a chain that leads back out to
        // the page's field shows up.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!field->hasFocus());
        }
        QCOMPARE(taps, 0);
        QCOMPARE(field->text(), QString());

        // The focus is not set by the test here: closing the dialog must itself hand it back to
        // the field that had it.
        window.navigator->pop();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 30000);
    }

    // Replacing the route ends the dialog just as popping it does: the future finishes, and the
    // next page takes the dialog's place above the first page instead of being stacked on it. Only
    // the navigator's state is checked, so the window need not be exposed.
    void busyDialogIsReplacedByTheNextPage() {
        Window window;
        QFuture<void> closed = showAnimationDialog(window.page, 7, "Logging in...", [] {});
        auto *next = new QWidget;
        window.navigator->replaceTop(next);
        QVERIFY(closed.isFinished());
        QCOMPARE(window.navigator->routes(), (QList<QWidget *>{window.page, next}));
    }

    void messageBoxesByKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        // Six kinds at three widths make 18 rows, named like "help at 900".
        for (const char *kind : {"failure", "success", "warning", "help", "acknowledge", "hello"}) {
            for (int width : {414, 900, 1200})
                QTest::addRow("%s at %d", kind, width) << kind << width;
        }
    }
    void messageBoxesByKind() {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QWidget window;
        window.resize(width, 873);
        auto *layout = new QVBoxLayout(&window);
        // Without side margins the box gets the full window width, the same width that is handed
        // to msgBoxGeometry() for comparison.
        layout->setContentsMargins(0, 40, 0, 0);
        MsgBox *box = buildMsgBox(&window, kind, "Welcome!", "<b>Texts are shown as written.</b>");
        layout->addWidget(box);
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const MsgBoxGeometry g = box->geometryNow();
        // Just the width is compared with the free function. The height follows the message, which
        // messageBoxFitsItsMessage() checks.
        QCOMPARE(g.box.width(), msgBoxGeometry(width, 873, 34).box.width());
        // The geometry is fractional and widgets have whole pixels, so the height is rounded up:
        // 150.2 would become 151, and the last part of a pixel is not cut off.
        QCOMPARE(box->height(), qCeil(g.widgetHeight));
        auto *title = box->findChild<QLabel *>("msgBoxTitle");
        auto *message = box->findChild<QLabel *>("msgBoxMessage");
        // Plain text keeps the tags in the message visible as typed, whatever a caller passes in.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(g.box.contains(message->geometry()));

        // The box is painted in the kind's colour, the badge in its darker tint.
        const QImage image = box->grab().toImage();
        // Ten pixels in from the right edge at half height is bare box colour, so it can be
        // compared exactly. Positions in the widget are used as image pixels, which needs a device
        // pixel ratio of 1.
        const QPoint inBox(int(g.box.right() - 10), int(g.box.center().y()));
        QCOMPARE(image.pixelColor(inBox).rgb(), getContentColour(kind).rgb());
        const QPoint inBadge(int(g.badge.center().x()), int(g.badge.top() + 3));
        const QColor badge = image.pixelColor(inBadge);
        // The sample is taken 3 pixels below the badge's top, close to its edge, so a small
        // deviation is allowed: the red parts may differ by up to 7.
        QVERIFY2(qAbs(badge.red() - darkerTint(getContentColour(kind)).red()) < 8,
                 qPrintable(badge.name()));
    }

    // The box ends a margin below its message, short or long: no empty room, no
    // line cut off.
    void messageBoxFitsItsMessage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message");
        // The sentence with its trailing space has 37 characters, so twelve of them make 444,
        // enough to wrap over several lines.
        const QString longText =
            QStringLiteral("We need to set up some initial data. ").repeated(12);
        for (int width : {414, 1200}) {
            QTest::addRow("short at %d", width) << width << "We need to set up some initial data.";
            QTest::addRow("long at %d", width) << width << longText;
        }
    }
    void messageBoxFitsItsMessage() {
        QFETCH(int, width);
        QFETCH(QString, message);
        QWidget window;
        window.resize(width, 873);
        auto *layout = new QVBoxLayout(&window);
        MsgBox *box = buildMsgBox(&window, "help", "Your New Solid Pod", message);
        layout->addWidget(box);
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const MsgBoxGeometry g = box->geometryNow();
        auto *text = box->findChild<QLabel *>("msgBoxMessage");
        // The label tells how tall its wrapped text is at the width it really got, so the check
        // needs no font sizes of its own.
        const int needed = text->heightForWidth(text->width());
        // The slack is 4% of the window's height, 0.04 * 873 = 34.92 pixels. A text needing 60
        // pixels may have a label of 60 to 94: less would cut a line off, more would leave empty
        // room.
        QVERIFY2(text->height() >= needed && text->height() <= needed + 0.04 * 873,
                 qPrintable(QStringLiteral("%1 for %2").arg(text->height()).arg(needed)));
        // The gap between the message's lower edge and the box's. Negative would mean that the
        // text runs out of the box; the upper limit is the same 34.92 pixels as above.
        const double below = g.box.bottom() - text->geometry().bottom();
        QVERIFY2(below >= 0 && below <= 0.04 * 873, qPrintable(QString::number(below)));
    }

    void errCardTakesItsFlexByWidth() {
        // One width below the step and one exactly on it: 414 gives a flex of 8, and 1030 already
        // gives 10, so the limit itself belongs to the wide side.
        for (int width : {414, 1030}) {
            QWidget window;
            window.resize(width, 600);
            auto *layout = new QVBoxLayout(&window);
            ErrCard *card = buildErrCard(&window, "info", Qt::darkYellow, "No Update Data!",
                                         "Updates appear here when available.");
            layout->addWidget(card);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The flex follows the size the card gets from the layout, so it is polled for; the
            // panel's height is 160 at both widths.
            QTRY_COMPARE_WITH_TIMEOUT(card->flex(), width >= 1030 ? 10 : 8, 30000);
            QCOMPARE(card->findChild<QWidget *>("errCardPanel")->height(), 160);
            QCOMPARE(card->findChild<QLabel *>("errCardTitle")->text(),
                     QStringLiteral("No Update Data!"));
        }
    }

    // The card's shadow falls below it as it does beside it, round its
    // rounded bottom corners: nothing of it is cut off at the card's edge.
    void errCardsShadowRunsRoundItsBottom() {
        QWidget window;
        window.resize(414, 400);
        // The ground is pure white, grey 255, so a darker pixel beside the card can come only from
        // what the card paints.
        window.setAutoFillBackground(true);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        ErrCard *card = buildErrCard(&window, "info", Qt::darkYellow, "No Update Data!",
                                     "Updates appear here when available.");
        layout->addWidget(card);
        // Takes up the spare height, so there is window left beneath the card for a shadow to be
        // seen on.
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QWidget *panel = card->findChild<QWidget *>("errCardPanel");
        // The panel's rectangle in the coordinates of the window, which is what was grabbed. A
        // QRect's right() and bottom() name the last pixel inside, so right() + 3 is the third
        // pixel outside the panel.
        const QRect r(panel->mapTo(&window, QPoint()), panel->size());
        const auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
        const auto describe = [&](int x, int y) {
            return QStringLiteral("grey %1 at %2,%3").arg(grey(x, y)).arg(x).arg(y);
        };
        // Shadow beside the card and under it.
        QVERIFY2(grey(r.right() + 3, r.center().y()) < 245,
                 qPrintable(describe(r.right() + 3, r.center().y())));
        // Two depths are sampled, so a shadow cut off shortly below the edge fails at 6 even if it
        // passes at 2. The limit is stricter than at the side, 235 against 245.
        for (int below : {2, 6})
            QVERIFY2(grey(r.center().x(), r.bottom() + below) < 235,
                     qPrintable(describe(r.center().x(), r.bottom() + below)));
        // Round corners, at the bottom as at the top: their very corner is
        // not the card's colour.
        const QRgb panelColour = panelBgColor().rgb();
        // Compares by the summed difference of the three channels. Differences of 3, 4 and 4 add
        // up to 11 and still count as the panel; 4, 4 and 4 make 12 and do not.
        const auto isPanel = [&](int x, int y) {
            const QRgb p = image.pixel(x, y);
            return std::abs(qRed(p) - qRed(panelColour)) + std::abs(qGreen(p) - qGreen(panelColour)) +
                       std::abs(qBlue(p) - qBlue(panelColour)) <
                   12;
        };
        // A counter-check for the corners below: if the colour or the rectangle were wrong,
        // isPanel() would be false everywhere and the corners would pass for no reason.
        QVERIFY(isPanel(r.center().x(), r.bottom() - 2));
        for (const QPoint &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            QVERIFY2(!isPanel(corner.x(), corner.y()), qPrintable(describe(corner.x(), corner.y())));
    }

    void loadingPanelAndSmallParts() {
        // Made without a parent, so the test has to own it. It is not shown either: the sizes
        // below must hold without a layout pass.
        std::unique_ptr<QWidget> loading(loadingScreen());
        QCOMPARE(loading->findChild<QWidget *>("loadingPanel")->size(), QSize(300, 200));
        QCOMPARE(loading->findChild<QLabel *>("loadingText")->text(),
                 QStringLiteral("Loading.. Please wait!"));
        QCOMPARE(loading->findChild<QWidget *>("progressRing")->size(), QSize(50, 50));

        // The items are put in no table, which would otherwise take them over and delete them.
        // Leaving out the second argument gives the normal weight.
        std::unique_ptr<QTableWidgetItem> bold(dataCell("Name", true));
        std::unique_ptr<QTableWidgetItem> plain(dataCell("Anna"));
        QCOMPARE(bold->font().weight(), QFont::Bold);
        QCOMPARE(plain->font().weight(), QFont::Normal);

        std::unique_ptr<QWidget> gap(bottomHeight());
        QCOMPARE(gap->height(), 100);

        std::unique_ptr<TouchFingerOval> help(touchFingerOval("<i>not markup</i>"));
        QCOMPARE(help->toolTipDuration(), 4000);
        // Tool tips can be read as rich text, so the help text has to be escaped: "<i>" must
        // arrive as "&lt;i&gt;" to be shown as typed. The duration above is in milliseconds, 4
        // seconds.
        QVERIFY(help->toolTip().contains("&lt;i&gt;not markup&lt;/i&gt;"));

        ProfileMenuItem section("PERSONAL");
        QCOMPARE(section.findChild<QLabel *>("sectionLabel")->text(), QStringLiteral("PERSONAL"));
    }

    // A page frame's drawer follows the pointer from the frame's left edge,
    // with the mouse and with a finger: let go past half its width it opens,
    // before that it slides back; a drag from elsewhere, or down the edge,
    // opens nothing and the control beneath is not clicked.
    void theDrawerIsPulledFromTheEdge_data() {
        QTest::addColumn<test::Pointer>("pointer");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("opens");
        // Tells whether the drawer appears during the drag, while "opens" tells whether it stays
        // after the release. A short pull has the first without the second.
        QTest::addColumn<bool>("pulled");
        using test::Pointer;
        QTest::newRow("mouse, past half")
            << Pointer::Mouse << QPoint(5, 400) << QPoint(200, 400) << true << true;
        // The finger drifts 20 pixels down on its way. A pull need not be level, just clearly more
        // sideways than downwards.
        QTest::newRow("finger, past half")
            << Pointer::Touch << QPoint(12, 400) << QPoint(200, 420) << true << true;
        QTest::newRow("on a button, past half")
            << Pointer::Mouse << QPoint(5, 120) << QPoint(240, 120) << true << true;
        QTest::newRow("mouse, short of half")
            << Pointer::Mouse << QPoint(5, 400) << QPoint(100, 400) << false << true;
        // The rows lie on both sides of the halfway point: 110 slides back and 200 opens. They
        // hold as long as half of Drawer::maxWidth is between the two.
        QTest::newRow("finger, short of half")
            << Pointer::Touch << QPoint(5, 400) << QPoint(110, 400) << false << true;
        // Starts at x 30, outside the strip that listens for a pull; the starts at 5 and 12 are
        // inside it.
        QTest::newRow("from beside the edge")
            << Pointer::Mouse << QPoint(30, 400) << QPoint(300, 400) << false << false;
        QTest::newRow("finger from the middle")
            << Pointer::Touch << QPoint(200, 400) << QPoint(400, 400) << false << false;
        // Begins in the strip but moves 10 pixels right and 300 down, so it is no pull, although
        // it ends further right than it began.
        QTest::newRow("down the edge")
            << Pointer::Mouse << QPoint(5, 300) << QPoint(15, 600) << false << false;
    }
    void theDrawerIsPulledFromTheEdge() {
        QFETCH(test::Pointer, pointer);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, opens);
        QFETCH(bool, pulled);
        DrawerPage page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));

        // The last argument leaves the pointer down at the end of the drag, so the drawer can be
        // looked at half-way. releaseOver() below lets go.
        test::dragOver(page.frame, from, to, pointer, false);
        Drawer *drawer = shownDrawer(page.frame);
        QCOMPARE(drawer != nullptr, pulled);
        if (drawer) {
            // The panel's edge is under the pointer, the page dimmed as far.
            QCOMPARE(drawer->geometry(), page.frame->rect());
            // right() is the last pixel inside the panel, so one is added to get its edge. For a
            // drag to x 200 the edge may be at 199, 200 or 201.
            QVERIFY(qAbs(drawer->panel()->geometry().right() + 1 - to.x()) <= 1);
            QCOMPARE(drawer->position(), to.x() / double(Drawer::maxWidth));
            // Past half or not, the drawer does not count as open while it is held; the release
            // decides.
            QVERIFY(!drawer->isOpen());
        }
        // Done in the rows without a drawer too, so that no press or touch is left hanging.
        test::releaseOver(page.frame, to, pointer);
        if (opens) {
            // Uses the drawer found during the drag, so a row that opens must also be marked as
            // pulled; otherwise the comparison above has already ended the test.
            QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
            QCOMPARE(drawer->panel()->geometry(), QRect(0, 0, Drawer::maxWidth, 873));
        } else {
            // Asks the frame again and leaves the old pointer alone, as the drawer may be deleted
            // once it has slid back. Where none was pulled, this is true at once.
            QTRY_VERIFY_WITH_TIMEOUT(!shownDrawer(page.frame), 30000);
        }
        // Neither a pull nor a drag that did nothing clicks what it began on.
        QCOMPARE(page.clicks, 0);
    }

    void aTapOnTheEdgeStillReachesTheControlThere() {
        DrawerPage page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        // The point is on the button and within the strip that starts a pull. One tap with each
        // pointer must give one click each, two in all, so the strip may not swallow a press that
        // does not turn into a drag.
        for (const test::Pointer pointer : {test::Pointer::Mouse, test::Pointer::Touch})
            test::tapOver(page.frame, QPoint(5, 120), pointer);
        QCOMPARE(page.clicks, 2);
        QVERIFY(!shownDrawer(page.frame));
    }

    // An open drawer closes by the menu's close button, a tap on the dimmed
    // page, Escape, or a drag back to the left; a short drag back leaves it open.
    void anOpenDrawerCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        for (const char *how : {"close button", "tap on the page", "Escape", "drag back",
                                "finger drag back", "drag back over the menu"})
            QTest::newRow(how) << how << true;
        QTest::newRow("short drag back") << "short drag back" << false;
    }
    void anOpenDrawerCloses() {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        DrawerPage page;
        // Waits for the window to be active, not just exposed, because the drawer's keyboard focus
        // is checked below.
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        // Without the last argument the drag also lets go at its end, and x 250 is past half, so
        // the drawer goes on to open by itself.
        test::dragOver(page.frame, QPoint(5, 400), QPoint(250, 400));
        Drawer *drawer = shownDrawer(page.frame);
        QVERIFY(drawer);
        QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
        // Escape reaches the drawer: it has the keyboard focus.
        QVERIFY(drawer->hasFocus());
        // The drawer is deleted on closing, which would leave the plain pointer dangling. The
        // guarded one turns null then, and that is the sign waited for.
        QPointer<Drawer> watched(drawer);
        // The drags start on either ground: x 350 is on the dimmed page, x 200 over the menu.
        // Those that close run 160 to 200 pixels to the left, the short one just 50. The short
        // drag is the last branch, so a new row without a branch of its own would run as that one.
        if (how == "close button")
            QTest::mouseClick(drawer->findChild<QWidget *>("sideMenuClose"), Qt::LeftButton);
        else if (how == "tap on the page")
            test::tapOver(page.frame, QPoint(330, 600));
        else if (how == "Escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == "drag back")
            test::dragOver(page.frame, QPoint(350, 400), QPoint(150, 400));
        else if (how == "finger drag back")
            test::dragOver(page.frame, QPoint(200, 400), QPoint(20, 380), test::Pointer::Touch);
        else if (how == "drag back over the menu")
            test::dragOver(page.frame, QPoint(200, 300), QPoint(40, 300));
        else
            test::dragOver(page.frame, QPoint(200, 400), QPoint(150, 400));
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!watched, 30000);
            QVERIFY(!shownDrawer(page.frame));
        } else {
            // The plain pointer may still be used here, as the drawer stays. It was moved by the
            // drag and slides back, so being open again is polled for.
            QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
        }
        QCOMPARE(page.clicks, 0);
    }
};

QTEST_MAIN(TestSharedDialogs)
#include "test_shared_dialogs.moc"
