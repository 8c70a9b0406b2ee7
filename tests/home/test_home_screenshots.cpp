// Pictures of the home page for people to look at, at the four width classes
// and with the trial dialog. Each is checked not to be blank. Run under
// xvfb-run with QT_QPA_PLATFORM=xcb for pictures from a real X display.
#include "home_fixture.h"
#include "readable_texts.h"
#include "screenshots.h"

#include "screens/profile/profile_page.h"
#include "utils/theme.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace plovar;
using namespace plovar::test;

// Draws the home page and the trial dialog in real windows, saves each as a PNG, and fails if a
// picture is blank or, for the page, if the readability check fails. initTestCase fills the shared
// AppState once and the later tests read it. trialDialog changes that state and doesn't put it
// back, so it has to stay after the page pictures; Qt Test runs the slots in the order they are
// declared.
class TestHomeScreenshots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        models::AppState &state = models::AppState::instance();
        state.profData() = sampleProfile();
        // trialDialog clears this flag and then waits for a dialog, so setting it here keeps that
        // dialog off the page pictures.
        state.setMissingDataShown(true);
        state.setNextAppointAlert(false);
        state.setUpdateFiles({{}, {"clinic_20240101T090000.ttl"}});
        models::RecordMap record{
            {"commentDoctor", QString("KTAYLOR")},
            {"commentGPMP", QString("Walk 30 minutes a day.[\\, n][\\, n]Check your feet each "
                                    "evening.")},
            {"commentPatAdvice", QString("Drink water through the day.")}};
        // Only the record carries data; the other two maps are empty but keep their own types
        // inside the variants.
        state.setMedicalDataInfo({QVariant::fromValue(record),
                                  QVariant::fromValue(models::SeeAndDoMap()),
                                  QVariant::fromValue(models::SeriesMap())});
    }

    void profilePage_data() {
        QTest::addColumn<int>("width");
        // 1029 and 1030 are one pixel apart, so a layout that switches between them shows in two
        // neighbouring pictures.
        for (int width : {414, 1029, 1030, 1200})
            QTest::addRow("%d", width) << width;
    }
    void profilePage() {
        QFETCH(int, width);
        HomeWindow window(width, 873);
        // The offset is 259200 + 18000 = 277200 seconds, three days and five hours.
        auto *page = new ProfilePage(
            offlineArgs(), appointmentIn(3 * 24 * 3600 + 5 * 3600, "Room 4, Corlin Street"));
        window.navigator->push(page);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // Exposure only says that the window is on screen; the wait runs the event loop so that
        // late layout and painting get into the picture.
        QTest::qWait(200);
        const QString platform = QGuiApplication::platformName();
        QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        saveScreenshot(image, PLOVAR_SCREENSHOT_DIR,
                       QStringLiteral("%1-home-%2.png").arg(platform).arg(width));
        PLOVAR_VERIFY_READABLE(&window.widget);
        // The rest of the page, scrolled down.
        auto *scroll = page->findChild<QScrollArea *>("profileScroll");
        // The maximum is known only once the page has been laid out, so this comes after the first
        // picture.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(100);
        image = window.widget.grab().toImage();
        verifyNotBlank(image);
        saveScreenshot(image, PLOVAR_SCREENSHOT_DIR,
                       QStringLiteral("%1-home-%2-end.png").arg(platform).arg(width));
        PLOVAR_VERIFY_READABLE(&window.widget);
    }

    void trialDialog() {
        models::AppState::instance().setMissingDataShown(false);
        HomeWindow window(414, 873);
        window.navigator->push(new ProfilePage(offlineArgs(), std::nullopt));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // The page itself may be on top at first, for which the cast gives null; polling goes on
        // until a dialog has taken its place.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QDialog *>(window.navigator->top()), 30000);
        auto *dialog = qobject_cast<QDialog *>(window.navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        QTest::qWait(150);
        const QImage image = withDialog(window.widget, dialog);
        verifyNotBlank(image);
        saveScreenshot(image, PLOVAR_SCREENSHOT_DIR,
                       QGuiApplication::platformName() + "-home-trial-dialog.png");
    }
};

QTEST_MAIN(TestHomeScreenshots)
#include "test_home_screenshots.moc"
