// Pictures of the shared page controls for people to look at: the popup, the
// explanation dialog, the new-updates notice and a page of the small controls
// (no-data notice, address link, audio buttons, data table). Each is checked
// not to be blank. Run under xvfb-run with QT_QPA_PLATFORM=xcb for pictures
// from a real X display.
#include "kit_fixture.h"
#include "readable_texts.h"
#include "screenshots.h"

#include "utils/audio_explanation.h"
#include "utils/theme.h"
#include "utils/touch_finger_markdown.h"
#include "utils/update_file_dialog.h"
#include "widgets/address_link.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/data_table.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/plain_label.h"
#include "widgets/show_popup.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace plovar;
using namespace plovar::test;

namespace {

// The platform name leads the file name, so runs on different platforms do not overwrite each
// other's pictures: "popup" becomes "xcb-popup.png" under xcb.
QString shotName(const QString &name) {
    return QGuiApplication::platformName() + "-" + name + ".png";
}

void save(const QImage &image, const QString &name) {
    saveScreenshot(image, QStringLiteral(PLOVAR_SCREENSHOT_DIR), shotName(name));
}

// Takes the picture for the dialog tests, which call it right after opening their dialog. When the
// top of the navigator is not a QDialog the cast gives null, the wait is skipped and the null goes
// on to withDialog.
QImage withTopDialog(KitWindow &window) {
    auto *dialog = qobject_cast<QDialog *>(window.navigator->top());
    // The wait runs the event loop, so a dialog that opens through queued events gets its turn.
    // Its result is dropped: a dialog that stays hidden does not end the test here.
    if (dialog)
        (void)QTest::qWaitFor([dialog] { return dialog->isVisible(); });
    // Let the layouts settle as they do on screen.
    QTest::qWait(100);
    return withDialog(window.widget, dialog);
}

// A page of text for the dialogs to stand over.
void fillPage(KitWindow &window) {
    // Giving the page to the constructor installs the layout on it. A widget takes one layout
    // only, so this is called once per window, and smallControls, which lays out its page itself,
    // does not call it.
    auto *layout = new QVBoxLayout(window.page);
    for (int i = 0; i < 6; ++i)
        layout->addWidget(plainLabel("Appointments and medications of the patient, line " +
                                         QString::number(i + 1),
                                     18, QFont::Normal, Qt::black, window.page));
    // The stretch takes the spare height, which keeps the six lines together at the top.
    layout->addStretch(1);
}

} // namespace

// Each test builds its own window, so no dialog is carried from one picture to the next. The
// dialog tests show the window first and open the dialog on it once it is exposed.
class TestKitScreenshots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyAppTheme(*qApp); }

    void popup() {
        KitWindow window;
        fillPage(window);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        showPopup(window.page, "Warning!", "Cannot launch google map!");
        const QImage image = withTopDialog(window);
        verifyNotBlank(image);
        save(image, "popup");
        PLOVAR_VERIFY_READABLE(window.navigator->top());
    }

    void explanationDialog() {
        KitWindow window;
        fillPage(window);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        // The Note value holds an HTML tag and a link in markdown form, so the picture shows how
        // the dialog treats markup that comes in with the data.
        showMarkdownDialog(
            window.page, "BMI (Body Mass Index)",
            "Body mass index compares your weight with your height. A value "
            "between *18.5* and *25* is in the healthy range.",
            "kg/m2",
            LatestData{{"Date", "2024-03-05"}, {"BMI", "24.57"}, {"Note", "<b>x</b> [x](y)"}});
        const QImage image = withTopDialog(window);
        verifyNotBlank(image);
        save(image, "explanation-dialog");
        PLOVAR_VERIFY_READABLE(window.navigator->top());
        // On a real display, also the screen as it shows the window and its dialog.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // The frame geometry takes in the title bar and borders that the window manager draws.
            // Window id 0 makes grabWindow copy that area from the screen itself, with whatever
            // lies over it.
            const QRect frame = window.widget.frameGeometry();
            const QImage screen =
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .toImage();
            verifyNotBlank(screen);
            save(screen, "explanation-dialog-screen");
        }
    }

    void updateNotice() {
        KitWindow window;
        fillPage(window);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        updateFileDialog(window.page, kitAuth(), kitWebId, {});
        const QImage image = withTopDialog(window);
        verifyNotBlank(image);
        save(image, "update-notice");
        PLOVAR_VERIFY_READABLE(window.navigator->top());
    }

    void smallControls() {
        // Declared before the window, so it is destroyed after it.
        RecordingServices services;
        // This setting belongs to no window, so it is put to a known value before the audio
        // buttons are built.
        setAnyAudioPlaying(false);
        KitWindow window(414, 700);
        auto *column = new QVBoxLayout(window.page);
        column->setContentsMargins(16, 24, 16, 16);
        column->setSpacing(18);
        column->addWidget(dataUnavailableIcon("appointment"), 0, Qt::AlignHCenter);

        auto *address = new QHBoxLayout;
        address->addWidget(plainLabel("Location:", 16, QFont::Bold, Qt::black, window.page));
        // Stretch 1 gives this link the spare width; the "N/A" one beside it keeps its own, so a
        // real place and a missing one show in one row.
        address->addWidget(
            addressLink("Corlin Street ", window.page, kitWebId, kitAuth(), "Appointment", 14), 1);
        address->addWidget(addressLink("N/A", window.page, kitWebId, kitAuth(), "Appointment", 14));
        column->addLayout(address);

        auto *audio = new QHBoxLayout;
        // The two icons differ only in the first argument, which puts both variants side by side.
        audio->addWidget(new AudioIconWithTooltip(false, {}, window.page));
        audio->addWidget(new AudioIconWithTooltip(true, {}, window.page));
        audio->addWidget(touchFingerOvalMarkdown(window.page, "BMI", "Explained.", "kg/m2", {}));
        audio->addStretch(1);
        column->addLayout(audio);

        auto *table = new DataTable({"Metric", "Latest", "Typical"}, window.page);
        table->addTextRow({"ACR", "3.1 mg/mmol", "0 - 35"}, {0});
        table->addTextRow({"HbA1c", "No record", "20 - 140"}, {0});
        table->addTextRow({"Hearing Assessment", "<b>Normal</b> for both ears", "N/A"}, {0});
        // Fitted after the last row, so that all three rows are there to be measured.
        table->fitToContents();
        column->addWidget(table);
        column->addStretch(1);

        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QTest::qWait(50);
        // No dialog is open here, so the window is grabbed directly, without withTopDialog.
        const QImage image = window.widget.grab().toImage();
        verifyNotBlank(image);
        save(image, "small-controls");
        PLOVAR_VERIFY_READABLE(&window.widget);
    }
};

QTEST_MAIN(TestKitScreenshots)
#include "test_kit_screenshots.moc"
