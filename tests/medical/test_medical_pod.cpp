// The medical page on a real pod, through its widgets: a new pod's empty
// states, a clinic record's appointments, medications and metrics, blood-
// glucose readings saved and read back, the observation edit, and saves that
// cannot read or write their file.
#include "choice_texts.h"
#include "wait.h"
#include "road_fixture.h"
#include "wheel.h"

#include "medical/medical_screen.h"
#include "medical/medical_tabs.h"
#include "medical/sub_pages/health_metrics.h"
#include "medical/sub_pages/my_health_data.h"
#include "readable_texts.h"
#include "screenshots.h"
#include "utils/theme.h"
#include "widgets/busy_dialog.h"
#include "widgets/choice_box.h"
#include "widgets/data_table.h"

#include <models/common/activity_log.h>
#include <models/common/enc_requests.h>
#include <models/common/medical_saves.h>
#include <models/main/ontology.h>
#include <models/providers/app_state.h>
#include <models/rdf/medical_data.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimeZone>
#include <QTimer>

using namespace plovar;
using namespace plovar::test;

namespace {

// The clinic's test record writes its subjects with c: and its properties with o:, so these two
// lines must stand before any entry.
const QString clinicPrefixes = QStringLiteral("@prefix c: <https://clinic.example/data#>.\n"
                                              "@prefix o: <https://clinic.example/onto#>.\n");

// Converts to UTC and writes no zone, for example 2024-03-01T09:30:00, so the dates in the record
// do not depend on the zone of the machine running the test.
QString clinicTime(const QDateTime &time) {
    return time.toUTC().toString("yyyy-MM-ddTHH:mm:ss");
}

// The texts of a table's column.
QStringList column(DataTable *table, int index) {
    // A null table gives an empty list, so a comparison fails with a message and does not crash. A
    // cell without an item gives an empty text, which keeps the later rows at their own index.
    QStringList texts;
    for (int row = 0; table && row < table->rowCount(); ++row)
        texts.append(table->item(row, index) ? table->item(row, index)->text() : QString());
    return texts;
}

// A blood-glucose record of `count` readings, three a day from 1 January
// 2021, in the form the app writes.
QString glucoseReadings(int count) {
    // Starts from the app's empty record, which the entries below are added to.
    QString text = models::bloodGlucoseTemplate();
    const QStringList kinds{"pre-breakfast", "pre-lunch", "pre-dinner"};
    const QDateTime start(QDate(2021, 1, 1), QTime(7, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        // Reading i falls on day i / 3, at 07:00, 12:00 or 17:00. Reading 4 is on 2 January (4 / 3
        // = 1) at 12:00 (4 % 3 = 1), a pre-lunch value.
        const QString time =
            start.addDays(i / 3).addSecs(5 * 3600 * (i % 3)).toString("yyyy-MM-ddTHH:mm:ss") + "Z";
        // Padded to six digits, so reading 4 is 000004 and the names sort in the order of the
        // readings.
        const QString id = QString::number(i).rightJustified(6, '0');
        // The values run from 5.0 to 8.9 in steps of 0.1 and start over after 40 readings: reading
        // 4 has 5.4, and so has reading 44. threeYearsOfReadings() relies on this to know what the
        // table shows.
        text += QStringLiteral("\nsh-data:BGO-medic-%1 a sh-onto:BloodGlucoseObservation;\n"
                               "    rdfs:label \"_medic-%2-%1\"^^xsd:string;\n"
                               "    sh-onto:recordTime \"%3\"^^xsd:dateTimeStamp;\n"
                               "    sh-onto:updateTime \"%3\"^^xsd:dateTimeStamp;\n"
                               "    sh-onto:type \"%2\"^^xsd:string;\n"
                               "    sh-onto:value \"%4\"^^xsd:float.\n")
                    .arg(id, kinds.at(i % 3), time, QString::number(5 + (i % 40) / 10.0, 'f', 1));
    }
    return text;
}

// Adds up the readings of each meal as the app itself reads them, so an entry that it cannot read
// is missing from the count.
int readingCount(const QString &record) {
    int count = 0;
    for (const auto &[meal, readings] : models::fetchBloodSugarData(record))
        count += int(readings.size());
    return count;
}

} // namespace

// The slots run in the order they are declared, on one pod that is set up once, and several start
// from what an earlier one stored. newPodShowsEmptyStates() needs the untouched pod, and
// aRefusedWriteIsReported() expects the heights left by observationEditAppendsToEachHistory().
// Moving or leaving out a test can therefore change the outcome of a later one.
class TestMedicalPod : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    // Holds the app, its route stack and the device's key store for the whole run;
    // cleanupTestCase() destroys it while the network above still exists.
    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    // What the sign-in gave, used as a pattern: on() makes from it the arguments of a main screen
    // on a given page.
    MainScreenArgs signedIn;
    // The writer installed by init() fills the list, and init() empties it before each test.
    QStringList logEntries; // "category|subject|activity" of this run

    // Gives a data file's path from the pod's root, with the app's folder in front, as podUrl()
    // and record() need it.
    struct SeededPath {
        static QString of(const QString &name) {
            return QStringLiteral("solid-health/") + models::layout::dataFilePath(name);
        }
    };

    // The plain record of a data file, opened with the patient's key.
    QString record(const QString &name) {
        // decryptDataFile() takes folder and file name apart, so the path is cut at its last
        // slash: a/b/x.ttl becomes a/b and x.ttl. The app's folder is part of the path, so there
        // is a slash to find.
        const QString path = SeededPath::of(name);
        const qsizetype slash = path.lastIndexOf('/');
        return decryptDataFile(*signedIn.authData, account.webId, path.left(slash),
                               path.mid(slash + 1), input.key);
    }
    // Replaces the plain record of a data file, as the app writes it.
    void setRecord(const QString &name, const QString &text) {
        // Writes through the app's own encrypted save, with the key remembered in the store, so
        // the page can open the result. A failed comparison marks the test as failed but returns
        // from this helper alone.
        const QString url = models::layout::podUrl(account.webId, SeededPath::of(name));
        QCOMPARE(valueOf(models::updatePrivateEncFile(*road->store, text, *signedIn.authData,
                                                      account.webId, url, name, {})),
                 QStringLiteral("ok"));
    }

    // The medical page on the tab, alone on the route stack, once its tab has loaded.
    MedicalScreen *open(int tab, int width = 414) {
        // The page takes its first tab from the app state when it is built, so the index has to be
        // set before the main screen is made.
        models::AppState::instance().setMedicalTabIndex(tab);
        road->app->window()->resize(width, 873);
        road->navigator()->resetAll(new MainScreen(signedIn.on("healthdata")));
        return loadedPage();
    }
    // Looked up afresh for each use, because a save or a reset replaces the main screen and its
    // tabs. The result is null when the top route is no main screen or shows another page.
    MedicalTabs *tabs() {
        auto *main = topAs<MainScreen>(road->navigator());
        return main ? qobject_cast<MedicalTabs *>(main->pageScreen()) : nullptr;
    }
    // A tab counts as loaded once it has either content or an error, so a page that comes back may
    // still have failed; callers that need data check content() as well. After the time limit the
    // answer is null.
    MedicalScreen *loadedPage(int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            MedicalTabs *page = tabs();
            MedicalScreen *screen = page ? page->currentPage() : nullptr;
            if (screen && (screen->content() || screen->errorLabel()))
                return screen;
        }
        return nullptr;
    }
    // The notice of a page without data ("" when it shows none).
    static QString noDataText(QWidget *page) {
        // No page at all also gives an empty text, so callers check the page before they read an
        // empty answer as "has data".
        auto *text = page ? page->findChild<QLabel *>("dataUnavailableText") : nullptr;
        return text ? text->text() : QString();
    }
    MyHealthData *myData() {
        // Null as well when the load ended in an error or another tab is shown, since the cast
        // then finds no My Data content.
        MedicalScreen *page = loadedPage();
        return page ? qobject_cast<MyHealthData *>(page->content()) : nullptr;
    }
    // Waits for a new main screen after `from` and for its tab to load.
    MyHealthData *reloadedMyData(QPointer<MainScreen> from, int timeoutMs = 30000) {
        // A save of readings puts a new main screen in place of the old one. The top page is
        // compared with the old screen, whose pointer turns null by itself once it is deleted.
        // Anything the caller got from the old page must not be used after this.
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            auto *top = qobject_cast<MainScreen *>(road->navigator()->topPage());
            if (top && top != from.data())
                return myData();
        }
        return nullptr;
    }
    // Leaves the alert open for the caller to read; takeAlert() removes it afterwards.
    AlertDialog *waitForAlert(int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            if (auto *alert = topAs<AlertDialog>(road->navigator()))
                return alert;
        }
        return nullptr;
    }
    // Opens the edit dialog, fills it and taps Update; answers once the busy
    // dialog has come and gone.
    bool editObservations(MyHealthData *page, const QString &height, const QString &weight,
                          int smokingIndex) {
        // A table gets its mouse events on the viewport, so the double click goes there and not to
        // the table itself.
        QTest::mouseDClick(page->observationsTable()->viewport(), Qt::LeftButton, {},
                           QPoint(20, 20));
        QCoreApplication::processEvents();
        ActionDialog *dialog = page->editDialog();
        if (!dialog)
            return false;
        auto *heightField = dialog->findChild<QLineEdit *>("heightField");
        // Cleared first, as the dialog opens with the last value. An empty text then leaves the
        // field empty, which is how a test saves no weight.
        heightField->clear();
        QTest::keyClicks(heightField, height);
        auto *weightField = dialog->findChild<QLineEdit *>("weightField");
        weightField->clear();
        QTest::keyClicks(weightField, weight);
        auto *smoking = dialog->findChild<QComboBox *>("smokingField");
        // An index of 0 or more picks that answer. With -1 the answer the dialog opened with is
        // kept, and the wheel is tried on it instead.
        if (smokingIndex >= 0) {
            smoking->setCurrentIndex(smokingIndex);
            // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
            // user, so the signal is sent by hand.
            emit smoking->activated(smokingIndex);
        } else {
            // The wheel over the drop-down changes no answer, with the focus or without.
            const int kept = smoking->currentIndex();
            // The page's own status is compared too, since a wheel turn could reach the page and
            // leave the box as it was.
            const QString status = page->smokingStatus();
            turnWheelOver(smoking, 1);
            smoking->setFocus(Qt::MouseFocusReason);
            turnWheelOver(smoking, 1);
            if (smoking->currentIndex() != kept || page->smokingStatus() != status) {
                qWarning("the wheel changed the smoking status");
                return false;
            }
        }
        // The busy dialog may come and go within the tap itself.
        bool sawBusy = false;
        // Connected before the tap, so that a busy dialog which opens and closes between two looks
        // of the loop below is still noticed.
        const QMetaObject::Connection watch =
            connect(road->navigator(), &Navigator::routesChanged, this,
                    [&] { sawBusy = sawBusy || topAs<BusyDialog>(road->navigator()) != nullptr; });
        QTest::mouseClick(dialog->findChild<QPushButton *>("updateButton"), Qt::LeftButton);
        QDeadlineTimer deadline(30000);
        // Goes on until the busy dialog has been seen and is gone. Without the first condition the
        // loop would end at once when the dialog has not opened yet.
        while (!deadline.hasExpired() && (!sawBusy || topAs<BusyDialog>(road->navigator())))
            plovar::test::waitForEvents(20);
        // The lambda refers to the local sawBusy; left connected, it would write to that variable
        // after this method has returned.
        disconnect(watch);
        // True says that the busy dialog came and went and that the edit dialog closed, not that
        // the save worked: it is also true for a refused write, where an alert follows.
        return sawBusy && !topAs<BusyDialog>(road->navigator()) && !page->editDialog();
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        // Set before the account is used, so the requests that follow go through the network that
        // can list and refuse them.
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        account = SolidServer::shared().createAccount("medic");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        // Sets up the pod with the data in input; its key and name are used again below to open
        // records and to compare them.
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
    }
    void init() {
        // A test that stops at a failed check leaves its rule in place, and such a rule may refer
        // to that test's local variables, so it is dropped before the next one starts.
        network.refuse = nullptr;
        shellServices() = defaultShellServices();
        // Notes each entry for the tests and still writes it to the pod's log. It is set on fresh
        // defaults each time, so the wrappers do not pile up.
        shellServices().writeLogData =
            [this](const QString &webId, const solid_oidc::AuthData &authData,
                   const QString &category, const QString &subject, const QString &activity) {
                logEntries.append(category + '|' + subject + '|' + activity);
                models::writeLogData(webId, authData, category, subject, activity);
            };
        logEntries.clear();
    }
    void cleanupTestCase() {
        // The log writer holds this object, so the defaults are put back before the app goes.
        shellServices() = defaultShellServices();
        road.reset();
    }

    // A new pod: the clinic file holds a blank; no tab shows an error.
    void newPodShowsEmptyStates() {
        QCOMPARE(record("communicare.ttl"), QStringLiteral(" "));
        // The app state keeps clinic data from one page to the next. It is emptied here, and the
        // check after the load shows that a blank file puts nothing in.
        models::AppState::instance().setMedicalDataInfo({});
        MedicalScreen *page = open(1);
        QVERIFY(page && page->content());
        QCOMPARE(noDataText(page), QStringLiteral("No appointment data available"));
        QVERIFY(models::AppState::instance().medicalDataInfo().isEmpty());
        const QList<std::pair<int, QString>> notices = {
            {2, "No medication data available"},
            {3, "No health data available"},
            {4, "No observation data available"},
        };
        for (const auto &[tab, notice] : notices) {
            // With the opening tab and the tap on tab 0 further down, the tabs are shown in the
            // order 1, 2, 3, 4, 0. The log compared at the end has an entry for each but tab 4.
            QTest::mouseClick(tabs()->tabBar()->tab(tab), Qt::LeftButton);
            page = loadedPage();
            QVERIFY(page && page->content());
            QCOMPARE(noDataText(page), notice);
        }
        QTest::mouseClick(tabs()->tabBar()->tab(0), Qt::LeftButton);
        MyHealthData *data = myData();
        QVERIFY(data);
        // One row for each of the three meals, also when none of them has a reading.
        QCOMPARE(column(data->glucoseTable(), 1), (QStringList{"N/A", "N/A", "N/A"}));
        QCOMPARE(column(data->observationsTable(), 1),
                 (QStringList{"No record", "No record", "No record", "No record"}));
        // One entry for each tab shown.
        QCOMPARE(
            logEntries,
            (QStringList{"Medical|Appointments|goto-new-page", "Medical|Medications|goto-new-page",
                         "Medical|Metrics|goto-new-page", "Medical|My Data|goto-new-page"}));
    }

    // A tapped tab is where the page opens next time.
    void thePageOpensOnTheTappedTab() {
        QVERIFY(open(0));
        QTest::mouseClick(tabs()->tabBar()->tab(3), Qt::LeftButton);
        QCOMPARE(models::AppState::instance().medicalTabIndex(), 3);
        // Going to another page and back builds the medical page anew. open() would not do here,
        // since it sets the tab index itself.
        road->navigator()->resetAll(new MainScreen(signedIn.on("home")));
        road->navigator()->resetAll(new MainScreen(signedIn.on("healthdata")));
        MedicalScreen *page = loadedPage();
        QVERIFY(page);
        QCOMPARE(page->tabKey(), QStringLiteral("metrics"));
        QVERIFY(tabs()->tabBar()->tab(3)->isChecked());
        // Narrow windows scroll the tabs; wide ones spread them.
        QVERIFY(tabs()->tabBar()->scrollsSideways());
        // The limit is 650: at that width the tabs are spread, and one pixel less makes them
        // scroll again.
        road->app->window()->resize(650, 873);
        QCoreApplication::processEvents();
        QVERIFY(!tabs()->tabBar()->scrollsSideways());
        road->app->window()->resize(649, 873);
        QCoreApplication::processEvents();
        QVERIFY(tabs()->tabBar()->scrollsSideways());
    }

    void clinicRecordIsShown() {
        // The dates are counted from now, so an appointment in 10 days, one in 90 days and one 30
        // days ago stay upcoming, future and past whenever the test runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Each entry stands for one case. The first medication still runs, the second ended in
        // 2022, and the third has an end date that is no date. ACR-1 was observed later than
        // ACR-2, and the two heights differ, so the checks below can tell which value is picked.
        const QString clinic =
            clinicPrefixes + "c:AppointmentEntry-1 o:dateTime \"" + clinicTime(now.addDays(10)) +
            "\"; o:location \"Corlin Street \"; o:provider \"Dr Lee\"; o:duration \"15\"; "
            "o:session_type \"Review\".\n"
            "c:AppointmentEntry-2 o:dateTime \"" +
            clinicTime(now.addDays(90)) +
            "\"; o:location \"Morvane Quenridale \"; o:provider \"Nurse Kim\".\n"
            "c:AppointmentEntry-3 o:dateTime \"" +
            clinicTime(now.addDays(-30)) +
            "\"; o:location \"Corlin Street \"; o:status \"D\".\n"
            "c:MedicationEntry-1 o:startDate \"2023-02-01T00:00:00\"; o:endDate \"" +
            clinicTime(now.addDays(100)) +
            "\"; o:prescriptionNo \"RX1\"; o:medication \"Metformin\"; o:dose \"500.0000 mg\".\n"
            "c:MedicationEntry-2 o:startDate \"2021-02-01T00:00:00\"; o:endDate "
            "\"2022-02-01T00:00:00\"; o:medication \"Amoxicillin\".\n"
            "c:MedicationEntry-3 o:startDate \"2022-05-01T00:00:00\"; o:endDate "
            "\"until further notice\"; o:medication \"Aspirin\".\n"
            "c:Record o:medicationUsageRecord \"Reviewed\"; o:FEV1prePercent \"85\".\n"
            "c:ACR-1 o:value \"3.1\"; o:observedTime \"2023-01-01T00:00:00\".\n"
            "c:ACR-2 o:value \"2.4\"; o:observedTime \"2022-01-01T00:00:00\".\n"
            "c:Height-1 o:value \"170.4\".\nc:Height-2 o:value \"171.6\".\n";
        setRecord("communicare.ttl", clinic);
        models::AppState::instance().setMedicalDataInfo({});

        MedicalScreen *page = open(1);
        QVERIFY(page && page->content());
        QCOMPARE(noDataText(page), QString());
        QWidget *upcoming = page->findChild<QWidget *>("appointment_AppointmentEntry-1");
        QVERIFY(upcoming);
        // The upcoming card stands on the page itself, not in the section for future or past
        // appointments, so it is seen without opening one.
        QVERIFY(!upcoming->parentWidget()->objectName().contains("Appointments"));
        auto *future = page->findChild<QWidget *>("futureAppointments");
        auto *past = page->findChild<QWidget *>("pastAppointments");
        QVERIFY(future && past);
        QVERIFY(future->findChild<QWidget *>("appointment_AppointmentEntry-2"));
        // Cards in the past section have a name prefix of their own, so this lookup cannot hit an
        // upcoming card by mistake.
        QWidget *pastCard = past->findChild<QWidget *>("pastAppointment_AppointmentEntry-3");
        QVERIFY(pastCard);
        auto *upcomingTable = upcoming->findChild<DataTable *>("appointmentTable");
        QCOMPARE(column(upcomingTable, 0),
                 (QStringList{"DateTime", "Location", "Provider", "Duration", "Session Type"}));
        // The first two cells, date and place, are left out here. The stored duration "15" is
        // shown with its unit.
        QCOMPARE(column(upcomingTable, 1).mid(2), (QStringList{"Dr Lee", "15 minutes", "Review"}));
        QVERIFY(upcoming->findChild<QLabel *>("locationPhoto"));
        // The stored status "D" is shown in words, in the last row of the card.
        QCOMPARE(column(pastCard->findChild<DataTable *>("appointmentTable"), 1).last(),
                 QStringLiteral("Did not attend"));

        QTest::mouseClick(tabs()->tabBar()->tab(2), Qt::LeftButton);
        page = loadedPage();
        QVERIFY(page && page->content());
        QWidget *current = page->findChild<QWidget *>("medication_MedicationEntry-1");
        QVERIFY(current);
        QVERIFY(page->findChild<QWidget *>("currentTitle"));
        QVERIFY(page->findChild<QWidget *>("pastTitle"));
        // Row 5 is the dose: the zeros after the point in "500.0000 mg" are not shown.
        QCOMPARE(column(current->findChild<DataTable *>("medicationTable"), 1).at(5),
                 QStringLiteral("500 mg"));
        // An end date that does not read is shown as stored, with the current ones.
        QWidget *unreadable = page->findChild<QWidget *>("medication_MedicationEntry-3");
        QVERIFY(unreadable);
        QCOMPARE(column(unreadable->findChild<DataTable *>("medicationTable"), 1).mid(2, 2),
                 (QStringList{"until further notice", "Aspirin"}));
        // y() is measured from a widget's parent, so this says something only while the heading
        // and the card share one parent.
        QVERIFY(page->findChild<QWidget *>("pastTitle")->y() > unreadable->y());

        QTest::mouseClick(tabs()->tabBar()->tab(3), Qt::LeftButton);
        page = loadedPage();
        auto *metrics = page ? qobject_cast<HealthMetrics *>(page->content()) : nullptr;
        QVERIFY(metrics && metrics->table());
        QCOMPARE(column(metrics->table(), 0),
                 (QStringList{"Medication record", "ACR", "FEV1 Percentage", "Cardiovascular Risk",
                              "Hearing Assessment"}));
        // The ACR shown is 2.4, from ACR-2, although ACR-1 has the later observedTime: the last
        // entry counts here, not the latest date. The FEV1 value "85" gets one decimal.
        QCOMPARE(column(metrics->table(), 1).mid(0, 3),
                 (QStringList{"Reviewed", "2.4 mg/mmol", "85.0 %"}));

        // My Data starts the height from the clinic's last value.
        QTest::mouseClick(tabs()->tabBar()->tab(0), Qt::LeftButton);
        MyHealthData *data = myData();
        QVERIFY(data);
        // Height-2 is the last height in the clinic's record; its 171.6 is rounded to 172. No
        // height of the patient's own has been saved yet.
        QCOMPARE(column(data->observationsTable(), 1).first(), QStringLiteral("172 cm"));
        QCOMPARE(data->heightText(), QStringLiteral("172"));
    }

    void myDataSavesReadings() {
        // One reading stored before.
        const models::GlucoseSaveTime earlier =
            models::GlucoseSaveTime::at(QDateTime::currentDateTime().addDays(-1));
        // Saved with yesterday's time, so the reading typed below is the newer one and the order
        // of the two can be checked.
        QCOMPARE(valueOf(models::saveBloodGlucoseReadings(*road->store, *signedIn.authData,
                                                          account.webId, {},
                                                          {{"pre-breakfast", "4.0"}}, earlier)),
                 QStringLiteral("ok"));
        QVERIFY(open(0));
        MyHealthData *data = myData();
        QVERIFY(data);
        QCOMPARE(column(data->glucoseTable(), 1), (QStringList{"4.0 ", "N/A", "N/A"}));

        // Nothing typed: only the alert.
        QTest::mouseClick(data->saveButton(), Qt::LeftButton);
        // Tapping Save with three empty inputs opens this alert and no save; taking it also clears
        // the way for the next tap.
        QCOMPARE(road->takeAlert(), QStringLiteral("No blood sugar data to save."));

        QTest::keyClicks(data->glucoseInput(0), "5.55");
        QCOMPARE(data->glucoseInput(0)->text(), QStringLiteral("5.55"));
        // The next two try the ends of the input: ".5" is stored as 0.50, and "123", above the
        // highest value, becomes 20.00.
        QTest::keyClicks(data->glucoseInput(1), ".5");
        QTest::keyClicks(data->glucoseInput(2), "123");
        QCOMPARE(data->glucoseInput(2)->text(), QStringLiteral("20.00"));
        // Kept before the tap, because the save replaces the main screen and the new one is
        // recognised by being different from this one.
        QPointer<MainScreen> before = topAs<MainScreen>(road->navigator());
        QTest::mouseClick(data->saveButton(), Qt::LeftButton);
        data = reloadedMyData(before);
        QVERIFY(data);
        // The newest reading comes first. 5.55 is shown as 5.6, while 0.50 and 20.00 keep their
        // two decimals.
        QCOMPARE(column(data->glucoseTable(), 1), (QStringList{"5.6, 4.0 ", "0.50 ", "20.00 "}));
        QVERIFY(logEntries.contains("My Data|Blood-glucose-level|add-data"));

        const QString stored = record("blood-glucose.ttl");
        // The file keeps the opposite order of the table: a new reading is added after the older
        // one, with its value as typed and not rounded.
        QVERIFY(stored.indexOf("\"4.0\"") < stored.indexOf("\"5.55\""));
        const models::BloodGlucoseMap readings = models::fetchBloodSugarData(stored);
        QCOMPARE(readings.value("pre-breakfast").size(), 2);
        QCOMPARE(readings.value("pre-lunch").begin()->second, QStringLiteral("0.50"));
    }

    void observationEditAppendsToEachHistory() {
        // A field's history is one text with commas between the values, oldest first. Height has
        // two values, weight one and the smoking status none, so the histories start with
        // different lengths.
        setRecord("observations.ttl",
                  models::genMyCollectiveObsBody({},
                                                 {{"Height", "165,168"},
                                                  {"Weight", "80"},
                                                  {"WaistCircumference", "90"},
                                                  {"SmokingStatus", ""},
                                                  {"TimeStamp", "20240101T101010,20240201T101010"}},
                                                 input.name));
        QVERIFY(open(0));
        MyHealthData *data = myData();
        QVERIFY(data);
        // The field starts from the last value of the history, 168 out of "165,168".
        QCOMPARE(data->heightText(), QStringLiteral("168"));
        QVERIFY(editObservations(data, "170", "79", 5));
        QCOMPARE(data->observations().value("Height"), QStringLiteral("165,168,170"));
        QCOMPARE(column(data->observationsTable(), 1).mid(0, 2), (QStringList{"170 cm", "79 kg"}));
        QVERIFY(logEntries.contains("My Data|Basic-health-info|edit-data"));

        // A second edit extends what the pod holds now, also when that was
        // written elsewhere since the page was loaded.
        const auto body = [&](const QString &height) {
            return models::genMyCollectiveObsBody(
                {},
                {{"Height", height},
                 {"Weight", "80,79"},
                 {"WaistCircumference", "88"},
                 {"SmokingStatus", "Current smoker - wants to quit now"},
                 {"TimeStamp", "20240101T101010,20240201T101010,"
                               "20240301T101010"}},
                input.name);
        };
        // Stands for another device: the pod now ends with a height of 169, while the open page
        // still knows 170 from its own edit.
        setRecord("observations.ttl", body("165,168,169"));
        // No weight is given, and the smoking status stays as the dialog opened, with the answer
        // chosen in the first edit.
        QVERIFY(editObservations(data, "171", "", -1));
        const models::OrderedMap<QString> stored =
            models::HealthData(record("observations.ttl")).getVcardInfo();
        // 171 is added to the pod's "165,168,169"; the page's own 170 is not brought back.
        QCOMPARE(stored.value("Height"), QStringLiteral("165,168,169,171"));
        // The empty weight is stored as an empty last value, hence the comma at the end. Each save
        // adds one value to each history, also when there is nothing to add.
        QCOMPARE(stored.value("Weight"), QStringLiteral("80,79,"));
        // The waist was not touched in the dialog, so the 90 that the page knew is added to the 88
        // now in the pod. The smoking status below goes the same way.
        QCOMPARE(stored.value("WaistCircumference"), QStringLiteral("88,90"));
        QCOMPARE(stored.value("SmokingStatus"),
                 QStringLiteral("Current smoker - wants to quit now,Non-smoker (never smoked)"));
        QCOMPARE(stored.value("TimeStamp").split(',').size(), 4);
        QCOMPARE(stored.value("name"), input.name);
        // After the save the page has taken over the history that was written, with the 169 it had
        // not seen before.
        QCOMPARE(data->observations().value("Height"), stored.value("Height"));
        // The empty weight is skipped in the table.
        QCOMPARE(column(data->observationsTable(), 1).mid(0, 2), (QStringList{"171 cm", "79 kg"}));
    }

    // One page load reads each of its files once: ind-keys.ttl beside the
    // four records, not again before each.
    void aPageLoadReadsEachFileOnce() {
        // Emptied just before the page opens, so requests of earlier tests are not counted.
        network.seen.clear();
        QVERIFY(open(0));
        // Anchored at both ends and with a slash before the name, so other methods and files whose
        // names merely end alike do not count.
        const auto count = [&](const QString &name) {
            return network.seen.filter(QRegularExpression("^GET .*/" + QString(name) + "$")).size();
        };
        QCOMPARE(count("ind-keys.ttl"), 1);
        for (const char *name :
             {"communicare.ttl", "profile.ttl", "observations.ttl", "blood-glucose.ttl"})
            QCOMPARE(count(name), 1);
    }

    // Three years of readings: the page is read on a worker while the
    // window's thread goes on, and a new reading is still saved.
    void threeYearsOfReadings() {
        // 3300 readings at three a day cover 1100 days.
        const QString stored = glucoseReadings(3300);
        setRecord("blood-glucose.ttl", stored);
        QCOMPARE(readingCount(record("blood-glucose.ttl")), 3300);

        models::AppState::instance().setMedicalDataInfo({});
        // A page of its own, outside the route stack and with no login. Its own load has to end
        // first, or its error could arrive after the readings handed over below.
        MedicalScreen page(nullptr, account.webId, "myData", {});
        QTRY_VERIFY_WITH_TIMEOUT(page.errorLabel(),
                                 30000); // without a login its own load fails at once
        int turns = 0;
        QTimer turn;
        // With an interval of 0 the timer fires each time the event loop comes round, so turns
        // shows whether the window's thread was free while the readings were processed. If they
        // were read in one go on this thread, it would hardly move.
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&] { ++turns; });
        turn.start();
        // The four records are passed in a fixed order with the blood glucose last; the other
        // three are empty.
        page.loadedScreen({QString(), QString(), QString(), stored});
        QVERIFY(!page.content()); // nothing is read or built in the call
        QTRY_VERIFY_WITH_TIMEOUT(page.content(), 30000);
        QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
        auto *data = qobject_cast<MyHealthData *>(page.content());
        QVERIFY(data);
        // The last three readings of each meal are shown. The last pre-breakfast reading is number
        // 3297, and 3297 % 40 = 17 gives 6.7; the two before it, 3294 and 3291, give 6.4 and 6.1.
        QCOMPARE(column(data->glucoseTable(), 1),
                 (QStringList{"6.7, 6.4, 6.1 ", "6.8, 6.5, 6.2 ", "6.9, 6.6, 6.3 "}));

        QCOMPARE(valueOf(models::saveBloodGlucoseReadings(
                     *road->store, *signedIn.authData, account.webId, {}, {{"pre-lunch", "6.4"}},
                     models::GlucoseSaveTime::at(QDateTime::currentDateTime()))),
                 QStringLiteral("ok"));
        // One more than before: the new reading was added to the long record and none of the
        // others was lost.
        QCOMPARE(readingCount(record("blood-glucose.ttl")), 3301);
        // Puts the empty record back, so the tests that follow do not have to carry 3300 readings.
        setRecord("blood-glucose.ttl", models::bloodGlucoseTemplate());
    }

    // A save reads its file again first; when that read fails nothing is written.
    void aSaveWhoseReadFailsWritesNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("blood glucose") << "blood-glucose.ttl";
        QTest::newRow("observations") << "observations.ttl";
    }
    void aSaveWhoseReadFailsWritesNothing() {
        QFETCH(QString, file);
        QVERIFY(open(0));
        MyHealthData *data = myData();
        QVERIFY(data);
        // Read while requests still go through; the same file is refused further down. The page is
        // opened earlier for the same reason, since its load needs the file too.
        const QString before = record(file);
        const QString path =
            QUrl(models::layout::podUrl(account.webId, SeededPath::of(file))).path();
        int writes = 0;
        // Counts each request to this file that is not a GET but refuses only the GET. A save that
        // wrote without having read would therefore get through and show both in the count and in
        // the record.
        network.refuse = [&](const QByteArray &method, const QNetworkRequest &request) {
            if (request.url().path() != path)
                return false;
            writes += method != "GET";
            return method == "GET";
        };
        if (file == QLatin1String("blood-glucose.ttl")) {
            QTest::keyClicks(data->glucoseInput(1), "6.2");
            QTest::mouseClick(data->saveButton(), Qt::LeftButton);
        } else {
            // The edit still answers true, since its busy dialog opens and closes as in a save
            // that works; the alert after it tells of the failure.
            QVERIFY(editObservations(data, "180", "70", -1));
        }
        AlertDialog *alert = waitForAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Error"));
        QVERIFY2(alert->message().contains("could not be read from your pod, so nothing was saved"),
                 qPrintable(alert->message()));
        if (file == QLatin1String("blood-glucose.ttl"))
            QVERIFY(alert->message().startsWith("Failing to save blood sugar data to server."));
        road->takeAlert();
        // Lifted before the record is read back, so the rule cannot get in the way of the
        // comparison.
        network.refuse = nullptr;
        QCOMPARE(writes, 0);
        QCOMPARE(record(file), before);
        // Neither save may be noted as done when nothing was stored. The list holds this test's
        // entries alone, as init() emptied it.
        QVERIFY(!logEntries.contains("My Data|Blood-glucose-level|add-data"));
        QVERIFY(!logEntries.contains("My Data|Basic-health-info|edit-data"));
    }

    // A record that the security key in force does not open is not rebuilt.
    void aRecordThatDoesNotOpenIsNotReplaced() {
        // With a store that knows no key for this pod, the wrong key passed along is the one that
        // gets tried.
        models::MemoryKeyStore otherDevice; // no key remembered: the holder's is used
        const models::SecureKey wrongKey{QStringLiteral("not the key")};
        const QString glucose = record("blood-glucose.ttl");
        const QString observations = record("observations.ttl");
        // The save has to read the old readings before it adds one. If it took a record it cannot
        // open for an empty one, it would overwrite the patient's history.
        QVERIFY(failureAs<models::KeyError>(models::saveBloodGlucoseReadings(
            otherDevice, *signedIn.authData, account.webId, wrongKey, {{"pre-lunch", "5"}},
            models::GlucoseSaveTime::at(QDateTime::currentDateTime()))));
        QVERIFY(failureAs<models::KeyError>(models::appendObservation(
            otherDevice, account.webId, *signedIn.authData, {{"name", input.name}},
            {{"Height", "1"},
             {"Weight", "1"},
             {"WaistCircumference", "1"},
             {"SmokingStatus", ""},
             {"TimeStamp", "20240101T000000"}},
            {}, wrongKey)));
        QCOMPARE(record("blood-glucose.ttl"), glucose);
        QCOMPARE(record("observations.ttl"), observations);

        // A damaged value under the right key: the readings are not rebuilt
        // from nothing over it.
        const QString url =
            models::layout::podUrl(account.webId, SeededPath::of("blood-glucose.ttl"));
        // The file as it lies in the pod, still encrypted; kept whole so that it can be put back
        // at the end.
        const QString stored = readAs(*signedIn.authData, url);
        // A real encrypted value, but that of another file: the damaged file still reads as a
        // proper record and fails only when the value is opened.
        const QString foreign =
            models::getFileContent(
                readAs(*signedIn.authData,
                       models::layout::podUrl(account.webId, SeededPath::of("observations.ttl"))))
                .value("encryptVal")
                .value;
        QString damaged = stored;
        damaged.replace(models::getFileContent(stored).value("encryptVal").value, foreign);
        // Makes sure the exchange took place; had the value not been found, the save below would
        // be tried on an intact file.
        QVERIFY(damaged != stored);
        // 205 is the answer this server gives when a file that exists is written over.
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url, damaged.toUtf8()), 205);
        QVERIFY(failureAs<models::KeyError>(models::saveBloodGlucoseReadings(
            *road->store, *signedIn.authData, account.webId, {}, {{"pre-lunch", "5"}},
            models::GlucoseSaveTime::at(QDateTime::currentDateTime()))));
        // The refused save has left even the damaged text as it was, so the old content could
        // still be repaired.
        QCOMPARE(readAs(*signedIn.authData, url), damaged);
        // Puts the intact record back for the tests after this one.
        QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url, stored.toUtf8()), 205);
    }

    // A write the pod refuses closes the busy dialog and says so.
    void aRefusedWriteIsReported() {
        QVERIFY(open(0));
        MyHealthData *data = myData();
        QVERIFY(data);
        const QString before = record("observations.ttl");
        const QString path =
            QUrl(models::layout::podUrl(account.webId, SeededPath::of("observations.ttl"))).path();
        // The GET still goes through, so the save reads the file, builds the new record and fails
        // only at the write, unlike in aSaveWhoseReadFailsWritesNothing().
        network.refuse = [&](const QByteArray &method, const QNetworkRequest &request) {
            return method == "PATCH" && request.url().path() == path;
        };
        // True here means that the dialogs closed as they should; whether the save worked is told
        // by the alert.
        QVERIFY(editObservations(data, "181", "71", -1));
        AlertDialog *alert = waitForAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Error"));
        // Refused (401), the write's outcome was open: its version was made
        // stale, so it is not stored, and never will be.
        QVERIFY2(alert->message().contains(QLatin1String(models::message::writeNotStored)),
                 qPrintable(alert->message()));
        road->takeAlert();
        network.refuse = nullptr;
        QVERIFY(!topAs<BusyDialog>(road->navigator()));
        QCOMPARE(record("observations.ttl"), before);
        // The page still shows what the pod holds.
        QCOMPARE(data->observations().value("Height"), QStringLiteral("165,168,169,171"));
    }

    // A decimal typed in the edit dialog is stored as typed: 81.5 stays 81.5.
    void aDecimalIsStoredAsTyped() {
        QVERIFY(open(0));
        MyHealthData *data = myData();
        QVERIFY(data);
        // The height is typed with a decimal comma. Commas separate the values of a history, so
        // "172,5" stored as it stands would read as two heights, 172 and 5; it is saved as 172.5.
        QVERIFY(editObservations(data, "172,5", "81.5", -1));
        const models::OrderedMap<QString> stored =
            models::HealthData(record("observations.ttl")).getVcardInfo();
        QCOMPARE(stored.value("Weight").split(',').last(), QStringLiteral("81.5"));
        QCOMPARE(stored.value("Height").split(',').last(), QStringLiteral("172.5"));
        QCOMPARE(column(data->observationsTable(), 1).mid(0, 2),
                 (QStringList{"172.5 cm", "81.5 kg"}));
    }

    // The edit dialog on a phone and a desktop: the smoking status stays
    // within the dialog, under its label; a status longer than its box ends
    // with "…" and is whole in its tooltip, and the open list shows every
    // status whole.
    void theSmokingStatusFitsTheEditDialog_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void theSmokingStatusFitsTheEditDialog() {
        QFETCH(int, width);
        QVERIFY(open(0, width));
        MyHealthData *data = myData();
        QVERIFY(data);
        // The sizes checked below need a real layout, so the window is shown and waited for first.
        road->app->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(road->app->window()));
        QTest::mouseDClick(data->observationsTable()->viewport(), Qt::LeftButton, {},
                           QPoint(20, 20));
        QTRY_VERIFY_WITH_TIMEOUT(data->editDialog(), 30000);
        ActionDialog *dialog = data->editDialog();
        auto *smoking = dialog->findChild<ChoiceBox *>("smokingField");
        QVERIFY(smoking);
        const QString status = QStringLiteral("Ex-smoker quit 12 months or more ago");
        // Sets the box without sending activated(), so only the dialog's display changes. The
        // dialog is rejected at the end, and nothing is saved.
        smoking->setCurrentIndex(smoking->findText(status));
        QTest::qWait(100);
        auto *box = dialog->findChild<QWidget *>("actionDialogBox");
        // The field's corner is converted to the coordinates of the dialog's box, in which
        // box->rect() is given too, so the two can be compared.
        const QRect inBox(smoking->mapTo(box, QPoint()), smoking->size());
        QVERIFY2(
            box->rect().contains(inBox),
            qPrintable(QStringLiteral("%1 px wide at %2").arg(smoking->width()).arg(inBox.x())));
        // An empty answer stands for no fault; otherwise the comparison prints what is wrong with
        // the text.
        QCOMPARE(closedTextFault(smoking, status), QString());
        // A desktop's dialog shows the longest status whole.
        if (width == 414)
            QVERIFY(smoking->shownText().endsWith(u'…'));
        else
            QCOMPARE(smoking->shownText(), status);
        QCOMPARE(optionsCutInTheList(smoking), QStringList());
        const QImage image = withDialog(*road->app->window(), dialog);
        verifyNotBlank(image);
        saveScreenshot(image, PLOVAR_SCREENSHOT_DIR,
                       QStringLiteral("medical-edit-health-data-%1.png").arg(width));
        dialog->reject();
        // Waits until the dialog is really gone, so that the next width opens one of its own.
        QTRY_VERIFY_WITH_TIMEOUT(!data->editDialog(), 30000);
    }

    void screenshots_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("width");
        // Five tabs at two widths make ten rows, each named by the tab's key and the width, such
        // as metrics-414.
        for (int width : {414, 1200}) {
            for (int tab = 0; tab < 5; ++tab)
                QTest::newRow(
                    qPrintable(MedicalTabs::tabKeys().at(tab) + "-" + QString::number(width)))
                    << tab << width;
        }
    }
    void screenshots() {
        QFETCH(int, tab);
        QFETCH(int, width);
        // The pictures show what the tests before have left in the pod: the clinic's record and
        // the observations, but no blood-glucose readings.
        MedicalScreen *page = open(tab, width);
        QVERIFY(page && page->content());
        // Open sections show what they hold.
        for (auto *toggle : page->findChildren<QToolButton *>("sectionToggle"))
            toggle->setChecked(true);
        road->app->window()->show();
        // Gives the opened sections and the window time to be laid out and painted before the
        // picture is taken.
        QTest::qWait(200);
        const QImage image = road->app->window()->grab().toImage();
        if (tab != 4) // the charts are drawn by their own page
            verifyNotBlank(image);
        saveScreenshot(
            image, PLOVAR_SCREENSHOT_DIR,
            QStringLiteral("medical-%1-%2.png").arg(MedicalTabs::tabKeys().at(tab)).arg(width));
        // Checked on the same window and state as the picture, for the charts' tab too, which the
        // blank check leaves out.
        PLOVAR_VERIFY_READABLE(road->app->window());
    }
};

QTEST_MAIN(TestMedicalPod)
#include "test_medical_pod.moc"
