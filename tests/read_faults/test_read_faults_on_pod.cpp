// Pages that read the pod, against the test server behind the fault proxy:
// a read the server fails (500) or that hangs past the transfer time-out
// shows the error card with its reason, and "Try again" reads again and
// shows the page; files that are not there are empty, not errors; a refused
// expired login leads to the login-again screen; a menu tap that cannot reach
// the pod says so; an update older than the one applied asks first, and the
// default keeps the newer record (judged by reading the pod).
#include "clinic_update.h"
#include "wait.h"
#include "fault_proxy.h"
#include "road_fixture.h"
#include "screenshots.h"

#include "home/avatar_name_widget.h"
#include "home/patient_avatar.h"
#include "home/next_appointment.h"
#include "medical/medical_screen.h"
#include "medical/sub_pages/my_health_data.h"
#include "screens/diary/diary_entry.h"
#include "screens/main/login_again_screen.h"
#include "screens/profile/profile_page.h"
#include "screens/settings/consent.h"
#include "screens/settings/data_update.h"
#include "screens/settings/data_update_screen.h"
#include "screens/settings/get_resource_url.h"
#include "screens/settings/update_file_action.h"
#include "screens/settings/update_file_viewer.h"
#include "screens/settings/view_resources.h"
#include "screens/survey/survey_data_screen.h"
#include "screens/survey/survey_screen.h"
#include "utils/theme.h"
#include "widgets/action_dialog.h"
#include "widgets/err_card.h"
#include "widgets/snack_bar.h"

#include <models/common/enc_values.h>
#include <models/common/pod_layout.h>
#include <models/common/update_decryption.h>
#include <solid_oidc/http_util.h>

#include <QDir>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

using namespace plovar;
using namespace plovar::test;

namespace {

// The build supplies the folder as a macro; the drawn pages are saved there for people to look at.
const QString outputDir = QStringLiteral(PLOVAR_SCREENSHOT_DIR);
// Relative to the pod, with a closing slash, so that a file name can be appended directly and the
// bare value names the folder listing.
const QString updatesFolder = QStringLiteral("solid-health/updates/");

// A page as a test makes it, and what shows that its data is there.
struct PageUnderTest {
    // A function instead of a ready widget: the page may start reading as soon as it is made, so
    // it must be made after the fault rules are set.
    std::function<QWidget *(const MainScreenArgs &)> make;
    // Polled until it is true, so it must answer false, without side effects, while the page is
    // still reading or shows the error card.
    std::function<bool(QWidget *)> shown;
    std::function<void(QWidget *)> start; // what the patient does to make it read (none: it reads)
};

// Finds a T whether it is the page itself or somewhere inside it, such as the SurveyScreen in a
// MainScreen. The result is null for a null page or when there is none, so polling may call it
// early.
template<typename T>
T *inPage(QWidget *page) {
    if (auto *self = qobject_cast<T *>(page))
        return self;
    return page ? page->findChild<T *>() : nullptr;
}

// The error card shown on the page now (hidden pages of a stack left out).
ReadErrorCard *shownCard(QWidget *page) {
    if (!page)
        return nullptr;
    for (ReadErrorCard *card : page->findChildren<ReadErrorCard *>()) {
        // isVisibleTo asks whether the card would show if the page did, so the answer does not
        // depend on the window being on screen.
        if (card->isVisibleTo(page))
            return card;
    }
    return nullptr;
}

// Both updates write the same appointment subject, so the location tells which one was applied
// last. The time lies 30 days ahead to keep it a coming appointment. Passing both values to one
// arg() call keeps a percent sign in the location from being replaced.
QString clinicContent(const QString &location) {
    return QStringLiteral("@prefix sh-data: <https://clinic.example/data#>.\n"
                          "@prefix med: <https://clinic.example/medical#>.\n"
                          "sh-data:AppointmentEntry-41 med:location \"%1\"; med:dateTime "
                          "\"%2\"; med:provider \"Dr Okafor\".\n")
        .arg(location, QDateTime::currentDateTime().addDays(30).toString("yyyy-MM-ddT09:15:00"));
}

} // namespace

// Needed for the "page" column of the data table. The macro has to stand outside any namespace,
// hence its place after the anonymous one.
Q_DECLARE_METATYPE(PageUnderTest)

class TestReadFaultsOnPod : public QObject {
    Q_OBJECT

    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    // Taken from the home page after the one login of the run, then reused by the tests to make
    // their pages without logging in again.
    MainScreenArgs signedIn;
    QTemporaryDir documents;

    // The same shared server that initTestCase starts; its proxy records the requests and applies
    // the rules.
    FaultProxy &proxy() { return *SolidServer::sharedWithFaults().faults(); }
    QString url(const QString &path) const { return models::layout::podUrl(account.webId, path); }
    // Counts the recorded GETs whose path matches. Entries begin with the method, so mid(4) cuts
    // "GET " off. The pattern may match anywhere in the path, and callers end it with $ so that
    // "communicare.ttl" does not also count a longer name.
    int getsOf(const QString &pathPattern) {
        const QRegularExpression path(pathPattern);
        int count = 0;
        for (const QString &request : proxy().seen()) {
            if (request.startsWith(QLatin1String("GET ")) && path.match(request.mid(4)).hasMatch())
                ++count;
        }
        return count;
    }

    // The page alone on the window's route stack.
    QWidget *show(QWidget *page) {
        // Replacing the whole stack drops the page and the dialogs of the test before, so topAs
        // finds only what the new page brings up. The events are then processed once so that the
        // page is laid out and its first work can start.
        road->navigator()->resetAll(page);
        QCoreApplication::processEvents();
        return page;
    }

    // Fetched and decrypted from the pod at each call, so it shows what is really stored and not
    // what a page remembers.
    QString record() const {
        return decryptDataFile(*signedIn.authData, account.webId, "solid-health/medical",
                               "communicare.ttl", input.key);
    }

    // The data function picks the path to fail by these names and takes the medical tab by its
    // position, index 1. A renamed or moved entry has to be followed up there.
    static QList<std::pair<QString, PageUnderTest>> pages() {
        const auto onMain = [](const char *page) {
            // The inner lambda keeps only the pointer, which is valid because the callers pass
            // string literals.
            return [page](const MainScreenArgs &args) -> QWidget * {
                return new MainScreen(args.on(QLatin1String(page)));
            };
        };
        return {
            {"home",
             {onMain("home"),
              [](QWidget *page) {
                  auto *home = inPage<SurveyScreen>(page);
                  return home && home->profilePage();
              },
              {}}},
            {"medical tab",
             {[](const MainScreenArgs &args) -> QWidget * {
                  return new MedicalScreen(args.authData, args.webId,
                                           QStringLiteral("appointments"), args.secureKeyObject);
              },
              [](QWidget *page) { return inPage<MedicalScreen>(page)->content() != nullptr; },
              {}}},
            {"charts",
             {[](const MainScreenArgs &args) -> QWidget * {
                  return new MedicalScreen(args.authData, args.webId, QStringLiteral("charts"),
                                           args.secureKeyObject);
              },
              [](QWidget *page) { return inPage<MedicalScreen>(page)->content() != nullptr; },
              {}}},
            {"survey",
             {[](const MainScreenArgs &args) -> QWidget * {
                  return new SurveyDataScreen(args.authData, args.webId, QStringLiteral("view"),
                                              args.secureKeyObject);
              },
              // A new patient has no survey files: the page says so.
              [](QWidget *page) {
                  // A notice alone is not enough: it has to hold the card for missing answers.
                  QWidget *notice = inPage<SurveyDataScreen>(page)->notice();
                  return notice && notice->findChild<QWidget *>("noSurveyAnswersCard");
              },
              {}}},
            {"updates tab",
             {[](const MainScreenArgs &args) -> QWidget * {
                  return new DataUpdateScreen(args.authData, args.webId, args.secureKeyObject);
              },
              [](QWidget *page) { return inPage<DataUpdateScreen>(page)->page() != nullptr; },
              {}}},
            {"consent tab",
             {[](const MainScreenArgs &args) -> QWidget * {
                  return new Consent(args.authData, args.webId, args.secureKeyObject);
              },
              [](QWidget *page) {
                  auto *consent = inPage<Consent>(page);
                  // Leaving the Loading state could also mean that the read failed, so the error
                  // card must be absent as well.
                  return consent->state() != Consent::State::Loading && !shownCard(page);
              },
              {}}},
            {"sharing tab",
             {[](const MainScreenArgs &args) -> QWidget * {
                  return new ViewResources(args.authData, args.webId);
              },
              [](QWidget *page) { return inPage<ViewResources>(page)->isLoaded(); },
              {}}},
            {"resource by address",
             {[](const MainScreenArgs &args) -> QWidget * {
                  return new GetResourceUrl(args.authData, args.webId, args.secureKeyObject);
              },
              [](QWidget *page) {
                  // The dialog is looked for from the window because it need not be a child of the
                  // page.
                  return page->window()->findChild<QWidget *>("fileContentDialog") != nullptr;
              },
              [](QWidget *page) {
                  auto *resource = inPage<GetResourceUrl>(page);
                  // The WebID without "#me" is the address of the profile document, the file that
                  // the "/profile/card$" rule fails. The test leaves the WebID on the page as a
                  // property, since this function is given only the widget.
                  resource->findChild<QLineEdit *>("resourceAddress")
                      ->setText(QString(resource->property("webIdForTest").toString())
                                    .remove(QStringLiteral("#me")));
                  resource->viewButton()->click();
              }}},
            {"diary",
             {[](const MainScreenArgs &args) -> QWidget * {
                  // The first diary of the run reads the stored record.
                  models::AppState::instance().setDiaryReadFor({});
                  return new DiaryEntry(args.authData, args.webId, args.secureKeyObject);
              },
              [](QWidget *page) { return inPage<DiaryEntry>(page)->saveButton() != nullptr; },
              {}}},
        };
    }

private slots:
    // Runs once. It logs a new account in through the real screens, so the encrypted files that
    // the tests read are made by the app itself, and keeps the session in signedIn.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        applyAppTheme(*qApp);
        QVERIFY(documents.isValid());
        setAvatarFolder(documents.path());
        SolidServer &server = SolidServer::sharedWithFaults();
        QVERIFY(server.isRunning());
        account = server.createAccount("readfaults");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        // The first run through the form: SUBMIT shows the busy dialog from
        // the press, before the pod has answered anything.
        road->openApp(account);
        QCOMPARE(road->logIn(account.webId), QStringLiteral("initialSetup"));
        InitialSetupDesktop *form = road->waitForForm();
        QVERIFY(form);
        fillSetupForm(form, input);
        QTest::mouseClick(button(form, "submitButton"), Qt::LeftButton);
        // Looked up directly after the click with no waiting, which proves that the dialog comes
        // up within the press itself.
        auto *busy = topAs<BusyDialog>(road->navigator());
        QVERIFY(busy);
        QCOMPARE(busy->findChild<QLabel *>("busyMessage")->text(),
                 QStringLiteral("Creating resources!"));
        // The setup makes all its files on the pod first, hence a limit of two minutes, twice that
        // of the page reads below.
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("home"), 120000);
        signedIn = topAs<MainScreen>(road->navigator())->controller()->args();
        QVERIFY(signedIn.authData);
        // AppState is shared by the whole process, so these two settings hold for all the tests
        // that follow.
        models::AppState::instance().setMissingDataShown(true);
        models::AppState::instance().setNextAppointAlert(false);
    }
    // Runs before each test and each data row: no rule is left from the one before, and the
    // security key is in the store again.
    void init() {
        proxy().clearRules();
        road->store->set(account.webId, input.key);
    }
    // Runs after a failed test too. Requests still held are let go, and the clock is put back,
    // because a test that moved it would otherwise make the login look expired in the next one.
    void cleanup() {
        proxy().releaseHangs();
        proxy().clearRules();
        shellServices().now = defaultShellServices().now;
    }
    void cleanupTestCase() {
        // The app goes first, while the avatar folder still exists; then the global setting stops
        // pointing at a temporary folder that is deleted with this object.
        road.reset();
        setAvatarFolder({});
    }

    void aFailedReadShowsTheCardAndTryAgainReadsAgain_data() {
        QTest::addColumn<PageUnderTest>("page");
        QTest::addColumn<QString>("path"); // the GET the server fails once
        QTest::addColumn<bool>("hang");    // a hang past the time-out instead of a 500
        QTest::addColumn<QString>("reason");
        // Only fragments of the reason are compared here; the full sentences are checked in the
        // tests without a pod.
        const QString failed = QStringLiteral("status 500");
        const QString late = QStringLiteral("did not answer within");
        // Each path is a file or folder that the page reads. "resource by address" has no branch
        // of its own and takes the last one, the profile card that its start function asks for.
        for (const auto &[name, page] : pages()) {
            QString path;
            if (name == QLatin1String("home"))
                path = QStringLiteral("/solid-health/medical/communicare\\.ttl$");
            else if (name == QLatin1String("medical tab"))
                path = QStringLiteral("/solid-health/medical/observations\\.ttl$");
            else if (name == QLatin1String("charts"))
                path = QStringLiteral("/solid-health/medical/blood-glucose\\.ttl$");
            else if (name == QLatin1String("survey"))
                path = QStringLiteral("/survey/survey-prv\\.ttl$");
            else if (name == QLatin1String("updates tab"))
                path = QStringLiteral("/solid-health/updates/$");
            else if (name == QLatin1String("consent tab"))
                path = QStringLiteral("/consent_pdf\\.ttl$");
            else if (name == QLatin1String("sharing tab"))
                path = QStringLiteral("/sharedwithme\\.log$");
            else if (name == QLatin1String("diary"))
                path = QStringLiteral("/solid-health/diary/diary\\.ttl$");
            else
                path = QStringLiteral("/profile/card$");
            QTest::newRow(qPrintable(name + " 500")) << page << path << false << failed;
        }
        // The hang is tried on one page only, since a time-out is slow to wait for. It is put on
        // another file than this page's 500 row, so two of its reads are covered.
        const PageUnderTest medical = pages().at(1).second;
        QTest::newRow("medical tab hanging")
            << medical << QStringLiteral("/solid-health/medical/communicare\\.ttl$") << true
            << late;
    }
    void aFailedReadShowsTheCardAndTryAgainReadsAgain() {
        QFETCH(PageUnderTest, page);
        QFETCH(QString, path);
        QFETCH(bool, hang);
        QFETCH(QString, reason);
        // The number of times is left at its default, which strikes once, as the faultsApplied
        // check below confirms. The GET sent by "Try again" therefore gets through.
        FaultRule rule;
        rule.methods = {"GET"};
        rule.path = QRegularExpression(path);
        rule.fault = hang ? Fault::Hang : Fault::Status;
        rule.status = 500;
        // Only the hanging read runs against a short clock: the page's other
        // reads, and those that "Try again" sends, keep the usual limit.
        std::optional<FaultedRequestLimit> shortLimit;
        // The optional keeps the limit in force until the test function ends, also when a check
        // returns early. It has to be in place before the page is made and sends the request.
        if (hang)
            shortLimit.emplace(rule, 1500);
        // Set before the page is made, or its first read could pass without the fault.
        proxy().setRules({rule});

        QWidget *shown = show(page.make(signedIn));
        shown->setProperty("webIdForTest", account.webId);
        if (page.start)
            page.start(shown);
        QTRY_VERIFY_WITH_TIMEOUT(shownCard(shown), 60000);
        QCOMPARE(proxy().faultsApplied(), 1);
        ReadErrorCard *card = shownCard(shown);
        QVERIFY2(card->reason().contains(reason), qPrintable(card->reason()));
        // The card replaces the data: a page that showed both would pass off a partly read record
        // as complete.
        QVERIFY(!page.shown(shown));
        // Exactly one request may have run under the short limit; otherwise the time-out could
        // have come from another read.
        if (hang)
            QCOMPARE(shortLimit->picked(), 1);
        // Counted after the failure, so that only reads sent by "Try again" can raise the number.
        const int before = getsOf(path);

        proxy().releaseHangs();
        card->tryAgainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page.shown(shown), 60000);
        QVERIFY(!shownCard(shown));
        // Showing the data is not proof enough, as a page could take it from memory; the file must
        // have been asked for again. On a failure the proxy's list of requests is printed.
        QVERIFY2(getsOf(path) > before, qPrintable(proxy().seen().join("\n")));
    }

    void theErrorCardAsDrawn() {
        FaultRule rule;
        rule.methods = {"GET"};
        rule.path = QRegularExpression("/solid-health/medical/communicare\\.ttl$");
        rule.fault = Fault::Status;
        rule.status = 503;
        // The page is made once for each width and has to fail both times, so this rule must not
        // wear off after the first hit.
        rule.times = -1;
        proxy().setRules({rule});
        QWidget &window = *road->app->window();
        for (int width : {414, 1200}) {
            window.resize(width, 873);
            QWidget *shown = show(new MainScreen(signedIn.on("home")));
            QTRY_VERIFY_WITH_TIMEOUT(shownCard(shown), 60000);
            QCoreApplication::processEvents();
            const QImage image = window.grab().toImage();
            // Catches a grab taken before anything was painted, which would otherwise be saved as
            // a picture without complaint.
            verifyNotBlank(image);
            saveScreenshot(image, outputDir, QStringLiteral("read_error_home_%1.png").arg(width));
        }
        // The window is shared by the tests, so it is left at the narrow size.
        window.resize(414, 873);
    }

    // An expired login that the pod refuses leads to the login-again screen,
    // from a page's read and from a save.
    void aRefusedExpiredLoginLeadsToTheLoginAgainScreen() {
        FaultRule rule;
        rule.methods = {"GET"};
        rule.path = QRegularExpression("/solid-health/medical/communicare\\.ttl$");
        rule.fault = Fault::Status;
        rule.status = 401;
        proxy().setRules({rule});
        show(new MedicalScreen(signedIn.authData, account.webId, QStringLiteral("appointments"),
                               signedIn.secureKeyObject));
        // The token runs out while the page reads.
        const QDateTime later = QDateTime::currentDateTime().addDays(2);
        // Moved only after the page was started, so the page begins with a valid login. The time
        // is captured by value because the function stays installed until cleanup, after this test
        // has returned.
        shellServices().now = [later] {
            return later;
        };
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginAgainScreen>(road->navigator()), 60000);
    }

    // The same 401 with the clock left alone: the refusal by itself must not send the patient to
    // log in again, only a refusal of an expired login does.
    void aRefusedLoginThatHasNotExpiredShowsTheCard() {
        FaultRule rule;
        rule.methods = {"GET"};
        rule.path = QRegularExpression("/solid-health/medical/communicare\\.ttl$");
        rule.fault = Fault::Status;
        rule.status = 401;
        proxy().setRules({rule});
        QWidget *shown =
            show(new MedicalScreen(signedIn.authData, account.webId, QStringLiteral("appointments"),
                                   signedIn.secureKeyObject));
        QTRY_VERIFY_WITH_TIMEOUT(shownCard(shown), 60000);
        QVERIFY(shownCard(shown)->reason().contains("401"));
    }

    void aTapThatCannotReachThePodSaysSo() {
        auto *main = qobject_cast<MainScreen *>(show(new MainScreen(signedIn.on("home"))));
        // Home must have finished its own reads before the rule is set, so that the fault can only
        // hit what the tap asks for.
        QTRY_VERIFY_WITH_TIMEOUT(inPage<SurveyScreen>(main)->profilePage(), 60000);
        FaultRule rule;
        rule.methods = {"GET"};
        rule.path = QRegularExpression("/solid-health/encryption/enc-keys\\.ttl$");
        rule.fault = Fault::Status;
        rule.status = 500;
        proxy().setRules({rule});
        main->controller()->tapBottomBar(1);
        AlertDialog *alert = nullptr;
        // The assignment inside the condition keeps the dialog that the last poll found; the extra
        // brackets show that it is meant.
        QTRY_VERIFY_WITH_TIMEOUT((alert = topAs<AlertDialog>(road->navigator())), 60000);
        QCOMPARE(alert->objectName(), QStringLiteral("tapFailedDialog"));
        QVERIFY2(alert->message().contains("status 500"), qPrintable(alert->message()));
        // The page stays where it was.
        QCOMPARE(pageOf(road->navigator()), QStringLiteral("home"));
        alert->okButton()->click();
    }

    // Puts two updates on the pod, applies the newer, then tries the older twice: once with the
    // default answer and once confirmed. The stored record is read after each step.
    void anOlderUpdateAsksAndTheDefaultKeepsTheNewerRecord() {
        const QString keys = readAs(*signedIn.authData, url(models::layout::encKeysPath()));
        // The clinic encrypts for the patient with the public half of this key pair, so the test
        // needs the patient's key only to get at it.
        const pod_crypto::RsaPublicKey transferKey =
            models::openFileTransferKey(models::readEncKeysValues(keys), input.key).publicKey();
        // The stamp in the name gives the order: 20240301T090000 comes before 20240302T101500.
        const QString older = QStringLiteral("medical_20240301T090000.ttl");
        const QString newer = QStringLiteral("medical_20240302T101500.ttl");
        for (const auto &[name, place] : {std::pair{older, QStringLiteral("Older clinic")},
                                          std::pair{newer, QStringLiteral("Newer clinic")}}) {
            // 201 means that the file was created, so neither name was on the pod before.
            QCOMPARE(requestAs(signedIn.authData.get(), "PUT", url(updatesFolder + name),
                               clinicUpdateFileText(transferKey, "sixteen-byte-key",
                                                    clinicContent(place).toUtf8())
                                   .toUtf8()),
                     201);
        }
        // Makes a new screen each time, so the list reflects what is on the pod now. It waits with
        // its own loop because the QTRY macros return without a value, which a lambda returning a
        // pointer does not allow. After 60 seconds the result is null and the caller's QVERIFY
        // stops the test.
        const auto openUpdates = [this]() -> DataUpdate * {
            auto *screen =
                new DataUpdateScreen(signedIn.authData, account.webId, signedIn.secureKeyObject);
            show(screen);
            QDeadlineTimer deadline(60000);
            while (!screen->page() && !deadline.hasExpired())
                plovar::test::waitForEvents(20);
            return screen->page();
        };
        // The dialog is expected to be open when click() returns. If another kind of page is on
        // top the result is null, which the callers check.
        const auto press = [this](DataUpdate *page, const QString &name) {
            page->findChild<QPushButton *>("update:" + name)->click();
            return topAs<ActionDialog>(road->navigator());
        };

        // The newer one first, as a patient would.
        DataUpdate *page = openUpdates();
        QVERIFY(page);
        ActionDialog *confirm = press(page, newer);
        QVERIFY(confirm && confirm->objectName() == QLatin1String("updateConfirm"));
        // The spy has to exist before the button is pressed, or a quick finish could be missed.
        QSignalSpy finished(page, &DataUpdate::actionFinished);
        confirm->actionButton(0)->click();
        QVERIFY(finished.wait(90000));
        QVERIFY(record().contains("Newer clinic"));

        // The older one asks; Enter takes the default, which keeps the record.
        page = openUpdates();
        QVERIFY(page);
        ActionDialog *question = press(page, older);
        QVERIFY(question);
        QCOMPARE(question->objectName(), QStringLiteral("olderUpdateQuestion"));
        QWidget &window = *road->app->window();
        // The narrow width comes last, so the window is left as the other tests use it.
        for (int width : {1200, 414}) {
            window.resize(width, 873);
            QCoreApplication::processEvents();
            saveScreenshot(withDialog(window, question), outputDir,
                           QStringLiteral("older_update_question_%1.png").arg(width));
        }
        QTest::keyClick(question, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!topAs<ActionDialog>(road->navigator()), 30000);
        // Nothing signals that no update took place, so an apply started by mistake gets half a
        // second to reach the pod before the record is read.
        QTest::qWait(500);
        QVERIFY(record().contains("Newer clinic"));
        // Declining leaves the file where it is, which is what lets the patient choose it again
        // below.
        QVERIFY(listing(*signedIn.authData, url(updatesFolder)).contains(older));

        // Asked again, the patient may still apply it.
        question = press(page, older);
        QVERIFY(question && question->objectName() == QLatin1String("olderUpdateQuestion"));
        QSignalSpy applied(page, &DataUpdate::actionFinished);
        // Button 1 applies the update here, while in the plain confirmation above it was button 0.
        // Here the default stays with keeping the record.
        question->actionButton(1)->click();
        QVERIFY(applied.wait(90000));
        QVERIFY(record().contains("Older clinic"));

        // With no update file pending, home takes the appointments from the
        // applied record.
        const QStringList left = listing(*signedIn.authData, url(updatesFolder));
        // An applied update is removed from the folder. Both must be gone, or home could show the
        // location from a pending file and prove nothing about the record.
        QVERIFY2(!left.contains(older) && !left.contains(newer), qPrintable(left.join(", ")));
        QWidget *home = show(new MainScreen(signedIn.on("home")));
        QTRY_VERIFY_WITH_TIMEOUT(inPage<SurveyScreen>(home)->profilePage(), 60000);
        auto *next = inPage<SurveyScreen>(home)->profilePage()->findChild<NextAppointment *>();
        QVERIFY(next);
        // The texts of all labels are joined, so the check does not depend on which label carries
        // the location.
        QStringList texts;
        for (const QLabel *label : next->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY2(texts.join(" ").contains("Older clinic"), qPrintable(texts.join(" | ")));
    }

    // A damaged update file says that it cannot be read, at DECRYPT and at
    // Update, and changes nothing.
    void aDamagedUpdateFileSaysItCannotBeRead() {
        const QString name = QStringLiteral("medical_20240401T090000.ttl");
        // Well-formed Turtle with the values an update carries, but they cannot be decrypted. The
        // failure thus comes from opening the update, not from parsing the file.
        const QString damaged =
            QStringLiteral("@prefix upd: <https://clinic.example/update#>.\n"
                           "<#file> upd:encryptSessionKey \"bm90IGEga2V5\"; upd:ivz "
                           "\"AAAAAAAAAAAAAAAAAAAAAA==\"; upd:encryptVal \"bm90IGRhdGE=\".");
        QCOMPARE(
            requestAs(signedIn.authData.get(), "PUT", url(updatesFolder + name), damaged.toUtf8()),
            201);
        // The whole text is kept and compared at the end, so a change anywhere in the record would
        // show.
        const QString before = record();
        auto *screen =
            new DataUpdateScreen(signedIn.authData, account.webId, signedIn.secureKeyObject);
        show(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->page(), 60000);
        DataUpdate *page = screen->page();

        page->findChild<QPushButton *>("view:" + name)->click();
        UpdateFileViewer *viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((viewer = topAs<UpdateFileViewer>(road->navigator())), 60000);
        QSignalSpy decrypted(viewer, &UpdateFileViewer::decryptFinished);
        viewer->toggleButton()->click();
        QVERIFY(decrypted.wait(60000));
        // The signal's first argument tells whether decrypting worked; the signal is sent on
        // failure too, so its arrival alone proves nothing.
        QCOMPARE(decrypted.first().at(0).toBool(), false);
        auto *alert = topAs<AlertDialog>(road->navigator());
        QVERIFY(alert);
        // The viewer's message need only contain the text, while the one after Update, further
        // down, must be exactly it.
        QVERIFY2(alert->message().contains(QLatin1String(update_text::updateUnreadable)),
                 qPrintable(alert->message()));
        alert->okButton()->click();
        viewer->actionButton(1)->click();
        // The viewer has to be off the stack before Update is pressed, so that topAs finds the
        // confirmation and not the viewer.
        QTRY_VERIFY_WITH_TIMEOUT(!topAs<UpdateFileViewer>(road->navigator()), 30000);

        page->findChild<QPushButton *>("update:" + name)->click();
        auto *confirm = topAs<ActionDialog>(road->navigator());
        QVERIFY(confirm);
        QSignalSpy finished(page, &DataUpdate::actionFinished);
        confirm->actionButton(0)->click();
        QVERIFY(finished.wait(90000));
        QTRY_VERIFY_WITH_TIMEOUT((alert = topAs<AlertDialog>(road->navigator())), 30000);
        QCOMPARE(alert->message(), QLatin1String(update_text::updateUnreadable));
        alert->okButton()->click();
        QCOMPARE(record(), before);
        // The file stays on the pod after the failed update; only a successful one removes it.
        QVERIFY(listing(*signedIn.authData, url(updatesFolder)).contains(name));
        // Removed by hand so that no pending update is left for the home pages of the tests below.
        // The test server answers a delete with 205.
        QCOMPARE(requestAs(signedIn.authData.get(), "DELETE", url(updatesFolder + name)), 205);
    }

    // Saves that the pod took say so: a blood-glucose reading and a new picture.
    void savesThatThePodTookAreConfirmed() {
        auto *medical = show(new MedicalScreen(signedIn.authData, account.webId,
                                               QStringLiteral("myData"), signedIn.secureKeyObject));
        MyHealthData *data = nullptr;
        // The content is null until the page has read its data, and the cast lets null through, so
        // the poll simply goes on.
        QTRY_VERIFY_WITH_TIMEOUT(
            (data = qobject_cast<MyHealthData *>(inPage<MedicalScreen>(medical)->content())),
            60000);
        QTest::keyClicks(data->glucoseInput(0), "5.4");
        QTest::mouseClick(data->saveButton(), Qt::LeftButton);
        // The message shown last.
        const auto snackText = [this]() -> QString {
            const QList<SnackBar *> bars = road->app->window()->findChildren<SnackBar *>();
            return bars.isEmpty() ? QString() : bars.last()->text();
        };
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QLatin1String(MyHealthData::glucoseSavedText),
                                  60000);
        // The message alone could be wrong; the reading is looked up in the decrypted file on the
        // pod.
        QVERIFY(decryptDataFile(*signedIn.authData, account.webId, "solid-health/medical",
                                "blood-glucose.ttl", input.key)
                    .contains("5.4"));

        QWidget *home = show(new MainScreen(signedIn.on("home")));
        QTRY_VERIFY_WITH_TIMEOUT(inPage<SurveyScreen>(home)->profilePage(), 60000);
        AvatarNameWidget *avatar = inPage<SurveyScreen>(home)->profilePage()->avatar();
        QTemporaryDir dir;
        QImage picture(48, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath("me.png"), "PNG"));
        QSignalSpy uploaded(avatar, &AvatarNameWidget::uploadFinished);
        // Hands over the path as if it had been chosen, so no file dialog blocks the test.
        avatar->uploadChosenFile(dir.filePath("me.png"));
        QVERIFY(uploaded.wait(60000));
        QCOMPARE(uploaded.first().at(0).toBool(), true);
        // Compared without polling: the confirmation must be on show by the time the wait for the
        // upload returns. The text differs from the glucose message, so that one cannot pass for
        // it.
        QCOMPARE(snackText(), QLatin1String(avatarSavedText));
    }

    // The last: LOGOUT shows that it is working while it waits.
    void logoutShowsThatItIsWorking() {
        QWidget *home = show(new MainScreen(signedIn.on("home")));
        QTRY_VERIFY_WITH_TIMEOUT(inPage<SurveyScreen>(home)->profilePage(), 60000);
        QTest::mouseClick(inPage<SurveyScreen>(home)->profilePage()->logoutButton(),
                          Qt::LeftButton);
        // As with SUBMIT, the dialog must be there right after the click, before the pod has been
        // waited for.
        auto *busy = topAs<BusyDialog>(road->navigator());
        QVERIFY(busy);
        QCOMPARE(busy->findChild<QLabel *>("busyMessage")->text(),
                 QStringLiteral("Logging out..."));
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginScreen>(road->navigator()), 60000);
        // Searches everything below the navigator, not just the top, so a busy dialog left hidden
        // under the login screen is found as well.
        QVERIFY(!road->navigator()->findChild<BusyDialog *>());
    }
};

QTEST_MAIN(TestReadFaultsOnPod)
#include "test_read_faults_on_pod.moc"
