// Renders the main screen and the shared dialogs to PNG files in the build
// tree, for people to look at, and checks that the pictures are not blank.
#include "drag.h"
#include "readable_texts.h"
#include "screenshots.h"
#include "shell_fixture.h"

#include "components/side_menu.h"
#include "constants/app_texts.h"
#include "screens/main/main_screen.h"
#include "utils/navigator.h"
#include "utils/theme.h"
#include "widgets/busy_dialog.h"
#include "widgets/drawer.h"
#include "widgets/err_card.h"
#include "widgets/msg_box.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace plovar;
using namespace plovar::test;

namespace {

const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);

void save(const QImage &image, const QString &name) {
    saveScreenshot(image, outputDir, name);
}

// Every page test makes its own window, so each starts from an empty stack. The stacked widget is
// a child of the window and goes away with it.
struct Window {
    explicit Window(int width) {
        widget.resize(width, 873);
        auto *layout = new QVBoxLayout(&widget);
        // Without this the style's default margins would narrow the page, and a window of 414
        // would no longer show a page 414 wide.
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QStackedWidget(&widget);
        layout->addWidget(host);
        navigator = new Navigator(host);
    }
    QWidget widget;
    QStackedWidget *host;
    Navigator *navigator;
};

// The window with the top dialog drawn where it stands.
QImage withDialog(Window &window) {
    // The qualified name is needed: inside this namespace the plain one finds only the function
    // above, with its single parameter. The cast gives null when the navigator's top is no dialog,
    // so callers open the dialog first.
    return plovar::test::withDialog(window.widget,
                                    qobject_cast<QDialog *>(window.navigator->top()));
}

} // namespace

class TestShellScreenshots : public QObject {
    Q_OBJECT
    FakeServices fake;

private slots:
    // Theme, version and services are global, so they are set once, before any screen is built.
    // cleanupTestCase puts the default services back while the fake, a member of this object,
    // still exists.
    void initTestCase() {
        applyAppTheme(*qApp);
        setApplicationVersion(versionText(QStringLiteral("0.9.0")));
        shellServices() = fake.services();
    }
    void cleanupTestCase() { shellServices() = defaultShellServices(); }

    // The row names serve to pick a row, while the picture takes its name from the columns: "414
    // medical" writes main_screen_414_healthdata.png and "1200 privacy" writes
    // main_screen_1200_setting.png.
    void mainScreen_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("page");
        QTest::newRow("414") << 414 << "home";
        QTest::newRow("1200") << 1200 << "home";
        QTest::newRow("414 medical") << 414 << "healthdata";
        QTest::newRow("1200 medical") << 1200 << "healthdata";
        QTest::newRow("414 privacy") << 414 << "setting";
        QTest::newRow("1200 privacy") << 1200 << "setting";
    }
    void mainScreen() {
        QFETCH(int, width);
        QFETCH(QString, page);
        Window window(width);
        // The session's time is counted from fake.now, here 3600 seconds ahead of it, so that the
        // page itself is shown.
        window.navigator->push(new MainScreen(signedIn(page, makeAuth(fake.now.addSecs(3600)))));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        const QImage image = window.widget.grab().toImage();
        // A page whose minimum size exceeds the window would make the layout enlarge it, which
        // this comparison catches. It also expects a device pixel ratio of 1, as the picture is
        // measured in device pixels.
        QCOMPARE(image.size(), QSize(width, 873));
        verifyNotBlank(image);
        save(image, QStringLiteral("main_screen_%1_%2.png").arg(width).arg(page));
        // The text check comes last, so the picture is already written when unreadable text fails
        // the test.
        PLOVAR_VERIFY_READABLE(&window.widget);
    }

    // The key input as a key that did not open the pod leaves it.
    void keyInputAfterARefusedKey_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void keyInputAfterARefusedKey() {
        QFETCH(int, width);
        Window window(width);
        MainScreenArgs args = signedIn("setting", makeAuth(fake.now.addSecs(3600)));
        args.keyValid = false;
        args.rememberKey = false;
        args.keyAttemptFailed = true;
        window.navigator->push(new MainScreen(args));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        settle();
        const QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        save(image, QStringLiteral("key_input_refused_%1.png").arg(width));
    }

    void loginAgainInPlaceOfThePage() {
        Window window(414);
        // Five seconds behind fake.now, where the other tests pass an hour ahead, so the main
        // screen starts with a session that has run out.
        window.navigator->push(new MainScreen(signedIn("home", makeAuth(fake.now.addSecs(-5)))));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        save(window.widget.grab().toImage(), QStringLiteral("main_screen_414_expired.png"));
    }

    // The bottom bar with the pointer on an item (the bar shows on narrow windows only).
    void bottomBarUnderThePointer() {
        Window window(414);
        window.navigator->push(
            new MainScreen(signedIn("healthdata", makeAuth(fake.now.addSecs(3600)))));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        auto *item = window.widget.findChild<QWidget *>("bottomBarLifestyle");
        QVERIFY(item);
        QTest::mouseMove(item);
        // The move reaches the widget through the event loop, so the hover state comes later than
        // the call. The wait ends as soon as it is there; 30000 is only the upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(item->underMouse(), 30000);
        settle();
        const QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        save(image, QStringLiteral("main_screen_414_bottom_bar_pointer.png"));
        PLOVAR_VERIFY_READABLE(window.widget.findChild<QWidget *>("bottomBar"));
    }

    void sideMenuAsDrawer() {
        Window window(414);
        auto *main = new MainScreen(signedIn("lifestyle", makeAuth(fake.now.addSecs(3600))));
        window.navigator->push(main);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QWidget *page = main->pageScreen();
        // The drag starts 4 pixels from the left edge and runs 296 to the right at a constant
        // height of 400, so the drawer is opened by a gesture and not by a call.
        dragOver(page, QPoint(4, 400), QPoint(300, 400));
        auto *drawer = page->findChild<Drawer *>();
        QVERIFY(drawer);
        QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
        auto *entries = drawer->findChild<QScrollArea *>("sideMenuEntries");
        // The entries have to fit the window's height. The bar is polled because the scroll area
        // may show it until its layout has settled.
        QTRY_VERIFY_WITH_TIMEOUT(!entries->verticalScrollBar()->isVisible(), 30000);
        const QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        save(image, QStringLiteral("side_menu_drawer_414.png"));
        PLOVAR_VERIFY_READABLE(drawer);
    }

    void busyDialogs_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("logging in") << 7 << true;
        QTest::newRow("creating resources") << 17 << false;
    }
    // The kind also names the file, so the rows write busy_dialog_7.png and busy_dialog_17.png.
    // The cancel column picks both the text and the callback: true passes one that does nothing,
    // false an empty std::function.
    void busyDialogs() {
        QFETCH(int, kind);
        QFETCH(bool, cancel);
        Window window(414);
        window.navigator->push(new MainScreen(signedIn("home", makeAuth(fake.now.addSecs(3600)))));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        showAnimationDialog(window.host, kind, cancel ? "Logging in..." : "Creating resources!",
                            cancel ? std::function<void()>([] {}) : std::function<void()>());
        QTRY_VERIFY_WITH_TIMEOUT(window.navigator->top()->isVisible(), 30000);
        QTest::qWait(300); // let the animation move on from its first frame
        // A dialog is a window of its own, so grabbing window.widget would leave it out;
        // withDialog draws it into the picture.
        const QImage image = withDialog(window);
        verifyNotBlank(image);
        save(image, QStringLiteral("busy_dialog_%1.png").arg(kind));
    }

    void aboutDialog() {
        Window window(414);
        window.navigator->push(new MainScreen(signedIn("home", makeAuth(fake.now.addSecs(3600)))));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        performMove(window.navigator->topPage(), {Move::Kind::ShowAbout, Move::Screen::Main, {}});
        auto *dialog = qobject_cast<QDialog *>(window.navigator->top());
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        // Here only the dialog is grabbed, so neither the picture nor the text check includes the
        // page behind it.
        const QImage image = dialog->grab().toImage();
        verifyNotBlank(image);
        save(image, QStringLiteral("about_dialog_414.png"));
        PLOVAR_VERIFY_READABLE(dialog);
    }

    void messageBoxesAndCards_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void messageBoxesAndCards() {
        QFETCH(int, width);
        // The boxes size themselves by the window; the column scrolls.
        QScrollArea window;
        window.resize(width, 873);
        // The area fits the column to the viewport's width and still lets it grow to its minimum
        // height, so the boxes are laid out for 414 or 1200 pixels, less any scroll bar.
        window.setWidgetResizable(true);
        auto *column = new QWidget;
        column->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 30, 0, 30);
        layout->setSpacing(40);
        const struct {
            const char *kind, *title, *message;
        } boxes[] = {
            {"failure", "Failed!", "The file could not be written. Try again in a while."},
            {"success", "Saved!", "Your diary entry is stored in your POD."},
            {"warning", "Warning!", "Some of your health data is missing."},
            {"help", "Need help?", "Tap the hand icons to learn what each value means."},
            {"acknowledge", "Welcome!", "Thank you for taking part in the trial."},
        };
        for (const auto &box : boxes)
            layout->addWidget(buildMsgBox(column, box.kind, box.title, box.message));
        layout->addWidget(buildErrCard(column, "update", QColor(0xFF2E7D32), "Coming soon!",
                                       "Stay tuned for more updates."));
        layout->addStretch(1);
        window.setWidget(column);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.height(), 873);
        // Wrapped text settles its height only after the column has its final width; grabbing
        // earlier could cut off the lower cards.
        QTRY_VERIFY_WITH_TIMEOUT(column->height() >= column->minimumSizeHint().height(), 30000);
        // Grabbing the column and not the window brings in the cards that are scrolled out of
        // view, so the picture can be taller than 873.
        const QImage image = column->grab().toImage();
        verifyNotBlank(image);
        save(image, QStringLiteral("message_boxes_%1.png").arg(width));
        PLOVAR_VERIFY_READABLE(column);
    }
};

QTEST_MAIN(TestShellScreenshots)
#include "test_shell_screenshots.moc"
