// The profile page's cards without a pod: the audio explanations with fake
// players, the start-up alerts, the bell, the layout at the width classes,
// and the logout when the browser cannot be opened.
#include "fake_audio.h"
#include "home_fixture.h"
#include "manual_clock.h"

#include "home/avatar_name_widget.h"
#include "home/closing_gap.h"
#include "home/details_info.h"
#include "home/doctor_advice.h"
#include "home/emergency_contacts.h"
#include "home/next_appointment.h"
#include "home/numbers_info.h"
#include "home/profile_row.h"
#include "screens/main/login_screen.h"
#include "screens/profile/profile_alerts.h"
#include "screens/profile/profile_page.h"
#include "shell/secure_storage.h"
#include "utils/audio_explanation.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/audio_icon_with_tooltip.h"

#include <models/common/key_store.h>
#include <solid_oidc/url_launcher.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace plovar;
using namespace plovar::test;

namespace {

// A launcher that reports failure for each address. The count lets the logout test tell "asked
// once and refused" from "not asked at all".
struct RefusingBrowser : solid_oidc::UrlLauncher {
    int asked = 0;
    bool openUrl(const QUrl &) override {
        ++asked;
        return false;
    }
};

// Six passes, since handling one event can post the next. It waits for no timer or network reply;
// tests that need those use the QTRY macros with a timeout.
void settle() {
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

QString labelText(QWidget *parent, const char *name) {
    auto *label = parent->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// Each test builds its own window and page, but AppState, the shell services and the key store are
// shared by the whole run. initTestCase() swaps the services and the store, init() puts the shared
// state back before each test and each data row, and cleanupTestCase() restores what was there
// before.
class TestHomeCards : public QObject {
    Q_OBJECT
    ShellServices saved;
    // One "category|subject|activity" text per log call, in order, as the replaced writeLogData
    // appends them.
    QStringList logEntries;
    // Borrowed. Ownership moves to the secure storage in initTestCase(), so this pointer serves
    // only the tests that run between that and cleanupTestCase().
    models::MemoryKeyStore *store = nullptr;

    // Pushes a new page on the window's stack and returns it once start-up work has run, or null
    // when the window does not get exposed. A second call with the same window puts the new page
    // over the first, which is how the alert tests model a later visit. No appointments (nullopt)
    // and a map without future ones are different inputs.
    ProfilePage *openPage(HomeWindow &window, std::optional<models::ApptMedData> appointments,
                          const MainScreenArgs &args = offlineArgs()) {
        auto *page = new ProfilePage(args, std::move(appointments));
        window.navigator->push(page);
        window.widget.show();
        if (!QTest::qWaitForWindowExposed(&window.widget))
            return nullptr;
        // Start-up alerts may be posted instead of shown during construction, so events run before
        // a test looks at the top of the stack.
        settle();
        return page;
    }

private slots:
    void initTestCase() {
        saved = shellServices();
        shellServices().writeLogData = [this](const QString &, const solid_oidc::AuthData &,
                                              const QString &category, const QString &subject,
                                              const QString &activity) {
            logEntries.append(category + '|' + subject + '|' + activity);
        };
        // The raw pointer has to be read before the move, which leaves `memory` empty.
        auto memory = std::make_unique<models::MemoryKeyStore>();
        store = memory.get();
        setSecureStorageForTests(std::move(memory));
    }
    void cleanupTestCase() {
        shellServices() = saved;
        setSecureStorageForTests(nullptr);
    }
    void init() {
        logEntries.clear();
        models::AppState &state = models::AppState::instance();
        // Tests write into this map ("registeredCTG", the edited values), so a fresh sample goes
        // in each time.
        state.profData() = sampleProfile();
        // Neither alert stands in the way unless a test asks for it.
        state.setMissingDataShown(true);
        // The two flags have opposite senses: true above means the trial dialog counts as shown
        // already, while true here would mean a reminder is still due.
        state.setNextAppointAlert(false);
        state.setMedicalDataInfo({});
        // This flag is shared by the cards. Left set by an earlier test, it would make the first
        // press of the next one be ignored.
        setAnyAudioPlaying(false);
    }

    // ---- Audio explanations through the cards -----------------------------------------------

    void theCardsPlayTheirExplanationsOneAtATime() {
        // Declared before the window so that it is destroyed after it: the page and its players go
        // while the fake still exists.
        FakeAudio audio;
        HomeWindow window;
        // The appointment is needed because a page opened without one has a null
        // nextAppointment(), as theCardsShowTheProfile() checks.
        ProfilePage *page = openPage(window, appointmentIn(3 * 24 * 3600));
        QVERIFY(page && page->nextAppointment());
        auto *transport = page->findChild<AudioIconWithTooltip *>("transportAudio");
        auto *ctg = page->findChild<AudioIconWithTooltip *>("closingGapAudio");
        auto *nok = page->findChild<AudioIconWithTooltip *>("nokAudio");
        auto *poa = page->findChild<AudioIconWithTooltip *>("poaAudio");
        QVERIFY(transport && ctg && nok && poa);

        transport->click();
        settle();
        QCOMPARE(audio.played, QStringList{"audio/transport_eligibility.m4a"});
        QVERIFY(transport->playing());
        QCOMPARE(logEntries, QStringList{"Home|Transport|audio-listen"});
        // Another card's press while one plays is ignored.
        ctg->click();
        // Neither press is queued: after it the played list still holds just the transport
        // recording, and neither card claims to be playing.
        poa->click();
        settle();
        QCOMPARE(audio.played.size(), 1);
        QVERIFY(!ctg->playing() && !poa->playing());
        // A second press stops it, without a log entry.
        transport->click();
        settle();
        QVERIFY(!transport->playing());
        QVERIFY(!anyAudioPlaying());
        QCOMPARE(audio.stopped, QStringList{"audio/transport_eligibility.m4a"});
        QCOMPARE(logEntries.size(), 1);

        ctg->click();
        settle();
        QCOMPARE(logEntries.last(), QStringLiteral("Home|CTG|audio-listen"));
        // Ends the recording from the player's side, in contrast to the press that stopped the
        // first one. Both ways have to free the shared flag, or the next card could not start.
        QVERIFY(audio.complete("audio/closing_gap_intro.m4a"));
        settle();
        QVERIFY(!ctg->playing() && !anyAudioPlaying());

        // Either emergency explanation's end clears both of the card's flags.
        nok->click();
        settle();
        QCOMPARE(logEntries.last(), QStringLiteral("Home|NOK|audio-listen"));
        QVERIFY(nok->playing());
        QVERIFY(audio.complete("audio/next_of_kin_intro.m4a"));
        settle();
        QVERIFY(!nok->playing() && !poa->playing() && !anyAudioPlaying());
        poa->click();
        settle();
        QCOMPARE(logEntries.last(), QStringLiteral("Home|POA|audio-listen"));
        // One entry for each explanation that started: transport, CTG, NOK and POA. The ignored
        // presses and the press that stopped playback added none.
        QCOMPARE(logEntries.size(), 4);

        // Leaving the page while it plays releases the players and frees the flag.
        const int players = int(audio.players().size());
        // Four players still exist although three of the explanations have ended or been stopped:
        // a player lasts beyond its recording and goes with the page.
        QCOMPARE(players, 4);
        window.navigator->resetAll(new QWidget);
        // Polled, so the test does not depend on the moment in the event loop at which the
        // replaced page is deleted.
        QTRY_COMPARE_WITH_TIMEOUT(audio.players().size(), 0, 30000);
        QVERIFY(!anyAudioPlaying());
    }

    void aRefusedStartLeavesTheCardSilent() {
        FakeAudio audio;
        audio.answer = FakeAudio::Answer::Fail;
        HomeWindow window;
        ProfilePage *page = openPage(window, std::nullopt);
        auto *ctg = page->findChild<AudioIconWithTooltip *>("closingGapAudio");
        ctg->click();
        settle();
        // The whole event list is compared: one attempt to play and nothing after it. The log
        // stays empty too, so a listen is recorded for a start that succeeded, not for a press.
        QCOMPARE(audio.events, QStringList{"play audio/closing_gap_intro.m4a"});
        QVERIFY(!ctg->playing() && !anyAudioPlaying());
        QVERIFY(logEntries.isEmpty());
    }

    // ---- Start-up alerts ---------------------------------------------------------------------

    void theTrialDialogShowsOncePerLogin() {
        // Undoes what init() set, so the dialog is due again.
        models::AppState::instance().setMissingDataShown(false);
        HomeWindow window;
        openPage(window, std::nullopt);
        auto *dialog = qobject_cast<ActionDialog *>(window.navigator->top());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("trialDialog"));
        // The flag is set as the dialog appears, before the button is pressed. A page opened
        // meanwhile would not show a second one.
        QVERIFY(models::AppState::instance().missingDataShown());
        QVERIFY(!dialog->barrierDismissible());
        auto *text = dialog->findChild<QLabel *>("trialDialogText");
        QVERIFY(text->text().contains("Morvane Quenridale Health Services"));
        dialog->actionButton(0)->click();
        settle();
        // The next home page shows nothing.
        openPage(window, std::nullopt);
        QVERIFY(!qobject_cast<ActionDialog *>(window.navigator->top()));
        // Update data without appointments ahead: no dialog and the flag stays.
        models::AppState::instance().setMissingDataShown(false);
        // The map's one entry lies an hour in the past. Having a map at all is what holds the
        // dialog back here, as the same flag with nullopt showed it above.
        openPage(window, appointmentIn(-3600));
        QVERIFY(!qobject_cast<ActionDialog *>(window.navigator->top()));
        QVERIFY(!models::AppState::instance().missingDataShown());
    }

    void theReminderShowsOncePerRun_data() {
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<bool>("shown");
        // The extra half hour keeps the whole-day count steady while the test runs: 88200 s /
        // 86400 gives 1, and still does some seconds later. Exactly 86400 s could drop to 0 days
        // by the time the page reads it.
        QTest::newRow("one day") << qint64(24 * 3600 + 1800) << true;
        QTest::newRow("one week") << qint64(7 * 24 * 3600 + 1800) << true;
        // Needs no margin. Whether the page counts 2 or 3 whole days, neither is one of the two
        // distances that bring up the reminder.
        QTest::newRow("three days") << qint64(3 * 24 * 3600) << false;
    }
    void theReminderShowsOncePerRun() {
        QFETCH(qint64, ahead);
        QFETCH(bool, shown);
        models::AppState::instance().setNextAppointAlert(true);
        HomeWindow window;
        openPage(window, appointmentIn(ahead));
        settle();
        auto *toast = window.widget.findChild<AppointmentToast *>();
        QCOMPARE(toast != nullptr, shown);
        // Showing the reminder uses the flag up. A page that had nothing to show leaves it set, so
        // a later page can still remind.
        QCOMPARE(models::AppState::instance().nextAppointAlert(), !shown);
        if (!shown)
            return;
        // Integer division as in the rows above: 88200 / 86400 gives "1 days", 606600 / 86400
        // gives "7 days".
        QCOMPARE(toast->text(),
                 QStringLiteral("Next appointment is in %1 days time.").arg(ahead / 86400));
        // The toast goes without a press. It has to be gone before the second page opens, or the
        // last check could find the old one.
        QTRY_VERIFY_WITH_TIMEOUT(!window.widget.findChild<AppointmentToast *>(), 5000);
        openPage(window, appointmentIn(ahead));
        settle();
        QVERIFY(!window.widget.findChild<AppointmentToast *>());
    }

    // ---- The cards' contents -----------------------------------------------------------------

    void theCardsShowTheProfile() {
        HomeWindow window;
        ProfilePage *page = openPage(window, appointmentIn(3 * 24 * 3600 + 7200, "Corlin Street"));
        // The stored name is "ava-nguyen": the hyphen becomes a blank and each part gets a
        // capital.
        QCOMPARE(labelText(page, "profileName"), QStringLiteral("Ava Nguyen"));
        QVERIFY(labelText(page, "patientId").contains("p10001"));
        // Stored as 0412345678: the leading 0 gives way to +61 and the rest is grouped 4, 1234,
        // 5678.
        QCOMPARE(labelText(page->details(), "value_bestContactPhone"),
                 QStringLiteral("+61 4 1234 5678"));
        // A number without a display form is shown as stored.
        QCOMPARE(labelText(page->details(), "value_alternativeContactPhone"),
                 QStringLiteral("0712345678"));
        // The eleven digits 12345678901 are grouped 4, 5, 1 and 1.
        QCOMPARE(labelText(page->numbers(), "value_medicare"), QStringLiteral("1234-56789-0 1"));
        // The sample holds this key with an empty value, which shows the prompt. "pensionExpire"
        // below is not in the sample at all, and a missing key shows "N/A".
        QCOMPARE(labelText(page->numbers(), "value_healthcareExpire"),
                 QStringLiteral("Enter Expire Date"));
        QCOMPARE(labelText(page->numbers(), "value_pensionExpire"), QStringLiteral("N/A"));
        QVERIFY(labelText(page->closingGap(), "closingGapStatus").endsWith("Yes"));
        // "N/A" selects neither identity.
        QVERIFY(!page->details()->identityButton("Yes")->isChecked());
        QVERIFY(!page->details()->identityButton("No")->isChecked());
        QVERIFY(page->nextAppointment()->appointment());
        QVERIFY(
            labelText(page->nextAppointment(), "appointmentLocation").contains("Corlin Street"));
        // The plan text for an empty medical data list, which init() leaves.
        QCOMPARE(page->doctorAdvice()->content().plan, QStringLiteral("No plan at this time."));
        QCOMPARE(page->emergencyContacts()->height(), EmergencyContacts::cardHeight + 24);
        QCOMPARE(page->closingGap()->height(), ClosingGap::cardHeight + 24);

        // Changed before the second page is made, since the test opens a new page to see it. An
        // empty answer shows as "N/A", not as a blank.
        models::AppState::instance().profData().insert("registeredCTG", "");
        HomeWindow other;
        ProfilePage *empty = openPage(other, std::nullopt);
        QVERIFY(!empty->nextAppointment());
        QVERIFY(labelText(empty->closingGap(), "closingGapStatus").endsWith("N/A"));
    }

    // A value the profile does not hold ("N/A") opens its dialog empty, with the
    // hint; a value it holds opens as stored.
    void editDialogsOpenEmptyForValuesNotHeld_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("numbers"); // on the important numbers card
        QTest::addColumn<QString>("hint");
        QTest::newRow("phone") << "bestContactPhone" << false << "+61XXXXXXXXX";
        // An empty hint means the row does not check the placeholder.
        QTest::newRow("e-mail") << "email" << false << QString();
        QTest::newRow("date of birth") << "dob" << false << "YYYY-MM-DD";
        QTest::newRow("medicare") << "medicare" << true << "Edit medicare (11 digits)";
        QTest::newRow("pension expiry") << "pensionExpire" << true << "pension (YYYY-MM-DD)";
    }
    void editDialogsOpenEmptyForValuesNotHeld() {
        QFETCH(QString, key);
        QFETCH(bool, numbers);
        QFETCH(QString, hint);
        // Empty for "pensionExpire", which the sample lacks; that row then runs with "N/A" alone.
        const QString stored = sampleProfile().value(key);
        // "N/A" goes first and the stored value second, each with a window of its own, so no
        // dialog or page carries over between the two.
        for (const QString &value : {QStringLiteral("N/A"), stored}) {
            if (value.isEmpty())
                continue; // the sample holds no such value
            models::AppState::instance().profData().insert(key, value);
            HomeWindow window;
            ProfilePage *page = openPage(window, std::nullopt);
            QVERIFY(page);
            ProfileRow *row = numbers ? page->numbers()->row(key) : page->details()->row(key);
            QVERIFY(row);
            // The dialog is on the stack as soon as the double click returns, so nothing is
            // awaited before it is read.
            QTest::mouseDClick(row->value(), Qt::LeftButton);
            auto *dialog = qobject_cast<ActionDialog *>(window.navigator->top());
            QVERIFY(dialog);
            auto *field = dialog->findChild<QLineEdit *>("editField");
            QVERIFY(field);
            QCOMPARE(field->text(), value == QLatin1String("N/A") ? QString() : value);
            if (!hint.isEmpty())
                QCOMPARE(field->placeholderText(), hint);
            dialog->actionButton(1)->click(); // Cancel
            settle();
        }
    }

    void theAdviceFollowsTheMedicalDataList() {
        HomeWindow window;
        ProfilePage *page = openPage(window, std::nullopt);
        QCOMPARE(page->doctorAdvice()->content().staffId, QStringLiteral("DOCTOR"));
        models::RecordMap record{{"commentDoctor", QString("MOSEI")},
                                 {"commentGPMP", QString("Walk every day")}};
        // Set while the page is open: the card has to follow the change without a new page. The
        // list holds the record, then the see-and-do map, then the series map, each wrapped in its
        // own type.
        models::AppState::instance().setMedicalDataInfo({QVariant::fromValue(record),
                                                         QVariant::fromValue(models::SeeAndDoMap()),
                                                         QVariant::fromValue(models::SeriesMap())});
        settle();
        // The record carries the staff code "MOSEI", and the card shows the full name for it.
        // Before the list was set, the code fell back to "DOCTOR".
        QCOMPARE(labelText(page->doctorAdvice(), "doctorName"), QStringLiteral("Dr Malu Osei"));
        QCOMPARE(labelText(page->doctorAdvice(), "planText"), QStringLiteral("Walk every day"));
        // The record has no "commentPatAdvice", so the second heading is left out instead of
        // standing over nothing.
        QVERIFY(!page->doctorAdvice()->findChild<QLabel *>("otherAdviceHeading"));
    }

    void theBellCountsTheUpdateFiles_data() {
        QTest::addColumn<QString>("logoutUrl");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("bell");
        QTest::addColumn<int>("badge"); // -1: none
        const QStringList two{"a_20240101T000000.ttl", "b_20240102T000000.ttl"};
        // Has to stay the first row. Later rows set a listing that init() does not take back, and
        // this one needs a state in which none was ever set.
        QTest::newRow("never listed")
            << "null" << false << QStringList{} << QStringList{} << false << -1;
        QTest::newRow("files") << "null" << true << QStringList{} << two << true << 2;
        // Folders alone give a badge of 0, while a folder with nothing in it gives a bell without
        // a badge. The optional badge keeps the two apart.
        QTest::newRow("only folders")
            << "null" << true << QStringList{"old"} << QStringList{} << true << 0;
        QTest::newRow("empty folder")
            << "null" << true << QStringList{} << QStringList{} << true << -1;
        // Two files are listed, yet no bell: the logout address "none" removes it whatever the
        // folder holds. The address "null" in the other rows does not.
        QTest::newRow("logout address none")
            << "none" << true << QStringList{} << two << false << -1;
    }
    void theBellCountsTheUpdateFiles() {
        QFETCH(QString, logoutUrl);
        QFETCH(bool, listed);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(bool, bell);
        QFETCH(int, badge);
        if (listed)
            models::AppState::instance().setUpdateFiles({folders, files});
        else if (models::AppState::instance().updateFilesListed())
            QSKIP("the listing was taken by an earlier row");
        // The card stands alone here, without page or window, and reads the listing from AppState
        // as it is built, so the listing is set first.
        AvatarNameWidget card(offlineArgs(logoutUrl).authData, homeWebId, nullptr);
        QCOMPARE(card.bell() != nullptr, bell);
        // Without a bell there is no badge to ask for. A missing badge is mapped to -1, which no
        // file count can be.
        if (bell)
            QCOMPARE(card.bell()->badge().value_or(-1), badge);
    }

    void pairsStandSideBySideFromDesktopWidths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rows");
        QTest::newRow("414") << 414 << false;
        // This row and the next pin the border: one pixel decides between a column and rows.
        QTest::newRow("1029") << 1029 << false;
        QTest::newRow("1030") << 1030 << true;
        QTest::newRow("1200") << 1200 << true;
    }
    void pairsStandSideBySideFromDesktopWidths() {
        QFETCH(int, width);
        QFETCH(bool, rows);
        // Opened narrow and resized afterwards, so the test covers the change of layout on an open
        // page and not just the first layout.
        HomeWindow window(414);
        ProfilePage *page = openPage(window, appointmentIn(3 * 24 * 3600));
        window.widget.resize(width, 873);
        settle();
        QCOMPARE(page->pairsInRows(), rows);
        const int cardWidth = page->details()->width();
        if (rows) {
            QCOMPARE(page->details()->y(), page->numbers()->y());
            // The product is cut to a whole pixel: 1030 * 0.35 is 360.5, so the card is 360 wide.
            QCOMPARE(cardWidth, int(width * 0.35));
            QVERIFY(page->numbers()->x() >= page->details()->x() + cardWidth);
        } else {
            QVERIFY(page->numbers()->y() > page->details()->y());
            // In one column a card takes nearly the full width: more than 374 of 414, more than
            // 989 of 1029.
            QVERIFY(cardWidth > width - 40);
        }
        // Nothing is cut at the right edge.
        QVERIFY(page->numbers()->geometry().right() <= page->width());
    }

    // ---- Logout ------------------------------------------------------------------------------

    void logoutEndsInTheAppWhenTheBrowserFails() {
        // Browser and clock live on the stack, so the shared pointers made from them get a deleter
        // that does nothing.
        RefusingBrowser browser;
        ManualClock clock;
        shellServices().launcher =
            std::shared_ptr<solid_oidc::UrlLauncher>(&browser, [](auto *) {});
        // The clock is not advanced in this test, so reaching the login page shows that a failed
        // launch does not sit out the delay that logoutWaitsForTheBrowser() steps through.
        shellServices().clock = std::shared_ptr<solid_oidc::Clock>(&clock, [](auto *) {});
        // Three entries with two fates: both keys must be gone after logout, while the checkbox
        // choice has to survive it.
        store->set(models::secureKeyEntry(homeWebId), "the key");
        store->set(QLatin1String(models::encKeyEntry), "the master key");
        store->set(models::encKeyCheckboxEntry(homeWebId), "true");
        models::AppState &state = models::AppState::instance();
        // Values unlike the ones expected after logout, so that the checks at the end see a real
        // reset: 4 goes back to 0 and the one-entry list becomes empty.
        state.setSettingTabIndex(4);
        state.setMedicalDataInfo({QVariant(1)});
        state.setMissingDataShown(true);

        HomeWindow window;
        ProfilePage *page = openPage(window, appointmentIn(3 * 24 * 3600),
                                     offlineArgs("http://localhost:3000/.oidc/session/end?x=1"));
        QSignalSpy loggedOut(page, &ProfilePage::loggedOut);
        page->logoutButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AlertDialog *>(window.navigator->top()), 30000);
        QCOMPARE(browser.asked, 1);
        QCOMPARE(loggedOut.size(), 1);
        // topPage() looks beneath dialogs and top() does not: the login page is there with the
        // note above it, hence a depth of 2.
        QVERIFY(qobject_cast<LoginScreen *>(window.navigator->topPage()));
        QCOMPARE(window.navigator->depth(), 2);
        auto *note = qobject_cast<AlertDialog *>(window.navigator->top());
        QVERIFY(note->message().contains("logout page could not be opened"));
        QVERIFY(!store->value(models::secureKeyEntry(homeWebId)));
        QVERIFY(!store->value(QLatin1String(models::encKeyEntry)));
        QCOMPARE(store->value(models::encKeyCheckboxEntry(homeWebId)),
                 std::optional<QString>("true"));
        QCOMPARE(state.settingTabIndex(), 0);
        QVERIFY(state.medicalDataInfo().isEmpty());
        // Cleared so that the next login can show the trial dialog again.
        QVERIFY(!state.missingDataShown());
        shellServices().launcher = saved.launcher;
        shellServices().clock = saved.clock;
    }

    void logoutWaitsForTheBrowser() {
        struct Browser : solid_oidc::UrlLauncher {
            QList<QUrl> opened;
            bool openUrl(const QUrl &url) override {
                opened.append(url);
                return true;
            }
        } browser;
        ManualClock clock;
        shellServices().launcher =
            std::shared_ptr<solid_oidc::UrlLauncher>(&browser, [](auto *) {});
        shellServices().clock = std::shared_ptr<solid_oidc::Clock>(&clock, [](auto *) {});
        store->set(models::secureKeyEntry(homeWebId), "the key");
        HomeWindow window;
        ProfilePage *page = openPage(window, appointmentIn(3 * 24 * 3600),
                                     offlineArgs("http://localhost:3000/.oidc/session/end"));
        page->logoutButton()->click();
        // One pending delay means logout has reached its wait. Advancing the clock earlier would
        // move time before anything waited on it.
        QTRY_COMPARE_WITH_TIMEOUT(clock.pendingDelays(), 1, 30000);
        QCOMPARE(browser.opened.size(), 1);
        // The key is already gone while the browser has the logout page, so closing the app during
        // the wait leaves no key in the store.
        QVERIFY(!store->value(models::secureKeyEntry(homeWebId)));
        // The page stays until the 4 seconds have passed.
        QCOMPARE(window.navigator->topPage(), page);
        clock.advance(std::chrono::seconds(4));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(window.navigator->top()), 30000);
        // A depth of 1: after a browser that opened, no note lies over the login page.
        QCOMPARE(window.navigator->depth(), 1);
        shellServices().launcher = saved.launcher;
        shellServices().clock = saved.clock;
    }
};

QTEST_MAIN(TestHomeCards)
#include "test_home_cards.moc"
