// Clinic updates applied from two devices of one patient (two app data
// folders) on one pod, behind the fault proxy: which update the clinic record
// holds is read from the pod, so an older update never replaces a newer
// record without the patient's say, whichever device applied the newer one,
// also when the older one's file could not be removed; an update stamped in
// the future does not make the updates after it count as older; and a delete
// that reaches the pod late leaves a list whose taps follow the pod. Judged by
// reading the pod.
#include "clinic_update.h"
#include "wait.h"
#include "fault_proxy.h"
#include "road_fixture.h"
#include "updates_tab.h"

#include "screens/settings/data_update.h"
#include "screens/settings/data_update_screen.h"
#include "screens/settings/update_file_action.h"
#include "utils/theme.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"

#include <models/common/applied_update.h>
#include <models/common/enc_values.h>
#include <models/common/pod_layout.h>
#include <models/common/update_apply.h>
#include <models/common/update_decryption.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace plovar;
using namespace plovar::test;

namespace {

const QString updatesFolder = QStringLiteral("solid-health/updates/");
const QString recordPath = QStringLiteral("solid-health/medical/communicare.ttl");

QString clinicContent(const QString &location) {
    return QStringLiteral("@prefix sh-data: <https://clinic.example/data#>.\n"
                          "@prefix med: <https://clinic.example/medical#>.\n"
                          "sh-data:AppointmentEntry-5 med:location \"%1\".\n")
        .arg(location);
}

QString stampIn(qint64 seconds) {
    return QDateTime::currentDateTime().addSecs(seconds).toString("yyyyMMddTHHmmss");
}

} // namespace

class TestUpdateTwoDevices : public QObject {
    Q_OBJECT

    QTemporaryDir deviceA;
    QTemporaryDir deviceB;
    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    MainScreenArgs signedIn;
    std::optional<pod_crypto::RsaPublicKey> transferKey;

    FaultProxy &proxy() { return *SolidServer::sharedWithFaults().faults(); }
    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }
    QString raw(const QString &path) const { return readAs(*signedIn.authData, url(path)); }
    QString record() const {
        return decryptDataFile(*signedIn.authData, account.webId, "solid-health/medical",
                               "communicare.ttl", input.key);
    }
    QStringList marks() const {
        return models::appliedUpdateMarks(raw(recordPath), url(recordPath));
    }
    QStringList updateFiles() const { return listing(*signedIn.authData, url(updatesFolder)); }

    void putUpdate(const QString &name, const QString &place) {
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url(updatesFolder + name),
                           clinicUpdateFileText(*transferKey, "sixteen-byte-key",
                                                clinicContent(place).toUtf8())
                               .toUtf8()),
                 201);
    }

    // What the pages opened last still send (their reads, the activity log)
    // ends before the app on the window goes: the proxy sees no request for
    // a moment.
    void waitForQuiet() {
        if (!road->app)
            return;
        road->navigator()->resetAll(new QWidget);
        qsizetype seen = -1;
        QDeadlineTimer quiet(1500);
        QDeadlineTimer limit(30000);
        while (!limit.hasExpired()) {
            plovar::test::waitForEvents(50);
            if (proxy().seen().size() != seen) {
                seen = proxy().seen().size();
                quiet.setRemainingTime(1500);
            } else if (quiet.hasExpired()) {
                break;
            }
        }
    }

    // The app on a device: its data folder, a new window, and a login.
    bool openOn(const QTemporaryDir &device) {
        waitForQuiet();
        qputenv("XDG_DATA_HOME", device.path().toLocal8Bit());
        road->openApp(account);
        if (road->logIn(account.webId) != QLatin1String("home"))
            return false;
        signedIn = topAs<MainScreen>(road->navigator())->controller()->args();
        return true;
    }

    DataUpdate *openUpdates() { return openUpdatesTab(road->navigator(), signedIn); }
    // The dialog that Update opens for a file (null when none does).
    ActionDialog *pressUpdate(DataUpdate *page, const QString &name) {
        page->findChild<QPushButton *>("update:" + name)->click();
        return topAs<ActionDialog>(road->navigator());
    }
    // Presses the dialog's button; true once the action it starts has ended.
    bool choose(DataUpdate *page, ActionDialog *dialog, int button) {
        QSignalSpy finished(page, &DataUpdate::actionFinished);
        dialog->actionButton(button)->click();
        return finished.wait(90000);
    }

private slots:
    void initTestCase() {
        QVERIFY(deviceA.isValid() && deviceB.isValid());
        applyAppTheme(*qApp);
        SolidServer &server = SolidServer::sharedWithFaults();
        QVERIFY(server.isRunning());
        account = server.createAccount("twodevices");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        qputenv("XDG_DATA_HOME", deviceA.path().toLocal8Bit());
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        models::AppState::instance().setNextAppointAlert(false);
        transferKey = models::openFileTransferKey(
                          models::readEncKeysValues(raw(models::layout::encKeysPath())), input.key)
                          .publicKey();
    }
    void cleanup() {
        proxy().clearRules();
        waitForQuiet();
    }
    void cleanupTestCase() { road.reset(); }

    void anOlderUpdateAppliedOnOneDeviceAsksOnTheOther() {
        const QString older = QStringLiteral("medical_20240301T090000.ttl");
        const QString newer = QStringLiteral("medical_20240302T101500.ttl");
        putUpdate(older, "Older clinic");
        putUpdate(newer, "Newer clinic");
        // The first run's record holds no update.
        QCOMPARE(marks(), QStringList());

        // Device A applies the older one; its file cannot be removed.
        proxy().setRules({{{"DELETE"},
                           QRegularExpression(QRegularExpression::escape(older) + "$"),
                           0,
                           -1,
                           Fault::Status,
                           500}});
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        ActionDialog *dialog = pressUpdate(page, older);
        QVERIFY(dialog && dialog->objectName() == QLatin1String("updateConfirm"));
        QVERIFY(choose(page, dialog, 0));
        QCOMPARE(road->takeAlert(), QString::fromLatin1(update_text::appliedNotRemoved));
        QCOMPARE(record(), clinicContent("Older clinic"));
        QCOMPARE(marks(), QStringList{"20240301T090000"});
        QVERIFY(updateFiles().contains(older));
        proxy().clearRules();

        // Then the newer one.
        page = openUpdates();
        QVERIFY(page);
        dialog = pressUpdate(page, newer);
        QVERIFY(dialog && dialog->objectName() == QLatin1String("updateConfirm"));
        QVERIFY(choose(page, dialog, 0));
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("healthdata"), 30000);
        QCOMPARE(record(), clinicContent("Newer clinic"));
        QCOMPARE(marks(), QStringList{"20240302T101500"});
        QCOMPARE(updateFiles(), QStringList{older});

        // Device B, whose data folder knows of no update: the older one asks,
        // and the default keeps the newer record.
        QVERIFY(openOn(deviceB));
        page = openUpdates();
        QVERIFY(page);
        dialog = pressUpdate(page, older);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("olderUpdateQuestion"));
        QVERIFY(dialog->findChild<QLabel *>("olderUpdateText")->text().contains("2024/03/02"));
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!topAs<ActionDialog>(road->navigator()), 30000);
        QTest::qWait(500);
        QCOMPARE(record(), clinicContent("Newer clinic"));
        QCOMPARE(updateFiles(), QStringList{older});
    }

    // Device B lists the updates; device A then applies a newer one: B's
    // Update of an older file still asks, when its apply finds the newer
    // record, and writes nothing until the patient says so.
    void anApplyThatFindsANewerRecordAsks() {
        const QString older = QStringLiteral("medical_20240401T090000.ttl");
        const QString newer = QStringLiteral("medical_20240402T090000.ttl");
        putUpdate(older, "April first");
        putUpdate(newer, "April second");
        if (!signedIn.authData || !openOn(deviceB))
            QFAIL("no login on device B");
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        ActionDialog *dialog = pressUpdate(page, older);
        QVERIFY(dialog && dialog->objectName() == QLatin1String("updateConfirm"));

        // Meanwhile device A.
        QVERIFY(waitFor(models::applyClinicUpdate(*signedIn.authData, account.webId,
                                                  url(updatesFolder + newer), input.key),
                        60000));
        QCOMPARE(marks(), QStringList{"20240402T090000"});
        const QString before = raw(recordPath);

        QVERIFY(choose(page, dialog, 0));
        dialog = topAs<ActionDialog>(road->navigator());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("olderUpdateQuestion"));
        QCOMPARE(raw(recordPath), before);
        QVERIFY(updateFiles().contains(older));

        // "Apply older" goes over it; the record then holds the older update.
        QVERIFY(choose(page, dialog, 1));
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("healthdata"), 30000);
        QCOMPARE(record(), clinicContent("April first"));
        QCOMPARE(marks(), QStringList{"20240401T090000"});
        QVERIFY(!updateFiles().contains(older));
    }

    void anUpdateStampedInTheFutureLeavesLaterOnesNewer() {
        const QString future = QStringLiteral("medical_99991231T235959.ttl");
        putUpdate(future, "The far future");
        if (!signedIn.authData || !openOn(deviceA))
            QFAIL("no login on device A");
        const QDateTime applying = QDateTime::currentDateTime().addSecs(-1);
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        ActionDialog *dialog = pressUpdate(page, future);
        QVERIFY(dialog && dialog->objectName() == QLatin1String("updateConfirm"));
        QVERIFY(choose(page, dialog, 0));
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("healthdata"), 30000);
        QCOMPARE(record(), clinicContent("The far future"));
        // The record holds the time it was applied, not the year 9999.
        QCOMPARE(marks().size(), 1);
        const QDateTime mark = QDateTime::fromString(marks().first(), "yyyyMMddTHHmmss");
        QVERIFY2(mark >= applying.addSecs(-1) && mark <= QDateTime::currentDateTime(),
                 qPrintable(marks().first()));

        // The clinic's next update, written after it, is no older one, on
        // either device; one written before it is.
        const QString later = "medical_" + stampIn(3600) + ".ttl";
        const QString earlier = "medical_" + stampIn(-3600) + ".ttl";
        putUpdate(later, "The next day");
        putUpdate(earlier, "An hour ago");
        for (const QTemporaryDir *device : {&deviceB, &deviceA}) {
            QVERIFY(openOn(*device));
            page = openUpdates();
            QVERIFY(page);
            dialog = pressUpdate(page, earlier);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("olderUpdateQuestion"));
            dialog->reject();
            QTRY_VERIFY_WITH_TIMEOUT(!topAs<ActionDialog>(road->navigator()), 30000);
            dialog = pressUpdate(page, later);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("updateConfirm"));
            dialog->reject();
            QTRY_VERIFY_WITH_TIMEOUT(!topAs<ActionDialog>(road->navigator()), 30000);
        }
        QVERIFY(choose(page, pressUpdate(page, later), 0));
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("healthdata"), 30000);
        QCOMPARE(record(), clinicContent("The next day"));
    }

    // The delete of an applied update's file is held past the time limit and
    // reaches the pod afterwards: the file is gone, though the page still
    // lists it. Each tap on a file that is gone follows the pod: Update and
    // View say so and open the list as the pod holds it; Delete is done.
    void aDeleteThatArrivesLateLeavesTapsThatFollowThePod() {
        const QString applied = "medical_" + stampIn(7200) + ".ttl";
        const QString deleted = QStringLiteral("medical_20240501T090000.ttl");
        const QString viewed = QStringLiteral("medical_20240502T090000.ttl");
        putUpdate(applied, "Applied once");
        if (!signedIn.authData || !openOn(deviceA))
            QFAIL("no login on device A");
        const FaultRule held{{"DELETE"},
                             QRegularExpression(QRegularExpression::escape(applied) + "$"),
                             0,
                             1,
                             Fault::HoldThenForward};
        proxy().setRules({held});
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        {
            const FaultedRequestLimit shortLimit(held, 2000);
            ActionDialog *dialog = pressUpdate(page, applied);
            QVERIFY(dialog && dialog->objectName() == QLatin1String("updateConfirm"));
            QVERIFY(choose(page, dialog, 0));
        }
        QCOMPARE(road->takeAlert(), QString::fromLatin1(update_text::appliedNotRemoved));
        QCOMPARE(record(), clinicContent("Applied once"));
        const QString late = proxy().forwardHeldAndAwait(30000);
        QVERIFY2(late.endsWith(QLatin1String(" 205")), qPrintable(late));
        proxy().clearRules();
        QVERIFY(!updateFiles().contains(applied));
        const QString stored = raw(recordPath);

        // Update, on the page that still lists it.
        ActionDialog *dialog = pressUpdate(page, applied);
        QVERIFY(dialog && dialog->objectName() == QLatin1String("updateConfirm"));
        QVERIFY(choose(page, dialog, 0));
        QCOMPARE(road->takeAlert(), QString::fromLatin1(update_text::fileGone));
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("setting"), 30000);
        QVERIFY(!models::AppState::instance().updateFiles().files.contains(applied));
        QCOMPARE(raw(recordPath), stored);

        // Delete and View, each on a page that lists a file removed since.
        putUpdate(deleted, "Deleted elsewhere");
        putUpdate(viewed, "Viewed once gone");
        const auto removeBehindThePage = [&](const QString &name) {
            return requestAs(signedIn.authData.get(), "DELETE", url(updatesFolder + name)) / 100;
        };
        page = openUpdates();
        QVERIFY(page);
        QCOMPARE(removeBehindThePage(deleted), 2);
        page->findChild<QToolButton *>("delete:" + deleted)->click();
        dialog = topAs<ActionDialog>(road->navigator());
        QVERIFY(dialog && dialog->objectName() == QLatin1String("deleteConfirm"));
        QVERIFY(choose(page, dialog, 0));
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("setting"), 30000);
        QVERIFY(!topAs<AlertDialog>(road->navigator()));
        QVERIFY(!models::AppState::instance().updateFiles().files.contains(deleted));

        page = openUpdates();
        QVERIFY(page);
        QCOMPARE(removeBehindThePage(viewed), 2);
        page->findChild<QPushButton *>("view:" + viewed)->click();
        QTRY_VERIFY_WITH_TIMEOUT(topAs<AlertDialog>(road->navigator()), 30000);
        QCOMPARE(road->takeAlert(), QString::fromLatin1(update_text::fileGone));
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("setting"), 30000);
        QVERIFY(!models::AppState::instance().updateFiles().files.contains(viewed));
    }
};

QTEST_MAIN(TestUpdateTwoDevices)
#include "test_update_two_devices.moc"
