// Pictures of the data updates table and the update file viewer at a phone's
// and a desktop's width, for people to look at, each checked not to be blank.
#include "kit_fixture.h"
#include "readable_texts.h"
#include "screenshots.h"
#include "shell_fixture.h"

#include "screens/settings/data_update.h"
#include "screens/settings/update_file_viewer.h"
#include "utils/theme.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace plovar;
using namespace plovar::test;

namespace {

const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);

// Newest first, and each name's stamp agrees with the time shown beside it: 20240302T101500 is
// 2024/03/02 at 10:15:00.
const QList<models::UpdateFileEntry> files{
    {"medical_20240302T101500.ttl", "2024/03/02 at 10:15:00", "Communicare"},
    {"medical_20240301T090000.ttl", "2024/03/01 at 09:00:00", "Communicare"},
    {"medical_20231130T235959.ttl", "2023/11/30 at 23:59:59", "Communicare"},
};

// An update file as the clinic writes it (the values are random Base64).
QString updateFileText() {
    // Repeatable filler rather than real ciphertext: byte i is (i * 37 + 11) % 251, so the bytes
    // start 11, 48, 85 and wrap at i = 7 (270 becomes 19). Each run therefore draws the same text.
    const auto b64 = [](int bytes) {
        QByteArray data(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            data[i] = char((i * 37 + 11) % 251);
        return QString::fromLatin1(data.toBase64());
    };
    // The Base64 lengths decide how much the viewer has to wrap: 256, 16 and 720 bytes become 344,
    // 24 and 960 characters.
    return QStringLiteral("@prefix : <#>.\n@prefix upd: <https://clinic.example/update#>.\n"
                          ":file upd:encryptSessionKey \"%1\";\n    upd:ivz \"%2\";\n"
                          "    upd:encryptVal \"%3\".")
        .arg(b64(256), b64(16), b64(720));
}

} // namespace

class TestDataUpdateScreenshots : public QObject {
    Q_OBJECT
    FakeServices fake;

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        shellServices() = fake.services();
    }
    // The installed services come from the member `fake`, so the defaults are put back before this
    // object goes.
    void cleanupTestCase() { shellServices() = defaultShellServices(); }

    void theTableAndTheViewer_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void theTableAndTheViewer() {
        QFETCH(int, width);
        KitWindow window(width);
        // The login ends an hour after the fake clock's time, not the real one.
        const AuthDataPtr auth = makeAuth(fake.now.addSecs(3600));
        auto *layout = new QVBoxLayout(window.page);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the table to the layout makes the page its parent, which then deletes it.
        layout->addWidget(new DataUpdate(files, testWebId, auth, {}));
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QTest::qWait(50);
        QImage table = window.widget.grab().toImage();
        verifyNotBlank(table);
        saveScreenshot(table, outputDir, QStringLiteral("update_table_%1.png").arg(width));
        // Checked after the picture is saved, so a failure here still leaves one to look at.
        PLOVAR_VERIFY_READABLE(&window.widget);

        displayFileContent(window.page, updateFileText(), {}, signedIn("setting", auth));
        // The viewer must already be the top route when displayFileContent returns, as no events
        // are run in between; any other route gives null and fails the row.
        auto *viewer = qobject_cast<UpdateFileViewer *>(window.navigator->top());
        QVERIFY(viewer);
        QTest::qWait(100);
        const QImage image = withDialog(window.widget, viewer);
        verifyNotBlank(image);
        saveScreenshot(image, outputDir, QStringLiteral("update_viewer_%1.png").arg(width));
        PLOVAR_VERIFY_READABLE(viewer);
    }
};

QTEST_MAIN(TestDataUpdateScreenshots)
#include "test_data_update_screenshots.moc"
