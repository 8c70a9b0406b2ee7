// Renders the login, login-again and first-run screens and their dialogs to
// PNG files in the build tree (screenshots/), at 414 and 1200 wide, for
// people to look at; each picture is checked not to be blank.
#include "readable_texts.h"
#include "road_fixture.h"
#include "screenshots.h"

#include "constants/app_texts.h"
#include "screens/main/login_again_screen.h"
#include "utils/theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <plovar/settings.h>

using namespace plovar;
using namespace plovar::test;

namespace {

// The folder comes from the build as a macro; saveShot() writes its pictures there.
const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);
const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

// Lists each folder and file of the pod layout as missing, under the address it would have in this
// pod. That is what a check of an empty pod would find, so openSetupPage() can show the form with
// no pod behind it.
models::MissingResources everythingMissing() {
    models::MissingResources missing;
    for (const QString &folder : models::layout::folders())
        missing.folders.append(models::layout::podUrl(webId, folder));
    for (const models::layout::LayoutFile &file : models::layout::files())
        missing.files.append(models::layout::podUrl(webId, file.path()));
    return missing;
}

} // namespace

// Each row makes its own app through openApp(), and cleanup() destroys it again, so a dialog left
// open at the end of one row cannot show up in the pictures of the next.
class TestLoginScreenshots : public QObject {
    Q_OBJECT

    std::unique_ptr<MyApp> app;
    // Borrowed from the first-run screen at the end of openSetupPage(), and not deleted here.
    InitialSetupDesktop *form = nullptr;

    // Waits until the window is exposed and has handled its first events, so that its layout is
    // settled when a picture is taken. A QVERIFY that fails here returns from this helper, not
    // from the test that called it.
    void openApp(int width, int height = 873) {
        app = std::make_unique<MyApp>();
        app->start();
        app->window()->resize(width, height);
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        QCoreApplication::processEvents();
    }

    // A dialog is on the route stack but is not part of the window's own picture, so the top route
    // is handed over to be drawn with it. When that route is a page, the cast gives null and the
    // picture is of the window.
    QImage shot() {
        QCoreApplication::processEvents();
        return withDialog(*app->window(), qobject_cast<QDialog *>(app->navigator()->top()));
    }

    void saveShot(const QString &name) {
        const QImage image = shot();
        verifyNotBlank(image);
        saveScreenshot(image, outputDir, name);
    }

    // The first-run page as the main screen frames it, showing the form.
    void openSetupPage(int width) {
        openApp(width);
        auto *main = new MainScreen(MainScreenArgs{tokenOnlyAuth(webId),
                                                   webId,
                                                   "initialSetup",
                                                   QString(),
                                                   {},
                                                   std::make_shared<SecureKey>(),
                                                   {}});
        app->navigator()->push(main);
        auto *screen = qobject_cast<InitialSetupScreen *>(main->pageScreen());
        // The token signs nothing, so the check fails; the form is then shown as
        // it would be for a new pod.
        QTRY_VERIFY_WITH_TIMEOUT(screen->checkFailed(), 30000);
        saveShot(QStringLiteral("setup_check_failed_%1.png").arg(width));
        PLOVAR_VERIFY_READABLE(app->window());
        // Hands the page its result directly, in place of the check that failed above; from then
        // on the screen has a form to give.
        screen->loadedScreen(everythingMissing());
        form = screen->form();
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        setApplicationVersion(versionText(QString::fromUtf8(settings::appVersion)));
        // Links answer as if they had opened, so no browser starts while the pictures are made.
        shellServices().openUrl = [](const QUrl &) {
            return true;
        };
    }
    void cleanup() { app.reset(); }

    void loginScreen_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("414") << 414 << 873;
        QTest::newRow("800") << 800 << 873;
        QTest::newRow("1200") << 1200 << 873;
        // The same width in a low window; this is why the picture's name carries the height too:
        // login_1200x873.png and login_1200x640.png.
        QTest::newRow("1200 low") << 1200 << 640;
    }
    void loginScreen() {
        QFETCH(int, width);
        QFETCH(int, height);
        openApp(width, height);
        // The footer has no text at first; a picture taken before it is filled would lack it.
        QTRY_VERIFY_WITH_TIMEOUT(!topAs<LoginScreen>(app->navigator())->footerText().isEmpty(),
                                 30000);
        saveShot(QStringLiteral("login_%1x%2.png").arg(width).arg(height));
        PLOVAR_VERIFY_READABLE(app->window());
        // The card keeps clear of the window's edges.
        auto *card = app->window()->findChild<QWidget *>("loginCard");
        QVERIFY(card);
        // mapTo() gives the card's corner in the window's coordinates, whatever widgets lie
        // between. At 414 wide the card may then span 12 to 402.
        const QRect placed(card->mapTo(app->window(), QPoint()), card->size());
        QVERIFY2(placed.left() >= 12 && placed.right() <= app->window()->width() - 12,
                 qPrintable(QStringLiteral("%1..%2").arg(placed.left()).arg(placed.right())));
    }

    void loginDialogs_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void loginDialogs() {
        QFETCH(int, width);
        openApp(width);
        auto *login = topAs<LoginScreen>(app->navigator());
        showAnimationDialog(login, 7, QStringLiteral("Logging in..."), [] {});
        // Gives the dialog time to run its animation a little, so the picture does not catch its
        // first frame.
        QTest::qWait(300);
        saveShot(QStringLiteral("login_busy_%1.png").arg(width));
        // The busy dialog has to go first: the error is then the one dialog over the login page.
        app->navigator()->pop();
        showAlertDialog(login, QStringLiteral("Error"),
                        LoginRoad::failureText("Could not reach localhost: Connection refused"),
                        true);
        saveShot(QStringLiteral("login_error_%1.png").arg(width));
    }

    void loginAgain_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void loginAgain() {
        QFETCH(int, width);
        openApp(width);
        app->navigator()->push(new LoginAgainScreen(nullptr, webId));
        QTest::qWait(50);
        saveShot(QStringLiteral("login_again_%1.png").arg(width));
        PLOVAR_VERIFY_READABLE(app->window());
    }

    void setupForm_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void setupForm() {
        QFETCH(int, width);
        openSetupPage(width);
        QVERIFY(form);
        saveShot(QStringLiteral("setup_form_%1_top.png").arg(width));
        PLOVAR_VERIFY_READABLE(app->window());
        // Further down: the fields with their messages after a SUBMIT.
        FormInput input;
        // A letter in the phone number, a retyped key of its own and no permission: one SUBMIT
        // then brings up several messages for the same picture.
        input.phone = "0412 34a 678";
        input.retyped = "another";
        input.permission = false;
        fillSetupForm(form, input);
        QTest::mouseClick(button(form, "submitButton"), Qt::LeftButton);
        saveShot(QStringLiteral("setup_form_%1_invalid.png").arg(width));
        // SUBMIT opened an alert, which is in the picture just saved; it is closed so that the
        // next ones show the form alone.
        topAs<AlertDialog>(app->navigator())->okButton()->click();
        QCoreApplication::processEvents();
        auto *scroll = form->findChild<QScrollArea *>("setupScroll");
        // Half of the bar's range, not a fixed offset, since the form's height differs with the
        // width. A range of 0 to 900 would scroll to 450.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        saveShot(QStringLiteral("setup_form_%1_middle.png").arg(width));
        PLOVAR_VERIFY_READABLE(app->window());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        saveShot(QStringLiteral("setup_form_%1_bottom.png").arg(width));
        PLOVAR_VERIFY_READABLE(app->window());

        // Left open at the end; cleanup() takes it down with the app.
        showAnimationDialog(form, 17, QStringLiteral("Creating resources!"));
        QTest::qWait(300);
        saveShot(QStringLiteral("setup_busy_%1.png").arg(width));
    }
};

QTEST_MAIN(TestLoginScreenshots)
#include "test_login_screenshots.moc"
