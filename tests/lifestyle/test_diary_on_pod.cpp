// The diary's SAVE on a real pod, through the app's window: the record that
// the pod keeps, the one diary folder, and what a wrong key, a refused write
// and an unreadable folder leave behind.
#include "diary_fixture.h"
#include "road_fixture.h"

#include "screens/diary/diary_entry.h"
#include "screens/lifestyle/lifestyle_tabs.h"
#include "utils/theme.h"
#include "widgets/err_card.h"

#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/rdf/diary_record.h>
#include <rdf_graph/graph.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpServer>

using namespace plovar;
using namespace plovar::test;
using models::AppState;

namespace {

// Has no slash at either end: callers add "/diary.ttl" for the record or "/" for the folder
// itself.
const QString diaryFolder = QStringLiteral("solid-health/diary");

// Compares the end of the path, so a folder and the file in it stay apart: "/solid-health/diary/"
// does not match a request for "/solid-health/diary/diary.ttl". The query is not part of the path.
bool isMethodOn(const QByteArray &method, const QNetworkRequest &request, const QByteArray &want,
                const QString &pathEnd) {
    return method == want && request.url().path().endsWith(pathEnd);
}

} // namespace

// All tests share one account and its pod. Qt Test runs them in the order they are declared, and
// init resets the app state, the key and the faults but not the pod, so each test finds the record
// the one before it left. That is why most compare the pod before and after a step instead of
// expecting fixed contents.
class TestDiaryOnPod : public QObject {
    Q_OBJECT

    FaultyNetwork network;
    // Built only in initTestCase, once the network manager is installed and the server runs.
    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    MainScreenArgs signedIn;

    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }
    // The file as the pod returns it, read without the security key. Tests that expect no write
    // compare this text before and after.
    QString rawDiary() const {
        return readAs(*signedIn.authData, url(diaryFolder + QStringLiteral("/diary.ttl")));
    }
    // Decrypts with the key from the account's set-up and not with the one in the store, so it
    // still reads the record when a test has put another key there.
    QString plainDiary() const {
        return decryptDataFile(*signedIn.authData, account.webId, diaryFolder, "diary.ttl",
                               input.key);
    }
    // Comparing two of these lists shows whether a save has added or lost a folder beside the
    // diary's.
    QStringList solidHealth() const {
        return listing(*signedIn.authData, url(QStringLiteral("solid-health/")));
    }

    // The diary form of a new lifestyle page, on the app's window, once it
    // shows its form (or, with waitForForm false, at once).
    DiaryEntry *openDiary(bool waitForForm = true) {
        // The tab is chosen before the page is built, so that the new page opens with the diary on
        // it.
        AppState::instance().setLifestyleTabIndex(1);
        road->navigator()->resetAll(new MainScreen(signedIn.on("lifestyle")));
        QCoreApplication::processEvents();
        auto *form = road->navigator()->topPage()->findChild<DiaryEntry *>();
        // A missing SAVE button means the form is still waiting for its record. When the button is
        // there already, formShown has been sent and waiting for it would only time out. Null is
        // returned both for a page without a diary and for a form that did not show within 30
        // seconds.
        if (form && waitForForm && !form->saveButton()) {
            QSignalSpy shown(form, &DiaryEntry::formShown);
            if (!shown.wait(30000))
                return nullptr;
        }
        return form;
    }

    // The stored intakes, without the record's times: what a save changes.
    QStringList storedIntakes() const {
        QStringList intakes;
        // Gives one line per intake, such as "Turtle_Eggs=2-3 times per week||". The two bars stay
        // when purpose and free text are empty, so a value that lands in the wrong field changes
        // the line. Several frequencies would be joined with "+".
        for (const models::StoredIntake &intake : models::readDiaryRecord(plainDiary()))
            intakes.append(intake.product + '=' + intake.timesPerWeek.join('+') + '|' +
                           intake.purpose + '|' + intake.otherType);
        return intakes;
    }

    // Returns null when nothing has that object name; the warning puts the name in the log before
    // the caller uses the pointer.
    template<typename T>
    T *child(DiaryEntry *form, const QString &name) {
        T *found = form->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }

    // QVERIFY2 leaves only this helper: the test is marked as failed, but its next lines still
    // run. A click, unlike setChecked, also sends the clicked signal, as a press by the patient
    // does.
    void choose(DiaryEntry *form, const QString &radio) {
        auto *button = form->findChild<QRadioButton *>(radio);
        QVERIFY2(button, qPrintable(radio));
        button->click();
    }

    // Presses SAVE and waits for the end of the save.
    DiarySaveOutcome save(DiaryEntry *form) {
        // The spy has to exist before the click, because a save can end within it.
        QSignalSpy finished(form, &DiaryEntry::saveFinished);
        form->saveButton()->click();
        // QSignalSpy::wait counts only signals that arrive after it starts. For one sent during
        // the click it returns false although the spy holds it, so the list is checked too. A real
        // timeout is reported as a Failed outcome, which no test takes for Saved or Empty.
        if (!finished.wait(60000) && finished.isEmpty())
            return {DiarySaveOutcome::Kind::Failed, "<timeout>", {}};
        return finished.first().first().value<DiarySaveOutcome>();
    }

    // The dialog on top is the popup of the outcome; closes it.
    QString takePopup(const DiarySaveOutcome &outcome) {
        // When the popup shows the outcome's message the result is "title: message". Any other
        // text comes back inside "<popup: ...>", so the failed comparison prints what was really
        // shown.
        const QString shown = road->takeAlert();
        return shown == outcome.message ? outcome.title + QStringLiteral(": ") + shown
                                        : QStringLiteral("<popup: ") + shown + u'>';
    }

    // The pod requests sent after the mark, without the activity log's.
    QStringList podRequestsSince(qsizetype mark) const {
        // The mark is the size of network.seen taken just before the step under test. Log requests
        // are dropped because they are no part of the save itself and would upset the counts.
        QStringList requests = network.seen.mid(mark);
        requests.removeIf(
            [](const QString &r) { return r.contains(QLatin1String("activity-log")); });
        return requests;
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        // Installed before the account is made and signed in, so that requests sent through
        // solid_oidc can be recorded, refused or altered by the tests.
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        account = SolidServer::shared().createAccount("diary");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
    }
    // Runs before each test, so a fault or wrong key is undone even when the test that set it
    // stopped halfway. The order at the end matters: forgetDiaryAnswers also clears the mark that
    // the diary has been read, and the mark is then set again so that the form opens empty without
    // fetching the stored record.
    void init() {
        network.refuse = nullptr;
        network.alter = nullptr;
        network.refused = 0;
        road->store->set(account.webId, input.key);
        forgetDiaryAnswers();
        // The form starts empty, as in a run whose answers were cleared.
        AppState::instance().setDiaryReadFor(account.webId);
    }
    // Takes the window down while the network manager and the signed-in data, members of this
    // object, still exist.
    void cleanupTestCase() { road.reset(); }

    void theDiaryFileHoldsTheLatestOfTwoSaves() {
        const QStringList folders = solidHealth();
        QCOMPARE(folders.count(QStringLiteral("diary/")), 1);
        DiaryEntry *form = openDiary();
        QVERIFY(form);
        // The number at the end is the place of the choice: 0 is "1 time per week", 1 is "2-3
        // times per week" and 2 is "4 times per week".
        choose(form, "frequency_SeaFood_Turtle_eggs_0");
        // Quotes and a line break must be escaped in Turtle. The record is later expected to hold
        // them as \" and \n, and to parse.
        AppState::instance().setSeaFoodOther(QStringLiteral("Mud crab \"big\"\nand small"));
        DiarySaveOutcome outcome = save(form);
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Saved);
        const QString first = plainDiary();
        QVERIFY2(first.contains(QLatin1String("\"1 time per week\"^^xsd:string")),
                 qPrintable(first));

        choose(form, "frequency_SeaFood_Turtle_eggs_2");
        QTest::qWait(1100); // the record time has whole seconds
        outcome = save(form);
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Saved);
        const QString latest = plainDiary();
        QVERIFY2(latest.contains(QLatin1String("\"4 times per week\"^^xsd:string")),
                 qPrintable(latest));
        // The second save replaces the first answer; it is not added beside it.
        QVERIFY(!latest.contains(QLatin1String("1 time per week")));
        QVERIFY(latest.contains(QLatin1String("\"Mud crab \\\"big\\\"\\nand small\"^^xsd:string")));
        rdf::Graph graph;
        graph.parseTurtle(latest.toStdString());
        QVERIFY(graph.triples().size() > 10);

        // The save stays on its page and says nothing; no other folder appeared.
        QVERIFY(road->navigator()->topPage()->findChild<DiaryEntry *>() == form);
        QVERIFY(!qobject_cast<AlertDialog *>(road->navigator()->top()));
        QCOMPARE(solidHealth(), folders);
        // The log is written apart from the save, so the entries may come later. The count covers
        // the account's whole log, so exactly two is right only while no earlier test has saved.
        QTRY_VERIFY_WITH_TIMEOUT(readAs(*signedIn.authData, url(models::layout::activityLogPath()))
                                         .count(QLatin1String(";Diary;Diary-entry;add-data")) == 2,
                                 20000);
    }

    // After a new start the form shows what the pod holds, so a save changes
    // only what the patient changes.
    void theFormOpensWithTheStoredAnswersAfterARestart() {
        DiaryEntry *form = openDiary();
        QVERIFY(form);
        for (const char *tick : {"tick_SeaFood_Turtle", "tick_BushMed_Flying Fox",
                                 "tick_BushMed_Dugong", "tick_FruitVeg_Yams", "tick_SeaFood_Other"})
            child<QCheckBox>(form, tick)->click();
        choose(form, "frequency_SeaFood_Turtle_eggs_1");
        choose(form, "frequency_SeaFood_Turtle_other_0");
        choose(form, "frequency_BushMed_Flying Fox_juice_2");
        choose(form, "frequency_BushMed_Dugong_oil_0");
        choose(form, "frequency_FruitVeg_Yams_meat_1");
        auto *purpose = child<QComboBox>(form, "purpose_flying fox_juice");
        QVERIFY(purpose);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // test emits it for the form to take the purpose over.
        purpose->setCurrentIndex(1);
        emit purpose->activated(1);
        child<QPlainTextEdit>(form, "other_SeaFood")->setPlainText("Mud crab\nand cockles");
        QCOMPARE(save(form).kind, DiarySaveOutcome::Kind::Saved);
        const QStringList saved = storedIntakes();
        // The list follows the order of the record, not of the clicks, with the free text last.
        // "Turtle_Other" is a frequency of the Turtle item, while "SeaFood-Other" is the text
        // typed for the whole group.
        QCOMPARE(saved,
                 (QStringList{"Turtle_Eggs=2-3 times per week||", "Turtle_Other=1 time per week||",
                              "Flying_Fox_Juice=4 times per week|Treatment|",
                              "Dugong_Oil=1 time per week||", "Yams_Meat=2-3 times per week||",
                              "SeaFood-Other=||Mud crab\nand cockles"}));

        // Clears the mark that init set, so the next form has to fetch its answers from the pod.
        forgetDiaryAnswers();
        form = openDiary();
        QVERIFY(form);
        for (const char *ticked :
             {"tick_SeaFood_Turtle", "tick_BushMed_Flying Fox", "tick_BushMed_Dugong",
              "tick_FruitVeg_Yams", "tick_SeaFood_Other"})
            QVERIFY2(child<QCheckBox>(form, ticked)->isChecked(), ticked);
        // Only the items holding an answer are ticked.
        QVERIFY(!child<QCheckBox>(form, "tick_MainLand_Flying fox")->isChecked());
        // Dugong and flying fox each stand in two groups of the form, but a stored name such as
        // "Dugong_Oil" carries no group. The answer must tick the BushMed item and leave its
        // namesake alone.
        QVERIFY(!child<QCheckBox>(form, "tick_SeaFood_Dugong")->isChecked());
        for (const char *chosen :
             {"frequency_SeaFood_Turtle_eggs_1", "frequency_BushMed_Flying Fox_juice_2",
              "frequency_BushMed_Dugong_oil_0", "frequency_FruitVeg_Yams_meat_1"})
            QVERIFY2(child<QRadioButton>(form, chosen)->isChecked(), chosen);
        QCOMPARE(child<QComboBox>(form, "purpose_flying fox_juice")->currentText(),
                 QStringLiteral("Treatment"));
        QCOMPARE(child<QPlainTextEdit>(form, "other_SeaFood")->toPlainText(),
                 QStringLiteral("Mud crab\nand cockles"));

        // Saved unchanged, the record holds the same answers; one change changes one.
        QCOMPARE(save(form).kind, DiarySaveOutcome::Kind::Saved);
        // Shows that loading and saving lose nothing: an answer the form failed to take over would
        // be missing here.
        QCOMPARE(storedIntakes(), saved);
        choose(form, "frequency_FruitVeg_Yams_meat_2");
        QCOMPARE(save(form).kind, DiarySaveOutcome::Kind::Saved);
        QStringList changed = saved;
        // Index 4 is the fifth line of the saved list, the yams, whose choice went from 1 to 2.
        // The other five lines must stay as they were.
        changed[4] = "Yams_Meat=4 times per week||";
        QCOMPARE(storedIntakes(), changed);
    }

    // A record that cannot be read is not taken for an empty one: no form, so
    // no save, until it reads.
    // The read fails: the server refuses the login, or nothing listens where
    // the diary is. The card says why; Try again reads and shows the form.
    void aDiaryThatCannotBeReadShowsNoFormUntilItReads_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("login refused")
            << "refused" << QStringLiteral("The pod did not accept your login (status 401).");
        QTest::newRow("connection refused")
            << "closed" << QStringLiteral("The pod could not be reached: Connection refused.");
    }
    void aDiaryThatCannotBeReadShowsNoFormUntilItReads() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        // With the mark from init in place the form would open without reading, and the fault
        // would not be met.
        AppState::instance().setDiaryReadFor({});
        const QString before = rawDiary();
        QVERIFY(!before.isEmpty());
        const QString diaryPath = QStringLiteral("/solid-health/diary/diary.ttl");
        if (fault == "refused") {
            // Only the GET of the diary file is refused; other requests still reach the pod.
            network.refuse = [diaryPath](const QByteArray &method, const QNetworkRequest &request) {
                return isMethodOn(method, request, "GET", diaryPath);
            };
        } else {
            // The system hands out a free port, which is noted and closed again. Nothing listens
            // there any more, so a connection to it is refused at once.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            // The port is captured by value because the function is called after this block, and
            // its local variables, are gone.
            network.alter = [diaryPath, port](QNetworkRequest &request) {
                if (request.url().path().endsWith(diaryPath)) {
                    QUrl url = request.url();
                    url.setHost(QStringLiteral("127.0.0.1"));
                    url.setPort(port);
                    request.setUrl(url);
                }
            };
        }
        // Does not wait for the form, since formShown is not sent while the read fails and
        // openDiary would return null after its timeout.
        DiaryEntry *form = openDiary(false);
        QVERIFY(form);
        ReadErrorCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = form->findChild<ReadErrorCard *>()), 30000);
        QCOMPARE(card->reason(), reason);
        QVERIFY(!form->saveButton());
        QVERIFY(!form->findChild<QRadioButton *>());
        // A failed read must not count as done, or the next form would open empty and a save could
        // replace the stored answers.
        QVERIFY(AppState::instance().diaryReadFor().isEmpty());

        // Both faults are lifted before the button is pressed, so that the second read reaches the
        // pod.
        network.refuse = nullptr;
        network.alter = nullptr;
        QSignalSpy shown(form, &DiaryEntry::formShown);
        child<QPushButton>(form, "tryAgainButton")->click();
        QVERIFY(shown.wait(30000));
        QVERIFY(form->saveButton());
        QVERIFY(!form->findChild<QWidget *>("readErrorCard"));
        QCOMPARE(AppState::instance().diaryReadFor(), account.webId);
        // Neither the failed read nor the repeated one may write.
        QCOMPARE(rawDiary(), before);
    }

    void anEmptyFormSendsNothing() {
        DiaryEntry *form = openDiary();
        QVERIFY(form);
        // Lets requests from opening the page end before the mark is taken, so they are not
        // counted as the save's.
        QTest::qWait(200);
        const QString before = rawDiary();
        const qsizetype mark = network.seen.size();
        const DiarySaveOutcome outcome = save(form);
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Empty);
        QCOMPARE(takePopup(outcome),
                 QStringLiteral("Alert: Cannot save empty diary content to server."));
        QTest::qWait(200);
        // Compares all that was sent, the activity log included, so an empty save must not be
        // logged either. The wait before it gives a late request time to show up.
        QCOMPARE(network.seen.mid(mark), QStringList());
        QCOMPARE(rawDiary(), before);
    }

    void aWrongSecurityKeyWritesNothing() {
        // Only the stored key is changed. The form still opens, because init marked the diary as
        // read and nothing has to be decrypted for it.
        road->store->set(account.webId, QStringLiteral("not the key"));
        DiaryEntry *form = openDiary();
        QVERIFY(form);
        choose(form, "frequency_MainLand_Possum_meat_1");
        const QString before = rawDiary();
        const qsizetype mark = network.seen.size();
        const DiarySaveOutcome outcome = save(form);
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Failed);
        QVERIFY(takePopup(outcome).startsWith(QLatin1String("Error: Your security key")));
        // Only the key check file was read.
        const QStringList requests = podRequestsSince(mark);
        // The key is checked before anything else, so the save ends without a look at the folder
        // or the record.
        QCOMPARE(requests.size(), 1);
        QVERIFY2(
            requests.first().startsWith(QLatin1String("GET ")) &&
                requests.first().endsWith(QLatin1String("/solid-health/encryption/enc-keys.ttl")),
            qPrintable(requests.first()));
        QCOMPARE(rawDiary(), before);
    }

    void aRefusedWriteShowsTheError() {
        // The folder and key checks still get through, so the save goes as far as the update of
        // the existing record, which is a PATCH.
        network.refuse = [](const QByteArray &method, const QNetworkRequest &request) {
            return isMethodOn(method, request, "PATCH", "/solid-health/diary/diary.ttl");
        };
        DiaryEntry *form = openDiary();
        QVERIFY(form);
        choose(form, "frequency_FruitVeg_Taro_meat_2");
        const QString before = plainDiary();
        const DiarySaveOutcome outcome = save(form);
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Failed);
        // Refused (401), the write's outcome was open: its version was made
        // stale, so it is not stored, and never will be.
        QCOMPARE(takePopup(outcome),
                 QStringLiteral("Error: Failing to save diary data to server.\n\n") +
                     QLatin1String(models::message::writeNotStored));
        // One refusal means that the write was not sent a second time.
        QCOMPARE(network.refused, 1);
        QCOMPARE(plainDiary(), before);
    }

    void aProbeThatIsRefusedCreatesNoFolder() {
        const QStringList folders = solidHealth();
        // Refuses the look at the folder itself; the slash at the end leaves the record's own
        // requests alone.
        network.refuse = [](const QByteArray &method, const QNetworkRequest &request) {
            return isMethodOn(method, request, "GET", "/solid-health/diary/");
        };
        DiaryEntry *form = openDiary();
        QVERIFY(form);
        choose(form, "frequency_FruitVeg_Cassava_meat_0");
        const qsizetype mark = network.seen.size();
        const DiarySaveOutcome outcome = save(form);
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Failed);
        QCOMPARE(takePopup(outcome),
                 QStringLiteral("Error: Failing to save diary data to server.\n\nYour pod did "
                                "not take the change. Try again in a while."));
        // A refused look does not prove that the folder is missing, so the save must stop there
        // and not try to create it.
        for (const QString &request : podRequestsSince(mark))
            QVERIFY2(!request.startsWith(QLatin1String("POST")) &&
                         !request.startsWith(QLatin1String("PUT")),
                     qPrintable(request));
        network.refuse = nullptr;
        QCOMPARE(solidHealth(), folders);
    }

    void aMissingDiaryFolderIsMadeOnceWithItsRecord() {
        const QStringList folders = solidHealth();
        // The folder goes last, because a Solid server does not delete one that still holds files.
        // The rights file goes before the record it belongs to.
        for (const QString &path : {diaryFolder + "/diary.ttl.acl", diaryFolder + "/diary.ttl",
                                    diaryFolder + QLatin1Char('/')})
            QCOMPARE(requestAs(signedIn.authData.get(), "DELETE", url(path)), 205);
        QVERIFY(!solidHealth().contains(QStringLiteral("diary/")));

        DiaryEntry *form = openDiary();
        QVERIFY(form);
        choose(form, "frequency_BushMed_Green Ants_tea_1");
        const qsizetype first = network.seen.size();
        const DiarySaveOutcome outcome = save(form);
        QCOMPARE(outcome.kind, DiarySaveOutcome::Kind::Saved);
        // The list is the same as before the deletion, so the folder is back under its old name
        // and nothing else was added.
        QCOMPARE(solidHealth(), folders);
        // The folder is made by a PUT of its own address, not POSTed.
        const QStringList made = podRequestsSince(first);
        // The pattern ends right after the folder's slash, so a PUT of a file inside it is not
        // counted.
        QVERIFY2(made.filter(QRegularExpression("^PUT .*/solid-health/diary/$")).size() == 1 &&
                     made.filter(QRegularExpression("^POST ")).isEmpty(),
                 qPrintable(made.join(", ")));
        QVERIFY(plainDiary().contains(QLatin1String("sh-onto1:Green_Ants_Tea")));

        // The next save finds it there and makes nothing more.
        const qsizetype mark = network.seen.size();
        QCOMPARE(save(form).kind, DiarySaveOutcome::Kind::Saved);
        // Only a PUT of the folder's own address is ruled out, along with any POST; a PUT of
        // another address would pass.
        for (const QString &request : podRequestsSince(mark))
            QVERIFY2(!request.startsWith(QLatin1String("POST")) &&
                         !(request.startsWith(QLatin1String("PUT")) &&
                           request.endsWith(QLatin1String("/solid-health/diary/"))),
                     qPrintable(request));
        QCOMPARE(solidHealth(), folders);
    }
};

QTEST_MAIN(TestDiaryOnPod)
#include "test_diary_on_pod.moc"
