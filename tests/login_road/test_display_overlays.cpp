// The dialogs and pop-ups on a real X display without a compositor (the test
// command runs this under Xvfb): what the screen shows is read back from the
// display itself. A dialog's barrier must show the page beneath it, dimmed,
// and a drop-down list must be readable; a translucent window would show
// black there. The pictures go to screenshots/ for people to look at.
#include "drag.h"
#include "readable_texts.h"
#include "road_fixture.h"
#include "screenshots.h"
#include "shell_fixture.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "utils/theme.h"
#include "widgets/barrier_dialog.h"
#include "widgets/busy_dialog.h"
#include "widgets/drawer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <plovar/settings.h>

#include <cmath>

using namespace plovar;
using namespace plovar::test;

namespace {

const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);
const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

// What the display shows in a rectangle of the screen.
QImage screenAt(const QRect &area) {
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QRect onScreen(const QWidget *widget) {
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

struct Dimming {
    int sampled = 0;
    int dimmed = 0;    // points where the picture is the one beneath, dimmed
    double before = 0; // mean grey beneath
    double after = 0;  // mean grey with the dialog
};

// Compares the points of two pictures of the same area outside `keep`: how
// many show the first picture darkened by the barrier's opacity.
Dimming compare(const QImage &before, const QImage &after, const QRect &keep,
                const QColor &barrier) {
    const double factor = 1.0 - barrier.alphaF();
    Dimming d;
    for (int y = 2; y < before.height(); y += 6) {
        for (int x = 2; x < before.width(); x += 6) {
            if (keep.contains(x, y))
                continue;
            const QRgb b = before.pixel(x, y);
            const QRgb a = after.pixel(x, y);
            ++d.sampled;
            d.before += qGray(b);
            d.after += qGray(a);
            const auto near = [factor](int beneath, int shown) {
                return std::abs(shown - beneath * factor) <= 6.0;
            };
            if (near(qRed(b), qRed(a)) && near(qGreen(b), qGreen(a)) && near(qBlue(b), qBlue(a)))
                ++d.dimmed;
        }
    }
    d.before /= qMax(1, d.sampled);
    d.after /= qMax(1, d.sampled);
    return d;
}

// Mean grey and the shares (in percent) of light and of dark points.
struct Tones {
    double grey = 0;
    double light = 0;
    double dark = 0;
};

Tones tonesOf(const QImage &image) {
    Tones t;
    const int count = qMax(1, image.width() * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            t.grey += g;
            t.light += g > 200 ? 1 : 0;
            t.dark += g < 110 ? 1 : 0;
        }
    }
    t.grey /= count;
    t.light = 100.0 * t.light / count;
    t.dark = 100.0 * t.dark / count;
    return t;
}

QString describe(const Tones &t) {
    return QStringLiteral("mean grey %1, %2% light, %3% dark")
        .arg(t.grey, 0, 'f', 1)
        .arg(t.light, 0, 'f', 1)
        .arg(t.dark, 0, 'f', 1);
}

QString describe(const Dimming &d) {
    return QStringLiteral("%1 of %2 points dimmed; mean grey %3 beneath, %4 shown")
        .arg(d.dimmed)
        .arg(d.sampled)
        .arg(d.before, 0, 'f', 1)
        .arg(d.after, 0, 'f', 1);
}

} // namespace

class TestDisplayOverlays : public QObject {
    Q_OBJECT

    std::unique_ptr<MyApp> app;

    LoginScreen *openLogin() {
        app = std::make_unique<MyApp>();
        app->start();
        QWidget *window = app->window();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        auto *login = topAs<LoginScreen>(app->navigator());
        // The pictures are drawn and the version is in the footer.
        if (!QTest::qWaitFor([login] { return !login->footerText().isEmpty(); }, 10000))
            return nullptr;
        QTest::qWait(300);
        return login;
    }

    // Opens the dialog that `show` opens over the login card and checks, on
    // the display, that outside the dialog's box the card shows through dimmed.
    void checkBarrier(const std::function<void(LoginScreen *)> &show, const char *boxName,
                      int shadow, const QString &picture) {
        LoginScreen *login = openLogin();
        QVERIFY(login);
        // No caret that blinks between the two pictures.
        login->serverField()->clearFocus();
        QWidget *window = app->window();
        const QImage before = screenAt(onScreen(window));
        show(login);
        auto *dialog = qobject_cast<QDialog *>(app->navigator()->top());
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QTest::qWait(300);
        const QImage after = screenAt(onScreen(window));
        saveScreenshot(after, outputDir, picture);

        auto *box = dialog->findChild<QWidget *>(QLatin1String(boxName));
        QVERIFY(box);
        const QRect keep = QRect(box->mapTo(window, QPoint()), box->size())
                               .adjusted(-shadow, -shadow, shadow, shadow);
        const QColor barrier = qobject_cast<BarrierDialog *>(dialog)->barrierColour();
        const Dimming d = compare(before, after, keep, barrier);
        // The card and the picture beneath are bright; shown through the
        // barrier they are dimmed, not black.
        QVERIFY2(d.before > 120, qPrintable(describe(d)));
        QVERIFY2(d.after > 0.8 * d.before * (1.0 - barrier.alphaF()), qPrintable(describe(d)));
        QVERIFY2(d.dimmed * 100 >= d.sampled * 97, qPrintable(describe(d)));
        // The dialog's own content is drawn: light text or a white card.
        const Tones content = tonesOf(after.copy(QRect(box->mapTo(window, QPoint()), box->size())));
        QVERIFY2(content.light > 1, qPrintable(describe(content)));
    }

    // The setup form for a pod that lacks one folder (no key material is made).
    InitialSetupDesktop *openSetupForm() {
        app = std::make_unique<MyApp>();
        app->start();
        if (!QTest::qWaitForWindowExposed(app->window()))
            return nullptr;
        models::MissingResources missing;
        missing.folders = {models::layout::podUrl(webId, QStringLiteral("solid-health/logs"))};
        missing.folderNames = {QStringLiteral("solid-health/logs")};
        auto *form = new InitialSetupDesktop(missing, std::make_shared<solid_oidc::AuthData>(),
                                             webId, std::make_shared<SecureKey>());
        app->navigator()->push(form);
        auto *gender = form->findChild<QComboBox *>(QStringLiteral("gender"));
        form->findChild<QScrollArea *>(QStringLiteral("setupScroll"))->ensureWidgetVisible(gender);
        QTest::qWait(200);
        return form;
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        applyAppTheme(*qApp);
        setApplicationVersion(versionText(QString::fromUtf8(settings::appVersion)));
        shellServices().openUrl = [](const QUrl &) {
            return true;
        };
    }
    void cleanup() { app.reset(); }

    void busyDialogDimsTheLoginCard() {
        checkBarrier(
            [](LoginScreen *login) {
                showAnimationDialog(login, 7, QStringLiteral("Logging in..."), [] {});
            },
            "busyBox", 0, QStringLiteral("display_login_busy.png"));
    }

    void errorDialogDimsTheLoginCard() {
        checkBarrier(
            [](LoginScreen *login) {
                showAlertDialog(
                    login, QStringLiteral("Error"),
                    LoginRoad::failureText("Could not reach localhost: Connection refused"), true);
            },
            "actionDialogBox", 40, QStringLiteral("display_login_error.png"));
    }

    // The busy texts over a page of text, on a phone's and a desktop's
    // window, as the display shows them: each on one line, and the page
    // beneath dimmed so far that none of its own text competes with the
    // white message.
    void busyTextsStandAloneOverThePage_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void busyTextsStandAloneOverThePage() {
        QFETCH(int, width);
        QWidget window;
        window.resize(width, 873);
        window.setAutoFillBackground(true);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, Qt::black);
        window.setPalette(white);
        auto *column = new QVBoxLayout(&window);
        // The lines run under the whole width, cut at its edge at 414.
        column->setSizeConstraint(QLayout::SetNoConstraint);
        for (int line = 0; line < 24; ++line) {
            auto *text = new QLabel(QStringLiteral("Next appointment: Date Fri 15 Jan 2027, "
                                                   "Where: Main clinic, Time 10am"),
                                    &window);
            QFont font = text->font();
            font.setPixelSize(20);
            font.setBold(true);
            text->setFont(font);
            column->addWidget(text);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);
        QCOMPARE(window.width(), width);
        const QImage before = screenAt(onScreen(&window));
        for (const QString &message :
             {QStringLiteral("Logging in..."), QStringLiteral("Logging out..."),
              QStringLiteral("Creating resources!"), QStringLiteral("Updating data!")}) {
            auto *dialog = new BusyDialog(message == QLatin1String("Logging in...") ? 7 : 17,
                                          message, {}, &window);
            dialog->open();
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
            QTest::qWait(300);
            const QImage after = screenAt(onScreen(&window));
            if (message == QLatin1String("Updating data!"))
                saveScreenshot(after, outputDir,
                               QStringLiteral("display_busy_updating_%1.png").arg(width));
            QLabel *text = dialog->message();
            QVERIFY2(text->height() < 2 * text->fontMetrics().lineSpacing(),
                     qPrintable(message + QStringLiteral(": %1 high").arg(text->height())));
            const QRect box(dialog->findChild<QWidget *>("busyBox")->mapTo(&window, QPoint()),
                            dialog->findChild<QWidget *>("busyBox")->size());
            // The page's letters and their ground as shown beneath the barrier.
            double letters = 0;
            double ground = 0;
            int letterCount = 0;
            int groundCount = 0;
            for (int y = 0; y < before.height(); ++y) {
                for (int x = 0; x < before.width(); ++x) {
                    const int beneath = qGray(before.pixel(x, y));
                    if (beneath < 60) {
                        letters += luminance(after.pixel(x, y));
                        ++letterCount;
                    } else if (beneath > 250) {
                        ground += luminance(after.pixel(x, y));
                        ++groundCount;
                    }
                }
            }
            QVERIFY(letterCount > 1000 && groundCount > 1000);
            letters /= letterCount;
            ground /= groundCount;
            const double page = (ground + 0.05) / (letters + 0.05);
            QVERIFY2(page < 1.5, qPrintable(message + QStringLiteral(": the page's text at %1:1")
                                                          .arg(page, 0, 'f', 2)));
            // The message's letters against that ground.
            const QRect shown(text->mapTo(&window, QPoint()), text->size());
            double brightest = 0;
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                for (int x = shown.left(); x <= shown.right(); ++x)
                    brightest = std::max(brightest, luminance(after.pixel(x, y)));
            }
            const double own = (brightest + 0.05) / (ground + 0.05);
            QVERIFY2(own >= 7, qPrintable(message + QStringLiteral(": the message at %1:1")
                                                        .arg(own, 0, 'f', 2)));
            QVERIFY(box.contains(shown));
            delete dialog;
            QTest::qWait(50);
        }
    }

    // The login card on a wide window, as the display shows it: clear of the
    // window's right edge, with the page's white ground and the card's shadow
    // between them.
    void loginCardKeepsClearOfTheEdges_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("1200x873") << 873;
        QTest::newRow("1200x640") << 640;
    }
    void loginCardKeepsClearOfTheEdges() {
        QFETCH(int, height);
        app = std::make_unique<MyApp>();
        app->start();
        QWidget *window = app->window();
        window->resize(1200, height);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(1200, height), 30000);
        auto *login = topAs<LoginScreen>(app->navigator());
        QTRY_VERIFY_WITH_TIMEOUT(!login->footerText().isEmpty(), 30000);
        QTest::qWait(300);
        const QImage shown = screenAt(onScreen(window));
        saveScreenshot(shown, outputDir, QStringLiteral("display_login_1200x%1.png").arg(height));
        auto *card = window->findChild<QWidget *>(QStringLiteral("loginCard"));
        QVERIFY(card);
        const QRect placed(card->mapTo(window, QPoint()), card->size());
        QVERIFY2(placed.left() >= 12 && placed.right() <= window->width() - 12,
                 qPrintable(QStringLiteral("%1..%2").arg(placed.left()).arg(placed.right())));
        // On the display too: along a row of the card's top margin, the page's
        // white runs from the right edge of the page (left of a scroll bar on
        // a low window) for 12 pixels at least before the card's shadow, and
        // the card is white.
        int edge = window->width() - 1;
        for (QWidget *up = card->parentWidget(); up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QAbstractScrollArea *>(up)) {
                edge = scroll->viewport()->mapTo(window, QPoint(scroll->viewport()->width() - 1, 0)).x();
                break;
            }
        }
        const int row = placed.top() + 16;
        int whiteFromRight = 0;
        while (whiteFromRight < edge && shown.pixel(edge - whiteFromRight, row) == qRgb(255, 255, 255))
            ++whiteFromRight;
        int cardWhite = 0;
        for (int x = placed.left(); x <= placed.right(); ++x)
            cardWhite += shown.pixel(x, row) == qRgb(255, 255, 255) ? 1 : 0;
        QVERIFY2(cardWhite * 2 > placed.width(), qPrintable(QString::number(cardWhite)));
        QVERIFY2(whiteFromRight >= 12 && whiteFromRight < edge - placed.right(),
                 qPrintable(QString::number(whiteFromRight)));
    }

    // The side menu pulled out as a page's drawer at 414: beside the menu the
    // page shows through dimmed, and the menu itself is drawn on its beige.
    // The picture goes to screenshots/ for people to look at.
    void theDrawerDimsThePageBesideIt() {
        app = std::make_unique<MyApp>();
        app->start();
        QWidget *window = app->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->width(), 414);
        auto *main = new MainScreen(
            signedIn("lifestyle", makeAuth(QDateTime::currentDateTimeUtc().addSecs(3600))));
        app->navigator()->push(main);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 30000);
        QTest::qWait(300);
        const QImage before = screenAt(onScreen(window));
        QWidget *page = main->pageScreen();
        dragOver(page, QPoint(4, 400), QPoint(300, 400));
        auto *drawer = page->findChild<Drawer *>();
        QVERIFY(drawer);
        QTRY_VERIFY_WITH_TIMEOUT(drawer->isOpen(), 30000);
        QTest::qWait(300);
        const QImage after = screenAt(onScreen(window));
        saveScreenshot(after, outputDir, QStringLiteral("display_drawer_414.png"));

        // The drawer covers the page; the bottom bar beneath it is the main
        // screen's and stays as it was.
        const QRect area(page->mapTo(window, QPoint()), page->size());
        const QRect panel(drawer->panel()->mapTo(window, QPoint()), drawer->panel()->size());
        QCOMPARE(panel.width(), Drawer::maxWidth);
        const Dimming d =
            compare(before.copy(area), after.copy(area), panel.translated(-area.topLeft()),
                    colour(argb::barrier));
        QVERIFY2(d.before > 120, qPrintable(describe(d)));
        QVERIFY2(d.dimmed * 100 >= d.sampled * 97, qPrintable(describe(d)));
        // The menu's beige ground, and its dark letters on it.
        const Tones menu = tonesOf(after.copy(panel));
        QVERIFY2(menu.grey > 180 && menu.dark > 0.5, qPrintable(describe(menu)));
        QCOMPARE(after.pixel(panel.left() + 5, panel.center().y()), panelBgColor().rgb());
    }

    // The Gender list of the setup form, open over the form.
    void dropDownListIsReadable() {
        InitialSetupDesktop *form = openSetupForm();
        QVERIFY(form);
        auto *gender = form->findChild<QComboBox *>(QStringLiteral("gender"));
        gender->showPopup();
        QWidget *popup = gender->view()->window();
        QVERIFY(popup != app->window());
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::qWait(400); // an opening animation, where the desktop has one
        const QRect list = onScreen(popup);
        saveScreenshot(screenAt(onScreen(app->window()).united(list)), outputDir,
                       QStringLiteral("display_setup_gender_list.png"));
        // Light ground and dark letters, as on the form.
        const Tones shown = tonesOf(screenAt(list));
        QVERIFY2(shown.grey > 180, qPrintable(describe(shown)));
        QVERIFY2(shown.dark > 0.5, qPrintable(describe(shown)));
        gender->hidePopup();
    }

    // A tooltip of the form (the drop-down's clear button): its grey ground
    // with white letters.
    void toolTipIsReadable() {
        InitialSetupDesktop *form = openSetupForm();
        QVERIFY(form);
        auto *clear = form->findChild<QToolButton *>(QStringLiteral("genderClear"));
        QVERIFY(clear);
        QToolTip::showText(clear->mapToGlobal(clear->rect().bottomLeft()), clear->toolTip(), clear);
        const auto shownTip = []() -> QWidget * {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("QTipLabel") && widget->isVisible())
                    return widget;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(), 30000);
        QWidget *tip = shownTip();
        QVERIFY(QTest::qWaitForWindowExposed(tip));
        QTest::qWait(300);
        saveScreenshot(screenAt(onScreen(app->window()).united(onScreen(tip))), outputDir,
                       QStringLiteral("display_setup_tooltip.png"));
        const Tones shown = tonesOf(screenAt(onScreen(tip)));
        QVERIFY2(shown.grey > 60 && shown.grey < 160, qPrintable(describe(shown)));
        QVERIFY2(shown.light > 3, qPrintable(describe(shown)));
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestDisplayOverlays)
#include "test_display_overlays.moc"
