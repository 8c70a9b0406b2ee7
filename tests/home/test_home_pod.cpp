// The home page against the test server, through the widgets: a pod made by
// the first-run setup, with a clinic record and an update file written by the
// test, opens home with the patient's name, the next appointment and the
// advice; profile edits change only the edited value and report refusals and
// conflicts; the avatar is uploaded as PNG with its own proof.
#include "home_fixture.h"
#include "wait.h"
#include "road_fixture.h"
#include "screenshots.h"

#include "home/avatar_name_widget.h"
#include "home/details_info.h"
#include "home/doctor_advice.h"
#include "home/edit_profile.h"
#include "home/next_appointment.h"
#include "home/patient_avatar.h"
#include "home/profile_field_editor.h"
#include "home/profile_row.h"
#include "medical/medical_tabs.h"
#include "screens/profile/profile_page.h"
#include "screens/survey/survey_screen.h"
#include "utils/theme.h"

#include <models/common/enc_requests.h>
#include <models/common/update_apply.h>
#include <models/common/pod_error.h>
#include <models/main/ontology.h>
#include <pod_crypto/pod_crypto.h>
#include <solid_oidc/jwt.h>

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace plovar;
using namespace plovar::test;

namespace {

const QString profilePath = QStringLiteral("solid-health/personal/profile.ttl");

QString b64(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// A clinic update file: the session key under the file-transfer public key,
// the content under the session key.
QString updateFileText(const pod_crypto::RsaPublicKey &key, const QByteArray &content) {
    // The clinic's session key is a text of 32 characters.
    const QByteArray sessionKey = pod_crypto::randomBytes(16).toHex();
    // A fresh initialisation vector for each file, 16 bytes as the AES block size demands. It is
    // no secret and travels in the file beside the ciphertext.
    const QByteArray iv = pod_crypto::randomBytes(16);
    // The 32 characters are passed as they stand, not decoded from hex, so the key is 32 bytes
    // long and the cipher AES-256. The session key encrypted below has to be the same text, or the
    // reader would derive another key.
    const QByteArray cipher = pod_crypto::aesCbcEncrypt(sessionKey, iv, content).value();
    return QStringLiteral("@prefix : <#>.\n@prefix upd: <https://clinic.example/update#>.\n"
                          ":file upd:encryptSessionKey \"%1\";\n    upd:ivz \"%2\";\n"
                          "    upd:encryptVal \"%3\".")
        .arg(b64(key.encryptPkcs1v15(sessionKey).value()), b64(iv), b64(cipher));
}

// Local time without a zone; a negative argument gives a time in the past.
QString clinicDateTime(qint64 secondsFromNow) {
    return QDateTime::currentDateTime().addSecs(secondsFromNow).toString("yyyy-MM-ddTHH:mm:ss");
}

} // namespace

// All tests share one account on the test server, and its pod keeps what each test leaves. Qt Test
// runs them in the order they are declared, and some rely on that: the January update file put by
// one test is the older file of the next. A test moved or run alone may find another state.
class TestHomePod : public QObject {
    Q_OBJECT
    FaultyNetwork network;
    // Declared after the network object, so it is destroyed first, while the object its requests
    // go through still exists.
    std::unique_ptr<RoadHarness> road;
    Account account;
    MainScreenArgs signedIn;
    FormInput input;
    QTemporaryDir documents;
    QString appointmentTime;

    // Reads and decrypts the file from the pod itself, past the page and AppState, so a check on
    // it speaks of what was stored and not of what is shown.
    QString storedProfile() {
        return decryptDataFile(*signedIn.authData, account.webId, "solid-health/personal",
                               "profile.ttl", input.key);
    }

    // A new home page on top, once its profile is shown.
    ProfilePage *openHome() {
        // Replaces the whole stack, so dialogs or pages left by an earlier test are gone. The
        // result is null when home does not load, and callers check that first.
        Navigator *navigator = road->navigator();
        navigator->resetAll(new MainScreen(signedIn.on("home")));
        return waitForHome();
    }
    // With `old`, a page that replaced it: the old page must have gone, as a
    // new page may be made at the address the old one had.
    ProfilePage *waitForHome(ProfilePage *old = nullptr) {
        // Turns null when the old page is deleted, which a plain pointer comparison could not
        // show.
        const QPointer<ProfilePage> previous(old);
        QDeadlineTimer deadline(60000);
        // Checks every 20 ms for up to a minute. The chain goes from the top page to the main
        // screen, its survey screen and then the profile page, and each link can still be missing
        // while home loads.
        while (!deadline.hasExpired()) {
            plovar::test::waitForEvents(20);
            auto *main = qobject_cast<MainScreen *>(road->navigator()->topPage());
            auto *home = main ? qobject_cast<SurveyScreen *>(main->pageScreen()) : nullptr;
            // The picture is awaited too, because it comes by requests of its own. Without that, a
            // test that counts requests from here on would count the picture's as well.
            if (home && home->profilePage() && (!old || previous.isNull()) &&
                home->profilePage()->avatar()->pictureLoaded())
                return home->profilePage();
            // A home page that reports failure will not become ready, so the wait ends here
            // instead of running to the deadline.
            if (home && home->failed())
                return nullptr;
        }
        return nullptr;
    }
    // The public key the clinic encrypts update files for.
    std::optional<pod_crypto::RsaPublicKey> fileTransferKey() {
        const auto publicKeys = models::getFileContent(
            readAs(*signedIn.authData,
                   models::layout::podUrl(account.webId,
                                          "solid-health/sharing/file-transfer-public-key.ttl")));
        // The file holds the key's base64 text without the PEM header and footer lines, so these
        // are put around it below.
        const QString body = publicKeys.value("fileTransPubKey").value;
        if (body.isEmpty())
            return std::nullopt;
        auto key = pod_crypto::RsaPublicKey::fromPem(
            ("-----BEGIN PUBLIC KEY-----\n" + body + "\n-----END PUBLIC KEY-----\n").toUtf8());
        // The bare text does not tell which of the two PEM forms it has. The general public key
        // form is tried first, then the RSA one.
        if (!key)
            key = pod_crypto::RsaPublicKey::fromPem(
                ("-----BEGIN RSA PUBLIC KEY-----\n" + body + "\n-----END RSA PUBLIC KEY-----\n")
                    .toUtf8());
        if (!key)
            return std::nullopt;
        return key.value();
    }
    QString updateUrl(const QString &name) {
        return models::layout::podUrl(account.webId, "solid-health/updates/" + name);
    }
    bool putUpdate(const QString &name, const pod_crypto::RsaPublicKey &key,
                   const QString &content) {
        // 201 means the file was created, so each name must be new to the folder. Replacing an
        // existing file would not count as success.
        return requestAs(signedIn.authData.get(), "PUT", updateUrl(name),
                         updateFileText(key, content.toUtf8()).toUtf8()) == 201;
    }
    QString shownValue(ProfilePage *page, const char *name) {
        auto *label = page->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Double-taps the row, types the text and saves.
    ActionDialog *edit(ProfilePage *page, const QString &key, const QString &text) {
        // Works on the rows of the details card, not on the important numbers. Null means that the
        // row or the dialog was not there.
        ProfileRow *row = page->details()->row(key);
        if (!row)
            return nullptr;
        QTest::mouseDClick(row->value(), Qt::LeftButton);
        auto *dialog = qobject_cast<ActionDialog *>(road->navigator()->top());
        if (!dialog)
            return nullptr;
        dialog->findChild<QLineEdit *>("editField")->setText(text);
        // Starts the save and does not wait for it. Callers wait for the new home page, or for the
        // alert when the value or the write is refused.
        dialog->actionButton(0)->click();
        return dialog;
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        // Comes before anything that talks to the pod, so that the requests of the setup already
        // pass through the object that counts and can refuse them.
        solid_oidc::setNetworkAccessManager(&network);
        QVERIFY(documents.isValid());
        // Keeps the local picture copies in a folder that vanishes with the test, away from the
        // user's own documents.
        setAvatarFolder(documents.path());
        // The server is shared, so it is started only when it does not run yet.
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        account = SolidServer::shared().createAccount("homepod");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        // The first run leaves the home page of a pod without clinic data.
        QVERIFY(waitForHome());
        // Set after the first home page has shown. Later tests take their dialogs from the top of
        // the stack, where a start-up alert would be in the way.
        models::AppState::instance().setMissingDataShown(true);
        models::AppState::instance().setNextAppointAlert(false);
    }
    // A test that stops at a failed check can leave its refusal rule behind; the next one must not
    // inherit it.
    void init() { network.refuse = nullptr; }
    void cleanupTestCase() {
        // The network object is a member of this class, so the global pointer to it is cleared
        // before it goes.
        solid_oidc::setNetworkAccessManager(nullptr);
        setAvatarFolder({});
    }

    void aNewPodShowsThePatientAndTheDefaultPicture() {
        // An older copy on disk does not stand in for a picture the pod lacks.
        QFile old(QDir(documents.path()).filePath(avatarFileName(account.webId)));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The pixels do not matter. What counts is a readable PNG under the name the app uses for
        // its copy, so that a page falling back on it would show it instead of the default
        // picture.
        QImage(8, 8, QImage::Format_RGB32).save(&old, "PNG");
        old.close();
        ProfilePage *page = openHome();
        QVERIFY(page);
        QCOMPARE(shownValue(page, "profileName"), input.name);
        QVERIFY(page->avatar()->showsDefaultPicture());
        QVERIFY(!page->nextAppointment());
        QCOMPARE(page->doctorAdvice()->content().plan, QStringLiteral("No plan at this time."));
        QCOMPARE(shownValue(page, "value_bestContactPhone"), QStringLiteral("+61 4 1234 5678"));
    }

    void theClinicRecordAndTheNewestUpdateFillTheHomePage() {
        // The clinic record in communicare.ttl, under its own per-file key.
        const QString record = QStringLiteral(
            "@prefix sh-data: <https://clinic.example/data#>.\n"
            "@prefix med: <https://clinic.example/medical#>.\n"
            "sh-data:Record-1 med:commentDoctor \"KTAYLOR\";\n"
            "    med:commentGPMP \"Walk 30 minutes a day.[\\\\, n][\\\\, n]Check your feet.\";\n"
            "    med:commentPatAdvice \"Drink water.\";\n"
            "    med:medicationUsageRecord \"Metformin\".\n");
        const QString clinicUrl =
            models::layout::podUrl(account.webId, "solid-health/medical/communicare.ttl");
        // Stored through the app's own routine for private files, so the home page can decrypt it
        // the way it decrypts any record.
        QCOMPARE(valueOf(models::updatePrivateEncFile(secureStorage(), record, *signedIn.authData,
                                                      account.webId, clinicUrl, "communicare.ttl",
                                                      models::SecureKey{})),
                 QStringLiteral("ok"));

        // The newest update file holds the appointments.
        const std::optional<pod_crypto::RsaPublicKey> key = fileTransferKey();
        QVERIFY(key);
        // The margin of an hour keeps this entry well ahead. The second entry lies an hour in the
        // past, so just one of the two can be the next appointment.
        appointmentTime = clinicDateTime(3 * 24 * 3600 + 3600);
        const QString content =
            QStringLiteral(
                "@prefix sh-data: <https://clinic.example/data#>.\n"
                "@prefix med: <https://clinic.example/medical#>.\n"
                "sh-data:AppointmentEntry-7 med:dateTime \"%1\"; med:location "
                "\"Room 4, Corlin Street\".\n"
                "sh-data:AppointmentEntry-6 med:dateTime \"%2\"; med:location \"Old\".\n")
                .arg(appointmentTime, clinicDateTime(-3600));
        // The time in the name is what ranks the update files; the next test builds on it with
        // names from February and March.
        QVERIFY(putUpdate("clinic_20240101T090000.ttl", *key, content));

        // Parsed once per login: the list is empty again as after a logout.
        models::AppState::instance().setMedicalDataInfo({});
        ProfilePage *page = openHome();
        QVERIFY(page);
        QCOMPARE(shownValue(page, "profileName"), input.name);
        QVERIFY(page->nextAppointment());
        QCOMPARE(page->nextAppointment()->appointment()->id, QStringLiteral("AppointmentEntry-7"));
        // The bell counts the folder as this visit listed it.
        QVERIFY(page->avatar()->bell());
        QCOMPARE(page->avatar()->bell()->badge(), std::optional<int>(1));
        // The expected texts come from the card's own formatter, so this checks that the right
        // time reaches the right label. endsWith() allows for the words in front.
        const auto [date, time] = NextAppointment::dateAndTime(appointmentTime);
        QVERIFY(shownValue(page, "appointmentDate").endsWith(date));
        QVERIFY(shownValue(page, "appointmentTime").endsWith(time));
        QVERIFY(shownValue(page, "appointmentLocation").contains("Room 4, Corlin Street"));
        const DoctorAdviceContent &advice = page->doctorAdvice()->content();
        QCOMPARE(advice.name, QStringLiteral("Dr Kira Taylor"));
        // The record's two bracketed markers in a row come out as a single line break, not as two
        // and not as text.
        QCOMPARE(advice.plan, QStringLiteral("Walk 30 minutes a day.\nCheck your feet."));
        QCOMPARE(advice.otherAdvice, std::optional<QString>("Drink water."));
        auto *doctorName = page->doctorAdvice()->findChild<QLabel *>("doctorName");
        QVERIFY(doctorName && doctorName->text() == QStringLiteral("Dr Kira Taylor"));

        // The calendar icon opens the medical page on its Appointments tab.
        models::AppState::instance().setMedicalTabIndex(0);
        auto *calendar = page->nextAppointment()->findChild<QToolButton *>("appointmentsButton");
        QVERIFY(calendar);
        calendar->click();
        QTRY_COMPARE_WITH_TIMEOUT(pageOf(road->navigator()), QStringLiteral("healthdata"), 30000);
        QCOMPARE(models::AppState::instance().medicalTabIndex(), 1);
        auto *main = topAs<MainScreen>(road->navigator());
        auto *tabs = main ? qobject_cast<MedicalTabs *>(main->pageScreen()) : nullptr;
        QVERIFY(tabs);
        QCOMPARE(tabs->tabBar()->currentIndex(), 1);
        // The key the patient entered must travel on with the page arguments when the page
        // changes.
        QCOMPARE(main->controller()->args().plainKey, std::optional<QString>(input.key));
    }

    // An update file older than the one the clinic record holds is one the
    // patient kept the newer record over: home shows the record's
    // appointment, as the medical page does. A newer one not yet applied
    // shows.
    void anUpdateOlderThanTheAppliedOneGivesWayToTheRecord() {
        const std::optional<pod_crypto::RsaPublicKey> key = fileTransferKey();
        QVERIFY(key);
        // Five days ahead, later than the entry three days ahead in the January file. If the page
        // merged the two or took the soonest, it would show the January one.
        const QString mainClinic = clinicDateTime(5 * 24 * 3600);
        const QString applied =
            QStringLiteral("@prefix sh-data: <https://clinic.example/data#>.\n"
                           "@prefix med: <https://clinic.example/medical#>.\n"
                           "sh-data:Record-1 med:commentPatAdvice \"Rest.\".\n"
                           "sh-data:AppointmentEntry-9 med:dateTime \"%1\"; med:location "
                           "\"Main clinic\".\n")
                .arg(mainClinic);
        // The newer update applied (it marks the record) and gone from the
        // folder; the older one of the earlier case stays there.
        QVERIFY(putUpdate("clinic_20240201T090000.ttl", *key, applied));
        // On success the call returns the update's plain text, so comparing it shows that
        // decryption worked as well as the write.
        QCOMPARE(valueOf(models::applyClinicUpdate(*signedIn.authData, account.webId,
                                                   updateUrl("clinic_20240201T090000.ttl"),
                                                   input.key)),
                 applied);
        // With the applied file gone, the January one is the newest in the folder, though older
        // than what the record holds.
        QCOMPARE(valueOf(models::deleteItem(*signedIn.authData,
                                            updateUrl("clinic_20240201T090000.ttl"))),
                 QStringLiteral("ok"));

        models::AppState::instance().setMedicalDataInfo({});
        ProfilePage *page = openHome();
        QVERIFY(page);
        QVERIFY(page->nextAppointment());
        QCOMPARE(page->nextAppointment()->appointment()->id, QStringLiteral("AppointmentEntry-9"));
        QVERIFY(shownValue(page, "appointmentLocation").contains("Main clinic"));
        // "Rest." has replaced the "Drink water." of the earlier test, so the advice comes from
        // the record as the update changed it.
        QCOMPARE(page->doctorAdvice()->content().otherAdvice, std::optional<QString>("Rest."));
        // The bell counts files in the folder, not files still to be applied: the outdated January
        // file counts.
        QCOMPARE(page->avatar()->bell()->badge(), std::optional<int>(1));
        // Pictures of it for people to look at, narrow and wide.
        QWidget *window = road->app->window();
        // Nothing is checked in this loop. The short wait gives the window time to lay itself out
        // at the new width before it is grabbed.
        for (const int width : {414, 1200}) {
            window->resize(width, 873);
            QTest::qWait(300);
            test::saveScreenshot(window->grab().toImage(), QStringLiteral(PLOVAR_SCREENSHOT_DIR),
                                 QStringLiteral("home_after_keep_newer_%1.png").arg(width));
        }
        // Back to the narrow width, so the tests that follow meet the layout they would have had
        // without the pictures.
        window->resize(414, 873);

        // A newer update, not yet applied, is what the clinic sent last.
        const QString newer = clinicDateTime(6 * 24 * 3600);
        QVERIFY(putUpdate("clinic_20240301T090000.ttl", *key,
                          QStringLiteral("@prefix sh-data: <https://clinic.example/data#>.\n"
                                         "@prefix med: <https://clinic.example/medical#>.\n"
                                         "sh-data:AppointmentEntry-10 med:dateTime \"%1\"; "
                                         "med:location \"New clinic\".\n")
                              .arg(newer)));
        page = openHome();
        QVERIFY(page);
        QVERIFY(page->nextAppointment());
        QCOMPARE(page->nextAppointment()->appointment()->id,
                 QStringLiteral("AppointmentEntry-10"));
        // The January and the March file.
        QCOMPARE(page->avatar()->bell()->badge(), std::optional<int>(2));
        // Removed again, so the tests after this one find the folder and the home page as the
        // applied update left them.
        QCOMPARE(valueOf(models::deleteItem(*signedIn.authData,
                                            updateUrl("clinic_20240301T090000.ttl"))),
                 QStringLiteral("ok"));
    }

    void editingTheAddressKeepsEveryOtherStoredValue() {
        // Values the profile map does not carry, as the first run and other
        // programs store them.
        models::OrderedMap<QString> extras{{"state", "Queensland"},
                                           {"occupation", "Ranger"},
                                           {"providepermission", "true"},
                                           {"address", "1 Shore Road"}};
        // Written one after the other: each edit is finished before the next begins, since two
        // edits made from the same read conflict. An empty failure text means success.
        for (const auto &[key, value] : extras)
            QCOMPARE(failureOf(editPrivateProfile(key, value, signedIn.authData, account.webId,
                                                  signedIn.secureKeyObject)),
                     QString());
        // Taken after the extra values are in, so the comparison below sees the page's edit and
        // nothing else.
        const QString before = storedProfile();
        QVERIFY(before.contains("\"Queensland\""));

        ProfilePage *page = openHome();
        QVERIFY(page);
        // The label holds rich text. Matching the angle brackets on both sides makes sure the
        // address is the whole value and not part of a longer one.
        QVERIFY2(shownValue(page, "value_address").contains(">1 Shore Road<"),
                 qPrintable(shownValue(page, "value_address")));
        const QString logUrl =
            models::layout::podUrl(account.webId, models::layout::activityLogPath());
        // The log keeps the entries of earlier edits, so the test notes the count beforehand and
        // expects one more afterwards.
        const qsizetype edits = readAs(*signedIn.authData, logUrl)
                                    .count(QLatin1String(";Home;Personal-details;edit-data"));
        QVERIFY(edit(page, "address", "12 Main Street, Springfield"));
        // A new home page reads the profile again.
        ProfilePage *reloaded = waitForHome(page);
        QVERIFY(reloaded);
        QVERIFY2(shownValue(reloaded, "value_address").contains(">12 Main Street, Springfield<"),
                 qPrintable(shownValue(reloaded, "value_address")));
        // The dialog is closed and the new page has taken the old one's place instead of lying on
        // top of it.
        QCOMPARE(road->navigator()->depth(), 1);

        const QString after = storedProfile();
        QStringList beforeLines = before.split('\n');
        QStringList afterLines = after.split('\n');
        // Lines are compared by position, so the counts have to agree first. A write that put the
        // same values in another order would fail here too, which is intended: an edit leaves the
        // rest of the text as it was.
        QCOMPARE(afterLines.size(), beforeLines.size());
        int changed = 0;
        for (int i = 0; i < beforeLines.size(); ++i) {
            if (beforeLines[i] != afterLines[i]) {
                ++changed;
                // The one line that differs has to be the address line and has to hold the new
                // value. The message prints both versions.
                QVERIFY2(beforeLines[i].contains("vcard:Address") &&
                             afterLines[i].contains("\"12 Main Street, Springfield\""),
                         qPrintable(beforeLines[i] + " became " + afterLines[i]));
            }
        }
        QCOMPARE(changed, 1);
        for (const char *kept : {"\"Queensland\"", "\"Ranger\"", "\"0412345678\"", "\"true\""})
            QVERIFY2(after.contains(QLatin1String(kept)), kept);
        // The details card's edit is logged under its own subject.
        QTRY_COMPARE_WITH_TIMEOUT(readAs(*signedIn.authData, logUrl)
                                      .count(QLatin1String(";Home;Personal-details;edit-data")),
                                  edits + 1, 20000);
    }

    void anInvalidValueIsRefusedBeforeAnyWrite() {
        ProfilePage *page = openHome();
        QVERIFY(page);
        // openHome() returns after the picture has loaded, so the count starts from a page that
        // has done its own reading.
        const int before = network.requests;
        // Month and day lack their leading zeros, so the text does not fit YYYY-MM-DD.
        QVERIFY(edit(page, "dob", "1990-1-5"));
        auto *alert = qobject_cast<AlertDialog *>(road->navigator()->top());
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("Invalid dob"));
        QCOMPARE(alert->message(), QStringLiteral("Please enter a valid dob format."));
        alert->okButton()->click();
        QCoreApplication::processEvents();
        // The edit dialog stays with the typed text, also after a cancel.
        auto *dialog = qobject_cast<ActionDialog *>(road->navigator()->top());
        QVERIFY(dialog && dialog->objectName() == "editDialog");
        dialog->actionButton(1)->click();
        // The dialog may take a few turns of the event loop to leave the stack, and the double
        // click below needs the page on top.
        QTRY_VERIFY_WITH_TIMEOUT(!road->navigator()->top()->inherits("plovar::ActionDialog"),
                                 30000);
        QTest::mouseDClick(page->details()->row("dob")->value(), Qt::LeftButton);
        dialog = qobject_cast<ActionDialog *>(road->navigator()->top());
        QVERIFY(dialog);
        // The typed text comes back, not the stored date: the row keeps the rejected entry across
        // a cancel.
        QCOMPARE(dialog->findChild<QLineEdit *>("editField")->text(), QStringLiteral("1990-1-5"));
        dialog->actionButton(1)->click();
        // Covers both dialogs: neither the refused save nor the two cancels sent anything to the
        // pod.
        QCOMPARE(network.requests, before);
    }

    void aRefusedWriteIsShownAndChangesNothing() {
        ProfilePage *page = openHome();
        QVERIFY(page);
        const QString before = storedProfile();
        // Refuses PATCH requests to the profile file and nothing else. Reads pass, and so does the
        // request that makes the write's version stale afterwards, or the outcome could not be
        // settled.
        network.refuse = [](const QByteArray &method, const QNetworkRequest &request) {
            return method == "PATCH" && request.url().path().endsWith("/profile.ttl");
        };
        ActionDialog *dialog = edit(page, "email", "ava.new@example.org");
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AlertDialog *>(road->navigator()->top()), 30000);
        auto *alert = qobject_cast<AlertDialog *>(road->navigator()->top());
        QCOMPARE(alert->title(), QStringLiteral("ERROR!"));
        // Refused (401), the write's outcome was open: its version was made
        // stale, so it is not stored, and never will be.
        QCOMPARE(alert->message(), QString::fromLatin1(models::message::writeNotStored));
        // init() does not reset this count, and no test before this one sets a refusal rule, so 1
        // means a single refused attempt without a retry.
        QCOMPARE(network.refused, 1);
        alert->okButton()->click();
        QCoreApplication::processEvents();
        // The page and the map keep the old value; the dialog stays open.
        QCOMPARE(road->navigator()->top(), dialog);
        QCOMPARE(shownValue(page, "value_email"), input.email);
        QCOMPARE(models::AppState::instance().profData().value("email"), input.email);
        network.refuse = nullptr;
        // Compared as a whole text: neither the refused write nor the request after it altered the
        // stored profile.
        QCOMPARE(storedProfile(), before);
        dialog->actionButton(1)->click();
    }

    void theSecondOfTwoEditsFromOneReadIsToldOfTheConflict() {
        // Both edits read the profile before either writes.
        QList<std::function<void()>> held;
        // Lets every request through at once except PATCH. Those are parked in `held` and answered
        // later through a promise, so the test decides when each write reaches the pod.
        const models::HttpTransport transport =
            [&held](const QByteArray &method, const QUrl &url, const models::HttpHeaders &headers,
                    const QByteArray &body, models::Credentials credentials) {
                if (method != "PATCH")
                    return models::sendRequest(method, url, headers, body, credentials);
                // Shared because a QPromise cannot be copied, while the stored function and the
                // reply handler both need it.
                auto promise = std::make_shared<QPromise<models::HttpReply>>();
                promise->start();
                // Captures copies: the arguments are references that end when the transport
                // returns, long before this function runs.
                held.append([=] {
                    models::sendRequest(method, url, headers, body, credentials)
                        .then([promise](const models::HttpReply &reply) {
                            promise->addResult(reply);
                            promise->finish();
                        });
                });
                return promise->future();
            };
        QFuture<void> first =
            editPrivateProfile("email", "first@example.org", signedIn.authData, account.webId,
                               signedIn.secureKeyObject, transport);
        QFuture<void> second =
            editPrivateProfile("dob", "1991-02-03", signedIn.authData, account.webId,
                               signedIn.secureKeyObject, transport);
        // Two parked writes mean that both edits have done their reading, so both rest on the same
        // version of the profile.
        QTRY_COMPARE_WITH_TIMEOUT(held.size(), 2, 30000);
        // The write that reaches the pod first is stored; the other is told.
        held.at(0)();
        // The reads may finish in either order, so the first parked write can belong to either
        // edit. The test finds out which one it was and states its checks in terms of that.
        QTRY_VERIFY_WITH_TIMEOUT(first.isFinished() || second.isFinished(), 30000);
        const bool emailFirst = first.isFinished();
        held.at(1)();
        QCOMPARE(failureOf(emailFirst ? first : second), QString());
        // The failure must be the conflict type and not just some error, as callers can tell the
        // two apart by it.
        const std::optional<models::WriteConflict> conflict =
            failureAs<models::WriteConflict>(emailFirst ? second : first);
        QVERIFY(conflict);
        QCOMPARE(conflict->message(), QString::fromLatin1(models::message::writeConflict));
        const QString stored = storedProfile();
        // Exactly one of the two values is in the pod, the winner's. The loser's edit left no part
        // behind.
        QCOMPARE(stored.contains("\"first@example.org\""), emailFirst);
        QCOMPARE(stored.contains("1991-02-03"), !emailFirst);
        // The map in memory follows the write that succeeded; a lost edit must not show there as
        // if it were stored.
        QCOMPARE(models::AppState::instance().profData().value("email") ==
                     QStringLiteral("first@example.org"),
                 emailFirst);
    }

    void theIdentityChoiceMovesOnceWritten() {
        ProfilePage *page = openHome();
        QVERIFY(page);
        QRadioButton *no = page->details()->identityButton("No");
        QVERIFY(!no->isChecked());
        no->click();
        // Not before the pod has it.
        QVERIFY(!no->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(no->isChecked(), 30000);
        // The number of blanks between name and value is left open, as the layout of the stored
        // text is not what is tested.
        QVERIFY(storedProfile().contains(QRegularExpression("AboriginalIdentify\\s+\"No\"")));
    }

    // ---- Avatar ----------------------------------------------------------------------------

    // A number typed as the card shows it is stored without its blanks, and
    // shown in the card's form again.
    void aPhoneNumberIsStoredWithoutItsBlanks() {
        ProfilePage *page = openHome();
        QVERIFY(page);
        // Typed with the blanks of the display form, which the check of the value has to accept.
        QVERIFY(edit(page, "alternativeContactPhone", "+61 4 9876 5432"));
        ProfilePage *reloaded = waitForHome(page);
        QVERIFY(reloaded);
        QCOMPARE(shownValue(reloaded, "value_alternativeContactPhone"),
                 QStringLiteral("+61 4 9876 5432"));
        // The card showed the number set at the first run in this same grouping though it is
        // stored as 0412345678. Both stored forms lead to one display form.
        QVERIFY(storedProfile().contains(QLatin1String("\"+61498765432\"")));
    }

    void theAvatarIsPutAsPngWithItsOwnProof() {
        QList<models::HttpHeaders> sent;
        QList<int> statuses;
        // Notes the headers before sending and the status on the reply, and changes neither. It
        // captures local lists by reference, which holds because the test waits for the upload
        // before they end.
        const models::HttpTransport recording =
            [&](const QByteArray &method, const QUrl &url, const models::HttpHeaders &headers,
                const QByteArray &body, models::Credentials credentials) {
                sent.append(headers);
                return models::sendRequest(method, url, headers, body, credentials)
                    .then([&statuses](const models::HttpReply &reply) {
                        statuses.append(reply.status);
                        return reply;
                    });
            };
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QTemporaryDir dir;
        // The chosen file is a JPEG, so the upload shows the conversion: what is sent has to be
        // PNG whatever the patient picked.
        QVERIFY(picture.save(dir.filePath("me.jpg"), "JPEG"));
        const QByteArray png = avatarPngFromFile(dir.filePath("me.jpg"));
        // Sent on the version the card read, as the card does: one request.
        const std::optional<AvatarVersion> version =
            valueOf(loadPatientAvatar(account.webId, signedIn.authData)).version;
        QVERIFY(version);
        QCOMPARE(failureOf(uploadPatientAvatar(account.webId, signedIn.authData, png, version,
                                               recording)),
                 QString());
        // One entry means no retry and no request beside the upload went through this transport.
        QCOMPARE(statuses.size(), 1);
        // 201 when the pod had no picture yet, 205 when one was replaced. Both are successes, and
        // which one comes depends on the pod's state.
        QVERIFY2(statuses.first() == 201 || statuses.first() == 205,
                 qPrintable(QString::number(statuses.first())));
        const models::HttpHeaders &headers = sent.first();
        // Looks for the exact spelling and returns the first match. "<absent>" stands out in a
        // failed comparison where an empty value would not.
        auto header = [&headers](const char *name) {
            for (const auto &[key, value] : headers) {
                if (key == name)
                    return value;
            }
            return QByteArray("<absent>");
        };
        QCOMPARE(header("Accept"), QByteArray("*/*"));
        QCOMPARE(header("Authorization"), "DPoP " + signedIn.authData->accessToken.toUtf8());
        QCOMPARE(header("Connection"), QByteArray("keep-alive"));
        QCOMPARE(header("Content-Type"), QByteArray("image/png"));
        QCOMPARE(header("Content-Length"), QByteArray::number(png.size()));
        // The condition follows what was read. Without a picture, "*" makes the write fail if one
        // has appeared since; with one, the tag makes it fail if that picture has changed.
        if (version->missing)
            QCOMPARE(header("If-None-Match"), QByteArray("*"));
        else
            QCOMPARE(header("If-Match"), version->etag);
        // The DPoP header is a signed token that names the method and the address it was made for,
        // so a proof made for another request would not match here.
        const std::optional<QJsonObject> proof =
            solid_oidc::decodeJwtClaims(QString::fromLatin1(header("DPoP")));
        QVERIFY(proof);
        QCOMPARE(proof->value("htm").toString(), QStringLiteral("PUT"));
        QCOMPARE(proof->value("htu").toString(), avatarUrl(account.webId));

        QByteArray stored;
        QCOMPARE(requestAs(signedIn.authData.get(), "GET", avatarUrl(account.webId), {},
                           "text/turtle", &stored),
                 200);
        // Byte for byte the picture that was sent, so nothing between the app and the pod altered
        // it.
        QCOMPARE(stored, png);

        // The next card shows it and keeps a copy named after the pod.
        AvatarNameWidget card(signedIn.authData, account.webId, signedIn.secureKeyObject);
        QTRY_VERIFY_WITH_TIMEOUT(card.pictureLoaded(), 30000);
        QVERIFY(!card.showsDefaultPicture());
        // The size tells this picture from others the tests use, such as the 8 by 8 one placed on
        // disk earlier.
        QCOMPARE(card.shownImage().size(), QSize(40, 30));
        QFile copy(QDir(documents.path()).filePath(avatarFileName(account.webId)));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // Compared as decoded pictures, since the copy is encoded anew and its bytes may differ.
        QCOMPARE(QImage::fromData(copy.readAll(), "PNG"), QImage::fromData(png, "PNG"));
    }

    // Whatever the pod serves as the picture, only a PNG is drawn, and the copy
    // on disk is that picture written again: no other bytes of the answer.
    void theAvatarIsReadAsPngOnlyAndKeptAsDecoded_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("drawn");
        // A picture on this disk that an SVG could draw in.
        const QString local = QDir(documents.path()).filePath("local.png");
        QImage mine(40, 30, QImage::Format_RGB32);
        mine.fill(Qt::red);
        mine.save(local, "PNG");
        // If this were drawn, the picture from the local disk would appear as the avatar. It
        // refers to a file that exists, so a refusal is due to the format and not to a missing
        // image.
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                               "width=\"40\" height=\"30\"><image xlink:href=\"file://" +
                               local.toUtf8() + "\" width=\"40\" height=\"30\"/></svg>";
        // 20 by 10, unlike the 40 by 30 of the local picture, so the size shows which one was
        // drawn.
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer jpegOut(&jpeg);
        jpegOut.open(QIODevice::WriteOnly);
        picture.save(&jpegOut, "JPEG");
        QByteArray png;
        QBuffer pngOut(&png);
        pngOut.open(QIODevice::WriteOnly);
        picture.save(&pngOut, "PNG");
        QTest::newRow("SVG naming a local file") << svg << QByteArray("image/svg+xml") << false;
        // The declared type says PNG and the bytes do not, so the decision cannot rest on the
        // header.
        QTest::newRow("SVG served as PNG") << svg << QByteArray("image/png") << false;
        // A sound picture in another format: it is refused for not being PNG, not for being
        // damaged.
        QTest::newRow("JPEG") << jpeg << QByteArray("image/jpeg") << false;
        QTest::newRow("PNG with bytes after its end")
            << png + "appended: not a picture" << QByteArray("image/png") << true;
    }
    void theAvatarIsReadAsPngOnlyAndKeptAsDecoded() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, drawn);
        const QString copyPath = QDir(documents.path()).filePath(avatarFileName(account.webId));
        // Removed first, so that a copy found afterwards was written by this row's load.
        QFile::remove(copyPath);
        // Without this file the SVG rows would pass for the wrong reason, as there would be
        // nothing to draw.
        QVERIFY(QFile::exists(QDir(documents.path()).filePath("local.png")));
        // Put straight on the pod, past the app's conversion to PNG, to stand for a picture that
        // another program left there.
        const int status =
            requestAs(signedIn.authData.get(), "PUT", avatarUrl(account.webId), body, contentType);
        QVERIFY2(status == 201 || status == 205, qPrintable(QString::number(status)));

        const std::optional<LoadedAvatar> loaded =
            valueOf(loadPatientAvatar(account.webId, signedIn.authData)).picture;
        QCOMPARE(loaded.has_value(), drawn);
        // A refused picture leaves no file either: the copy is written after decoding, not from
        // the raw answer.
        QCOMPARE(QFile::exists(copyPath), drawn);
        if (!drawn)
            return;
        QCOMPARE(loaded->image.size(), QSize(20, 10));
        QCOMPARE(loaded->localFile, copyPath);
        QFile copy(copyPath);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray kept = copy.readAll();
        // The bytes behind the end of the PNG are gone, because the copy is the decoded picture
        // encoded again.
        QVERIFY(!kept.contains("appended"));
        QCOMPARE(QImage::fromData(kept, "PNG"), loaded->image);
    }

    void aRefusedUploadIsShownAndThePreviousPictureComesBack() {
        ProfilePage *page = openHome();
        QVERIFY(page);
        AvatarNameWidget *card = page->avatar();
        // Noted from the card itself, since the picture depends on what the tests before left in
        // the pod. The 64 by 64 one chosen below has to differ from it in size for the checks to
        // mean anything.
        const QSize previous = card->shownImage().size();
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        QTemporaryDir dir;
        QVERIFY(picture.save(dir.filePath("new.png"), "PNG"));
        // The upload is refused (401); the fence that follows it passes.
        auto refused = std::make_shared<bool>(false);
        // Refuses the first upload of the picture and lets everything after it pass. The marker is
        // shared because the rule is stored outside this function and can outlive it until init()
        // clears it.
        network.refuse = [refused](const QByteArray &method, const QNetworkRequest &request) {
            if (*refused || method != "PUT" ||
                !request.url().path().endsWith("/patient-avatar.png"))
                return false;
            *refused = true;
            return true;
        };
        // Connected before the upload starts, so the signal cannot be missed.
        QSignalSpy finished(card, &AvatarNameWidget::uploadFinished);
        card->uploadChosenFile(dir.filePath("new.png"));
        // Shown at once, while it is sent.
        QCOMPARE(card->shownImage().size(), QSize(64, 64));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        // The signal carries the outcome and the message, and the same message has to reach the
        // patient through the alert.
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(),
                 QString::fromLatin1(models::message::writeNotStored));
        // The new picture was shown ahead of the reply, so a failure has to take it back.
        QCOMPARE(card->shownImage().size(), previous);
        auto *alert = qobject_cast<AlertDialog *>(road->navigator()->top());
        QVERIFY(alert);
        QCOMPARE(alert->message(), QString::fromLatin1(models::message::writeNotStored));
        alert->okButton()->click();
    }
};

QTEST_MAIN(TestHomePod)
#include "test_home_pod.moc"
