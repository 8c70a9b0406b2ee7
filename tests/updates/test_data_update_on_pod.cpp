// The Updates tab on a real pod, through the app's window: the list of the
// clinic's update files, the viewer and its DECRYPT, applying an update to
// the clinic record, deleting a file, and what every failure leaves behind.
#include "clinic_update.h"
#include "wait.h"
#include "road_fixture.h"
#include "screenshots.h"
#include "updates_tab.h"

#include "medical/medical_screen.h"
#include "medical/medical_tabs.h"
#include "medical/sub_pages/health_metrics.h"
#include "screens/settings/data_update.h"
#include "screens/settings/data_update_screen.h"
#include "screens/settings/update_file_action.h"
#include "screens/settings/setting_screen.h"
#include "screens/settings/update_file_viewer.h"
#include "utils/theme.h"
#include "widgets/action_dialog.h"
#include "widgets/data_table.h"
#include "widgets/err_card.h"

#include <models/common/enc_values.h>
#include <models/common/pod_layout.h>
#include <models/common/update_apply.h>
#include <models/common/update_decryption.h>
#include <models/rdf/medical_data.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QToolButton>

using namespace plovar;
using namespace plovar::test;
using models::AppState;

namespace {

// Ends in a slash because it serves both as the container to list and as the prefix of a file
// name. recordFolder has none, and its users add "/communicare.ttl" themselves.
const QString updatesFolder = QStringLiteral("solid-health/updates/");
const QString recordFolder = QStringLiteral("solid-health/medical");
const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);

// The plain Turtle of an update: one appointment and one medication. The location goes into a
// quoted literal without escaping, so a caller that wants quotes in it must pass them already
// escaped. Giving each test its own location shows which update a record came from.
QString clinicContent(const QString &location) {
    return QStringLiteral("@prefix sh-data: <https://clinic.example/data#>.\n"
                          "@prefix med: <https://clinic.example/medical#>.\n"
                          "sh-data:AppointmentEntry-41 med:location \"%1\"; med:dateTime "
                          "\"2026-06-01T09:15:00\"; med:provider \"Dr Okafor\".\n"
                          "sh-data:MedicationEntry-8 med:medication \"Ramipril\".\n")
        .arg(location);
}

// An HbA1c reading of the clinic record.
QString hbA1cLine(const QString &value) {
    return QStringLiteral("sh-data:HbA1c-1 med:value \"%1\"; med:observedTime "
                          "\"2024-02-01T00:00:00\".\n")
        .arg(value);
}

// Matches by the end of the path, so a bare file name is enough to pick the request to refuse. The
// method has to match as well, which lets a test block the DELETE of a file while its GET still
// passes.
bool isOn(const QByteArray &method, const QNetworkRequest &request, const QByteArray &want,
          const QString &pathEnd) {
    return method == want && request.url().path().endsWith(pathEnd);
}

} // namespace

// One account and one pod serve all tests, set up in initTestCase(). init() then brings back the
// starting state before each test and each data row: no refusals, the right security key in the
// store, an empty updates folder. The clinic record is not reset, so a test that compares it must
// read it first or write its own content.
class TestDataUpdateOnPod : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    // Holds the app with its window and navigator, and the key store from which the app takes the
    // security key. It is created once, so a window size changed by one test is still there for
    // the next.
    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    MainScreenArgs signedIn;
    // The public half of the key pair with which session keys are wrapped for this pod. It is
    // empty until initTestCase() has read it, and putUpdate() dereferences it without a check.
    std::optional<pod_crypto::RsaPublicKey> transferKey;

    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }
    // The file's text as it lies on the pod, still encrypted where the app encrypts. Comparing it
    // shows even a rewrite that leaves the decrypted content the same.
    QString raw(const QString &path) const { return readAs(*signedIn.authData, url(path)); }
    // Reads the clinic record as plain text, decrypted with the key from input and not with the
    // one in the store. It therefore still works in a test that has put a wrong key in the store.
    QString record() const {
        return decryptDataFile(*signedIn.authData, account.webId, recordFolder, "communicare.ttl",
                               input.key);
    }
    QStringList updateFiles() const { return listing(*signedIn.authData, url(updatesFolder)); }
    QString activityLog() const { return raw(models::layout::activityLogPath()); }

    // Acts as the clinic: encrypts the content under the session key, wraps that key with
    // transferKey and uploads the file. The expected 201 means that the file was created, so the
    // name must not be in the folder yet; init() sees to that.
    void putUpdate(const QString &name, const QByteArray &sessionKey, const QString &content) {
        QCOMPARE(
            requestAs(signedIn.authData.get(), "PUT", url(updatesFolder + name),
                      clinicUpdateFileText(*transferKey, sessionKey, content.toUtf8()).toUtf8()),
            201);
    }
    // Deletes by the folder's own listing, so helper files such as updateTime.ttl and notes.ttl go
    // as well as the updates.
    void removeUpdates() {
        for (const QString &name : updateFiles())
            requestAs(signedIn.authData.get(), "DELETE", url(updatesFolder + name));
    }

    // A new Updates tab on the app's window, once its list has loaded.
    DataUpdate *openUpdates() { return openUpdatesTab(road->navigator(), signedIn); }

    // Presses the row's view button and looks every 20 ms for the viewer on top of the stack,
    // since the file is read from the pod first. After 30 seconds it gives null, which the caller
    // has to check.
    UpdateFileViewer *openViewer(DataUpdate *page, const QString &name) {
        page->findChild<QPushButton *>("view:" + name)->click();
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (auto *viewer = topAs<UpdateFileViewer>(road->navigator()))
                return viewer;
            plovar::test::waitForEvents(20);
        }
        return nullptr;
    }

    // Presses a row's button, confirms, and waits for the end of the action;
    // answers the busy dialog's text as it was shown.
    QString confirmAndWait(DataUpdate *page, const QString &button, const QString &name) {
        QString busyText;
        // The busy dialog is gone by the time the action ends, so its text is caught on the route
        // change that brings it up. The connection must exist before the button is pressed.
        auto watch = connect(road->navigator(), &Navigator::routesChanged, this, [&] {
            if (auto *busy = topAs<BusyDialog>(road->navigator()))
                busyText = busy->findChild<QLabel *>("busyMessage")->text();
        });
        QSignalSpy finished(page, &DataUpdate::actionFinished);
        // The update button is a QPushButton and the delete button a QToolButton, both named
        // "action:file". The first lookup finds nothing for a delete, and the second one takes
        // over.
        if (auto *push = page->findChild<QPushButton *>(button + ":" + name))
            push->click();
        else
            page->findChild<QToolButton *>(button + ":" + name)->click();
        auto *confirm = topAs<ActionDialog>(road->navigator());
        // Answers with a text that no busy dialog shows, so a missing confirmation is told apart
        // from an action that showed no dialog.
        if (!confirm)
            return QStringLiteral("<no confirmation>");
        confirm->actionButton(0)->click();
        finished.wait(90000);
        // The lambda holds references to this function's locals, so it has to be disconnected
        // before they go out of scope.
        disconnect(watch);
        return busyText;
    }

    // Every file an update action reads or writes, byte for byte.
    QStringList snapshot(const QString &name) const {
        return {raw(recordFolder + "/communicare.ttl"), raw(models::layout::indKeysPath()),
                raw(models::layout::encKeysPath()), raw(updatesFolder + name)};
    }

private slots:
    // The order matters: the network manager is in place before the first request, the server runs
    // before the account is made, and the pod is set up before its key file is read for
    // transferKey.
    void initTestCase() {
        applyAppTheme(*qApp);
        solid_oidc::setNetworkAccessManager(&network);
        // Starts the shared server if it is not running already.
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        account = SolidServer::shared().createAccount("updates");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        const QString keys = raw(models::layout::encKeysPath());
        // Opens the pod's transfer key with the security key and keeps the public part alone,
        // which is what a clinic would encrypt with.
        transferKey =
            models::openFileTransferKey(models::readEncKeysValues(keys), input.key).publicKey();
    }
    // A refusal or a wrong key left by the test before would break the next one, also when that
    // test stopped halfway at a failed check. The refusal is lifted first, because removeUpdates()
    // needs its requests to pass.
    void init() {
        network.refuse = nullptr;
        road->store->set(account.webId, input.key);
        removeUpdates();
    }
    void cleanupTestCase() { road.reset(); }

    // The files are put up out of order, so the sorting has to come from the page. The time is
    // read from the name: 20240302T101500 becomes "2024/03/02 at 10:15:00". notes.ttl and
    // updateTime.ttl lie in the same folder but must not appear as rows.
    void theTableListsTheUpdatesNewestFirst() {
        putUpdate("medical_20240301T090000.ttl", "a-key-of-twenty-four-byt", clinicContent("A"));
        putUpdate("medical_20240302T101500.ttl", "sixteen-byte-key", clinicContent("B"));
        putUpdate("medical_20231130T235959.ttl", "a-session-key-of-thirty-two-byte",
                  clinicContent("C"));
        putUpdate("notes.ttl", "sixteen-byte-key", clinicContent("D"));
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url(updatesFolder + "updateTime.ttl"),
                           "<#t> <#at> \"20240302T101500\"."),
                 201);
        DataUpdate *page = openUpdates();
        QVERIFY(page && page->table());
        DataTable *table = page->table();
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows << table->item(row, 1)->text() + " | " + table->item(row, 3)->text();
        QCOMPARE(rows, (QStringList{"2024/03/02 at 10:15:00 | medical_ 20240302T101500.ttl",
                                    "2024/03/01 at 09:00:00 | medical_ 20240301T090000.ttl",
                                    "2023/11/30 at 23:59:59 | medical_ 20231130T235959.ttl"}));
        // The log entry can reach the pod after the page is shown, so the file is read again until
        // it is there.
        QTRY_VERIFY_WITH_TIMEOUT(activityLog().contains(";Privacy;Updates;goto-new-page"), 20000);
    }

    // The folder holds updateTime.ttl and nothing else. That file is no update, so the page must
    // show the card in place of a table without rows.
    void anEmptyFolderShowsTheNoDataCard() {
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url(updatesFolder + "updateTime.ttl"),
                           "<#t> <#at> \"20240302T101500\"."),
                 201);
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        QVERIFY(!page->table());
        QVERIFY(page->findChild<ErrCard *>());
    }

    // The length of the session key decides the AES variant: 16 bytes give AES-128, 24 give
    // AES-192 and 32 give AES-256. The viewer has to cope with all three.
    void viewAndDecryptShowTheClinicTurtle_data() {
        QTest::addColumn<QByteArray>("sessionKey");
        QTest::newRow("AES-128") << QByteArray("sixteen-byte-key");
        QTest::newRow("AES-192") << QByteArray("a-key-of-twenty-four-byt");
        QTest::newRow("AES-256") << QByteArray("a-session-key-of-thirty-two-byte");
    }
    // Follows the toggle button through a full round: stored text, DECRYPT, clinic Turtle,
    // ENCRYPT, stored text again. The row's name goes into the content as the location, so each
    // data row has its own plain text to find.
    void viewAndDecryptShowTheClinicTurtle() {
        QFETCH(QByteArray, sessionKey);
        const QString name = QStringLiteral("medical_20240302T101500.ttl");
        const QString content = clinicContent(QString::fromLatin1(QTest::currentDataTag()));
        putUpdate(name, sessionKey, content);
        // The encrypted value as read straight from the pod, independent of the viewer, to compare
        // with what the viewer shows before and after.
        const QString stored = models::readUpdateFileValues(raw(updatesFolder + name)).encryptVal;
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        UpdateFileViewer *viewer = openViewer(page, name);
        QVERIFY(viewer);
        QStringList names;
        for (const models::FileStatement &entry : viewer->entries())
            names << entry.name;
        QCOMPARE(names, (QStringList{"encryptSessionKey", "ivz", "encryptVal"}));
        const int row = viewer->valueRow();
        QCOMPARE(row, 2);
        // Looks the cell widget up anew at each call, so the checks still hold if the toggle puts
        // another widget in the cell.
        const auto shown = [&] {
            return qobject_cast<QPlainTextEdit *>(viewer->table()->cellWidget(row, 1))
                ->toPlainText();
        };
        QCOMPARE(shown(), stored);

        QSignalSpy finished(viewer, &UpdateFileViewer::decryptFinished);
        viewer->toggleButton()->click();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(shown(), content);
        QCOMPARE(viewer->toggleButton()->text(), QStringLiteral("ENCRYPT"));
        QCOMPARE(viewer->table()->rowHeight(row), 350);
        // The pictures and frame sizes do not depend on the key length, so one data row is enough
        // for them.
        if (QTest::currentDataTag() == QLatin1String("AES-256")) {
            for (int width : {414, 1200}) {
                road->app->window()->resize(width, 873);
                // The expected frame is 80 % of the window but leaves at least 128 pixels free. At
                // 414 that is min(331, 286) = 286, at 1200 it is min(960, 1072) = 960, so the two
                // widths cover both sides of the minimum.
                const int frame = qMin(int(0.8 * width), width - 128);
                QTRY_COMPARE_WITH_TIMEOUT(viewer->findChild<QWidget *>("fileContentFrame")->width(),
                                          frame, 30000);
                QTRY_VERIFY_WITH_TIMEOUT(
                    viewer->findChild<QWidget *>("actionDialogBox")->width() > frame, 30000);
                QTest::qWait(100);
                const QImage image = withDialog(*road->app->window(), viewer);
                verifyNotBlank(image);
                saveScreenshot(image, outputDir,
                               QStringLiteral("update_viewer_decrypted_%1.png").arg(width));
            }
            // Back to the narrow width, because the window is shared with the tests that follow.
            road->app->window()->resize(414, 873);
        }

        // ENCRYPT reads nothing and shows the stored text again.
        const qsizetype mark = network.seen.size();
        viewer->toggleButton()->click();
        QCOMPARE(shown(), stored);
        QCOMPARE(viewer->toggleButton()->text(), QStringLiteral("DECRYPT"));
        QCOMPARE(network.seen.size(), mark);
        viewer->actionButton(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!topAs<UpdateFileViewer>(road->navigator()), 30000);
        // Polled, like the other log checks, since the entry is written apart from the steps the
        // user sees.
        QTRY_VERIFY_WITH_TIMEOUT(activityLog().contains(";Updates;View-update;view-data"), 20000);
    }

    // Opening a file shows its stored values and needs no key, so the viewer appears even with a
    // wrong one in the store. The failure comes at DECRYPT, which reports false and leaves both
    // the button and the text as they were.
    void decryptWithAWrongKeyChangesNothing() {
        const QString name = QStringLiteral("medical_20240302T101500.ttl");
        putUpdate(name, "sixteen-byte-key", clinicContent("E"));
        road->store->set(account.webId, QStringLiteral("not the key"));
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        UpdateFileViewer *viewer = openViewer(page, name);
        QVERIFY(viewer);
        const QString stored = viewer->entries().at(viewer->valueRow()).value;
        QSignalSpy finished(viewer, &UpdateFileViewer::decryptFinished);
        viewer->toggleButton()->click();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(viewer->toggleButton()->text(), QStringLiteral("DECRYPT"));
        QCOMPARE(qobject_cast<QPlainTextEdit *>(viewer->table()->cellWidget(viewer->valueRow(), 1))
                     ->toPlainText(),
                 stored);
        viewer->actionButton(1)->click();
    }

    void aViewThatIsRefusedShowsTheError() {
        const QString name = QStringLiteral("medical_20240302T101500.ttl");
        putUpdate(name, "sixteen-byte-key", clinicContent("F"));
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        // Set after the page has loaded, so that just the view's read fails. The name is captured
        // by value, because the function stays installed on the network after this test returns,
        // until init() clears it.
        network.refuse = [name](const QByteArray &method, const QNetworkRequest &request) {
            return isOn(method, request, "GET", name);
        };
        page->findChild<QPushButton *>("view:" + name)->click();
        QTRY_VERIFY_WITH_TIMEOUT(topAs<AlertDialog>(road->navigator()), 30000);
        QCOMPARE(road->takeAlert(),
                 QStringLiteral("Something went wrong! Please try again in a while."));
    }

    // A file in the updates folder that is not Turtle at all: View and Update
    // say the same, that it is damaged, and nothing changes.
    void aFileThatIsNotTurtleIsDamagedToViewAndToUpdate() {
        const QString name = QStringLiteral("medical_20240305T101500.ttl");
        // Uploaded as text/plain, since the body does not parse as Turtle. It has the name of an
        // update, so the page lists it and offers both buttons.
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url(updatesFolder + name),
                           "Room 9 at ten; { not Turtle", "text/plain"),
                 201);
        const QStringList before = snapshot(name);
        // The log is kept to count its entries: earlier tests may have logged updates of their
        // own, so the check is that the number did not grow, not that it is zero.
        const QString log = activityLog();
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        page->findChild<QPushButton *>("view:" + name)->click();
        QTRY_VERIFY_WITH_TIMEOUT(topAs<AlertDialog>(road->navigator()), 30000);
        QVERIFY(!road->navigator()->findChild<UpdateFileViewer *>());
        QCOMPARE(road->takeAlert(), QLatin1String(update_text::updateUnreadable));

        // The update stops at the unreadable file after the confirmation, so the usual helper
        // works here and the alert is what is left on top.
        confirmAndWait(page, "update", name);
        QCOMPARE(road->takeAlert(), QLatin1String(update_text::updateUnreadable));
        QCOMPARE(snapshot(name), before);
        QCOMPARE(activityLog().count(";Updates;Update-comm-data"),
                 log.count(";Updates;Update-comm-data"));
    }

    // Walks the whole path of a successful update: a cancelled confirmation, the confirmed action,
    // the record on the pod, the state held in the app and the pages that show it. The app state
    // is filled with older data first, so any page still using it would show the wrong values.
    void applyingAnUpdateReplacesTheRecordAndRemovesTheFile() {
        const QString name = QStringLiteral("medical_20240302T101500.ttl");
        const QString older = QStringLiteral("medical_20240101T080000.ttl");
        // The update brings a new HbA1c; the app state holds the old record's.
        const QString content = clinicContent(QStringLiteral("Reef Clinic \\\"Room 3\\\"")) +
                                hbA1cLine(QStringLiteral("61"));
        putUpdate(name, "a-session-key-of-thirty-two-byte", content);
        putUpdate(older, "sixteen-byte-key", clinicContent("old"));
        models::updateMedicalInfoMap(clinicContent("before") + hbA1cLine(QStringLiteral("48")),
                                     AppState::instance());
        // Confirms that the old data is really in place: the appointment, the medication and the
        // HbA1c reading make three entries.
        QCOMPARE(AppState::instance().medicalDataInfo().size(), 3);
        AppState::instance().setMedicalTabIndex(1); // Appointments
        // Each encryption is expected to use a new IV. A different one after the update shows that
        // the record was encrypted afresh and did not reuse the old value.
        const QString ivBefore = models::readEnvelope(raw(recordFolder + "/communicare.ttl")).ivz;
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        // Spans both the cancelled and the confirmed attempt, so the later size of 1 also shows
        // that cancelling did not report a finished action.
        QSignalSpy finished(page, &DataUpdate::actionFinished);
        page->findChild<QPushButton *>("update:" + name)->click();
        auto *confirm = topAs<ActionDialog>(road->navigator());
        QVERIFY(confirm);
        QCOMPARE(
            QTextDocumentFragment::fromHtml(confirm->findChild<QLabel *>("confirmText")->text())
                .toPlainText(),
            "Are you sure you want to replace current data with new data in file " + name + "?");
        confirm->reject();
        // With the dialog gone the top of the stack is a page again. Pressing the button earlier
        // could find the old dialog still on top.
        QTRY_COMPARE_WITH_TIMEOUT(road->navigator()->top(), road->navigator()->topPage(), 30000);
        // Becomes null when the page is deleted, which is how the test sees that the Updates page
        // does not linger behind the medical page.
        QPointer<DataUpdate> alive(page);
        const QString busy = confirmAndWait(page, "update", name);
        QCOMPARE(busy, QStringLiteral("Updating data!"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);

        // The medical page opens, with the key found valid.
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("healthdata"), 30000);
        auto *main = topAs<MainScreen>(road->navigator());
        QVERIFY(main);
        QCOMPARE(main->controller()->args().keyValid, std::optional<bool>(true));
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 30000);

        QCOMPARE(record(), content);
        QVERIFY(models::readEnvelope(raw(recordFolder + "/communicare.ttl")).ivz != ivBefore);
        // The applied file is gone both from the pod and from the list the app holds, while the
        // older update stays in both. Applying one file must not clear the folder.
        QCOMPARE(updateFiles(), QStringList{older});
        QCOMPARE(AppState::instance().updateFiles().files, QStringList{older});
        // The medical page reads the new record afresh, and shows its appointment.
        auto *tabs = qobject_cast<MedicalTabs *>(main->pageScreen());
        QVERIFY(tabs);
        QTRY_VERIFY_WITH_TIMEOUT(tabs->currentPage() && tabs->currentPage()->content(), 30000);
        // The pattern leaves out the first letter of the widget's name, so it matches either case
        // of it, and is tied to the end so that an entry such as 410 would not match.
        const auto cards = tabs->currentPage()->content()->findChildren<QWidget *>(
            QRegularExpression("ppointment_AppointmentEntry-41$"));
        QCOMPARE(cards.size(), 1);
        // Gathers the texts of labels and table cells alike, so the check does not depend on which
        // of them shows the provider. A cell without an item counts as empty text.
        const QStringList texts = [&] {
            QStringList all;
            for (const QLabel *label : cards.first()->findChildren<QLabel *>())
                all << label->text();
            for (const DataTable *table : cards.first()->findChildren<DataTable *>())
                for (int row = 0; row < table->rowCount(); ++row)
                    for (int col = 0; col < table->columnCount(); ++col)
                        all << (table->item(row, col) ? table->item(row, col)->text() : "");
            return all;
        }();
        QVERIFY2(texts.join('|').contains("Dr Okafor"), qPrintable(texts.join('|')));
        // Metrics, charts and advice read the new record, not the one held before.
        QTest::mouseClick(tabs->tabBar()->tab(3), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(tabs->currentPage() &&
                                     qobject_cast<HealthMetrics *>(tabs->currentPage()->content()),
                                 30000);
        // The held reading was 48 and the update brings 61, so "HbA1c=61 mmol/mol" can come from
        // the new record alone.
        auto *metrics = qobject_cast<HealthMetrics *>(tabs->currentPage()->content());
        QVERIFY(metrics->table());
        QStringList rows;
        for (int row = 0; row < metrics->table()->rowCount(); ++row)
            rows << metrics->table()->item(row, 0)->text() + '=' +
                        metrics->table()->item(row, 1)->text();
        QVERIFY2(rows.contains("HbA1c=61 mmol/mol"), qPrintable(rows.join(", ")));
        QTRY_VERIFY_WITH_TIMEOUT(activityLog().contains(";Updates;Update-comm-data;edit-data"),
                                 20000);
    }

    // Each row breaks the update at another point: the key from the store, the record's entry in
    // the key index, the update's own content, and the write to the record. All of them must leave
    // the pod's files untouched.
    void aFailedApplyShowsWhyAndKeepsThePod_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong security key")
            << "key" << QStringLiteral("Something went wrong! Please try again");
        QTest::newRow("no per-file key entry")
            << "entry" << QString::fromLatin1(models::message::noIndividualKey);
        QTest::newRow("update not Turtle")
            << "turtle" << QString::fromLatin1(update_text::updateUnreadable);
        // Refused (401), the write's outcome was open: the record's version
        // was made stale, so the update is not in it, and never will be.
        QTest::newRow("write refused") << "write" << QString::fromLatin1(update_text::notApplied);
    }
    void aFailedApplyShowsWhyAndKeepsThePod() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QString name = QStringLiteral("medical_20240303T101500.ttl");
        putUpdate(name, "sixteen-byte-key",
                  fault == "turtle" ? QStringLiteral("Room 9 at ten") : clinicContent("G"));
        const QString keys = raw(models::layout::indKeysPath());
        // The key index is not among the things init() restores, and without the record's entry
        // the later tests could not read or write the record. A scope guard runs on each way out,
        // also when a failed check returns early.
        const auto restore = qScopeGuard([&] {
            if (fault == "entry")
                requestAs(signedIn.authData.get(), "PUT", url(models::layout::indKeysPath()),
                          keys.toUtf8());
        });
        if (fault == "key")
            road->store->set(account.webId, QStringLiteral("not the key"));
        // Rewrites the index without the record's entry. The expected answer is 205, for the file
        // exists already; the 201 in putUpdate() is for a new one.
        if (fault == "entry") {
            QList<models::IndKeyEntry> entries = models::readIndKeyEntries(keys);
            entries.removeIf([](const auto &e) { return e.name.contains("communicare"); });
            QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url(models::layout::indKeysPath()),
                               models::updateIndKeyFileBody(entries).toUtf8()),
                     205);
        }
        // Refuses just the PATCH on the record, so the steps before it, reading and decrypting the
        // update, still succeed.
        if (fault == "write")
            network.refuse = [](const QByteArray &method, const QNetworkRequest &request) {
                return isOn(method, request, "PATCH", "communicare.ttl");
            };
        // Taken after the fault is in place, since the "entry" fault itself changes the key index.
        // What is compared is the effect of the update action alone.
        const QStringList before = snapshot(name);
        const QString log = activityLog();
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        confirmAndWait(page, "update", name);
        QCOMPARE(road->takeAlert(), message);
        // Lifted before the files are compared and before the guard runs, so the test's own
        // requests are not held up.
        network.refuse = nullptr;
        QCOMPARE(snapshot(name), before);
        // The page stays, with the file still listed.
        QCOMPARE(road->navigator()->topPage()->findChild<DataUpdate *>(), page);
        QVERIFY(page->findChild<QPushButton *>("update:" + name));
        QCOMPARE(activityLog().count(";Updates;Update-comm-data"),
                 log.count(";Updates;Update-comm-data"));
    }

    // The delete comes after the record is written, so a refusal there cannot undo the update. The
    // refusal stays on during the last checks, which only read and are not affected by it.
    void anApplyWhoseDeleteIsRefusedKeepsTheFile() {
        const QString name = QStringLiteral("medical_20240304T101500.ttl");
        const QString content = clinicContent(QStringLiteral("Room 11"));
        putUpdate(name, "sixteen-byte-key", content);
        network.refuse = [name](const QByteArray &method, const QNetworkRequest &request) {
            return isOn(method, request, "DELETE", name);
        };
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        confirmAndWait(page, "update", name);
        // The patient is told that the update was applied, and that its file stays.
        QCOMPARE(road->takeAlert(), QString::fromLatin1(update_text::appliedNotRemoved));
        // The record already holds the update; the file is still there to apply again.
        QCOMPARE(record(), content);
        QCOMPARE(updateFiles(), QStringList{name});
    }

    // The record's write is taken, but the record cannot be read back to
    // check it: the patient is told that the update was applied (the record
    // holds it), and its file stays listed.
    void anApplyWhoseReadBackFailsSaysItWasApplied() {
        const QString name = QStringLiteral("medical_20240304T121500.ttl");
        const QString content = clinicContent(QStringLiteral("Room 12"));
        putUpdate(name, "sixteen-byte-key", content);
        // Shared with the refusal function, which may outlive this test until init() clears it. A
        // reference to a local would then dangle.
        auto written = std::make_shared<bool>(false);
        // The refusal depends on the order of requests: reads of the record pass until a write to
        // it has been seen, then they fail. So the update can still read the record beforehand,
        // and just the check afterwards is hit. PATCH and PUT both count as the write.
        network.refuse = [written](const QByteArray &method, const QNetworkRequest &request) {
            if (isOn(method, request, "PATCH", "communicare.ttl") ||
                isOn(method, request, "PUT", "communicare.ttl")) {
                *written = true;
                // False lets the write through; this request is only noted.
                return false;
            }
            return *written && isOn(method, request, "GET", "communicare.ttl");
        };
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        confirmAndWait(page, "update", name);
        QCOMPARE(road->takeAlert(), QString::fromLatin1(models::message::appliedNotReadBack));
        // Needed before record(), which reads the very file whose GET is being refused.
        network.refuse = nullptr;
        QCOMPARE(record(), content);
        QCOMPARE(updateFiles(), QStringList{name});
    }

    // Cancels once and then confirms, with a second file in the folder to show that just the
    // chosen one goes. The raw record is compared too, since a delete must not touch the clinic's
    // data.
    void deletingAFileRemovesItAfterTheConfirmation() {
        const QString name = QStringLiteral("medical_20240305T101500.ttl");
        const QString other = QStringLiteral("medical_20240306T101500.ttl");
        putUpdate(name, "sixteen-byte-key", clinicContent("H"));
        putUpdate(other, "sixteen-byte-key", clinicContent("I"));
        const QString recordBefore = raw(recordFolder + "/communicare.ttl");
        // The settings screen that opens after the delete takes its tab from the app state, so
        // this index is what the check on currentIndex() at the end relies on.
        AppState::instance().setSettingTabIndex(1); // Updates
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        page->findChild<QToolButton *>("delete:" + name)->click();
        auto *confirm = topAs<ActionDialog>(road->navigator());
        QVERIFY(confirm);
        QCOMPARE(
            QTextDocumentFragment::fromHtml(confirm->findChild<QLabel *>("confirmText")->text())
                .toPlainText(),
            "Are you sure you want to remove file " + name + " from the folder?");
        confirm->reject();
        QTRY_COMPARE_WITH_TIMEOUT(road->navigator()->top(), road->navigator()->topPage(), 30000);
        QCOMPARE(confirmAndWait(page, "delete", name), QStringLiteral("Deleting the file!"));
        // After the delete a new settings page is opened, so the old page pointer must not be used
        // from here on.
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("setting"), 30000);
        QCOMPARE(topAs<MainScreen>(road->navigator())->controller()->args().keyValid,
                 std::optional<bool>(true));
        QCOMPARE(updateFiles(), QStringList{other});
        QCOMPARE(AppState::instance().updateFiles().files, QStringList{other});
        QCOMPARE(raw(recordFolder + "/communicare.ttl"), recordBefore);
        QTRY_VERIFY_WITH_TIMEOUT(activityLog().contains(";Updates;Delete-update;delete-data"),
                                 20000);
        // The settings screen opens on its Updates tab, which lists the rest.
        auto *settings =
            qobject_cast<SettingScreen *>(topAs<MainScreen>(road->navigator())->pageScreen());
        QVERIFY(settings);
        QCOMPARE(settings->currentIndex(), 1);
        auto *tab = qobject_cast<DataUpdateScreen *>(settings->currentPage());
        QVERIFY(tab);
        // The tab loads its list from the pod, so the page within it appears with a delay and has
        // to be waited for.
        QTRY_VERIFY_WITH_TIMEOUT(tab->page(), 30000);
        QVERIFY(tab->page()->list());
        QCOMPARE(tab->page()->list()->size(), 1);
        QCOMPARE(tab->page()->list()->first().fileName, other);
    }

    // A refused delete must leave the page as it was: the files unchanged, the alert gone after OK
    // with no dialog left over the page, and the row's button enabled so that the user can try
    // again.
    void aRefusedDeleteShowsTheErrorAndKeepsTheFile() {
        const QString name = QStringLiteral("medical_20240307T101500.ttl");
        putUpdate(name, "sixteen-byte-key", clinicContent("J"));
        const QStringList before = snapshot(name);
        network.refuse = [name](const QByteArray &method, const QNetworkRequest &request) {
            return isOn(method, request, "DELETE", name);
        };
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        confirmAndWait(page, "delete", name);
        QCOMPARE(road->takeAlert(), QString::fromLatin1(models::message::deleteFailed));
        network.refuse = nullptr;
        QCOMPARE(snapshot(name), before);
        // After OK the table is there to use again.
        QCOMPARE(road->navigator()->top(), road->navigator()->topPage());
        QVERIFY(page->findChild<QToolButton *>("delete:" + name)->isEnabled());
    }
};

QTEST_MAIN(TestDataUpdateOnPod)
#include "test_data_update_on_pod.moc"
