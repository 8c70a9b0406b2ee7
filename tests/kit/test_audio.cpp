// The audio explanations: the toggle of an audio state with fake players, the
// audio button, and the real player with the app's own audio files.
#include "fake_audio.h"

#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/audio_player.h"
#include "widgets/audio_icon_with_tooltip.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace plovar;
using namespace plovar::test;

namespace {

// Follows an audio explanation from the button press through AudioExplanation to its player and
// back: start, log entry, flags, end and disposal. Tests that need to steer the player create a
// FakeAudio before the explanations, and call settle() before reading flags, because the answers
// arrive through queued continuations. The explanations share one app-wide playing flag, which
// init() clears along with the log entries gathered by the replaced log service. The last tests
// take a player from makeAudioPlayer() instead and poll with long timeouts.
const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

AudioLogEntry logEntry(const QString &category, const QString &subject) {
    auto auth = std::make_shared<solid_oidc::AuthData>();
    auth->accessToken = QStringLiteral("token");
    return {webId, auth, category, subject};
}

// Lets queued continuations run.
void settle() {
    // Handling one event may queue the next, so several passes let a short chain run out without a
    // timed wait.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The colour of the note head of the button's icon.
QColor iconColour(const QToolButton &button) {
    // The point belongs to a 24 by 24 picture; another size or icon shape would need another
    // point.
    return button.icon().pixmap(24, 24).toImage().pixelColor(9, 17);
}

// Each name becomes a row both in the resource test and in the real player test. The ending
// matters: .m4a is checked as MP4, anything else as MP3.
const QStringList explanationAssets = {
    "transport_eligibility.m4a",
    "closing_gap_intro.m4a",
    "next_of_kin_intro.m4a",
    "power_of_attorney_intro.m4a",
    "overall_chart.m4a",
    "bmi_chart.mp3",
    "blood_glucose_chart.mp3",
    "waist_to_height_ratio_chart.m4a",
    "total_cholesterol_chart.m4a",
    "HbA1c_chart.m4a",
    "ACR_chart.m4a",
    "eGFR_chart.m4a",
    "systolic_diastolic_blood_pressure.mp3",
    "update_table_intro.mp3",
    "security_key_intro.mp3",
    "shared_table_intro.mp3",
    "permission_log_intro.mp3",
};

} // namespace

class TestAudio : public QObject {
    Q_OBJECT
    ShellServices saved;
    QStringList logEntries;

private slots:
    void initTestCase() {
        // The whole set is copied before one entry is replaced. The replacement captures this
        // object, so cleanupTestCase has to put the copy back before the object goes.
        saved = shellServices();
        shellServices().writeLogData = [this](const QString &id, const solid_oidc::AuthData &,
                                              const QString &category, const QString &subject,
                                              const QString &activity) {
            // On a mismatch QCOMPARE records the failure and returns from this lambda only, so the
            // entry isn't appended either.
            QCOMPARE(id, webId);
            logEntries.append(category + '|' + subject + '|' + activity);
        };
    }
    void cleanupTestCase() { shellServices() = saved; }
    void init() {
        logEntries.clear();
        // The flag belongs to the app, not to a test; if it stayed set, the next test's first
        // toggle would be ignored.
        setAnyAudioPlaying(false);
    }

    void aStartLogsOnceAndASecondPressStops() {
        FakeAudio audio;
        // Locals are destroyed in reverse order: the button, then the state, then the fake, which
        // therefore still exists when the state releases its player.
        AudioExplanation state("closing_gap_intro.m4a", logEntry("Home", "CTG"));
        std::unique_ptr<AudioIconWithTooltip> button(audioButton(&state));
        QCOMPARE(iconColour(*button), AudioIconWithTooltip::colourFor(false));

        QTest::mouseClick(button.get(), Qt::LeftButton);
        settle();
        QCOMPARE(audio.played, QStringList{"audio/closing_gap_intro.m4a"});
        QVERIFY(state.isPlaying());
        QVERIFY(anyAudioPlaying());
        QCOMPARE(logEntries, QStringList{"Home|CTG|audio-listen"});
        QVERIFY(button->playing());
        // The colours are written out instead of taken from colourFor(), so a change there is
        // noticed. fromRgba reads alpha first, so the leading FF means opaque.
        QCOMPARE(iconColour(*button), QColor::fromRgba(0xFFBE830E));

        QTest::mouseClick(button.get(), Qt::LeftButton);
        settle();
        QCOMPARE(audio.stopped, QStringList{"audio/closing_gap_intro.m4a"});
        QVERIFY(!state.isPlaying());
        QVERIFY(!anyAudioPlaying());
        // Still one entry: a stop isn't logged.
        QCOMPARE(logEntries.size(), 1);
        QCOMPARE(iconColour(*button), QColor::fromRgba(0xFF4CAF50));
    }

    void aPressWhileAnotherPlaysIsIgnoredUntilThatOneEnds() {
        FakeAudio audio;
        AudioExplanation updates("update_table_intro.mp3",
                                 logEntry("Updates", "Communicare-updates"));
        AudioExplanation chart("bmi_chart.mp3"); // the charts log nothing
        updates.toggle();
        settle();
        QVERIFY(updates.isPlaying());

        chart.toggle();
        settle();
        QVERIFY(!chart.isPlaying());
        // The chart was turned away before its player was asked, or a second play event would be
        // here.
        QCOMPARE(audio.events, (QStringList{"play audio/update_table_intro.mp3"}));
        QCOMPARE(logEntries, QStringList{"Updates|Communicare-updates|audio-listen"});

        // Played to its end: its flag and the app's go, and the chart can start.
        QVERIFY(audio.complete("audio/update_table_intro.mp3"));
        settle();
        QVERIFY(!updates.isPlaying());
        QVERIFY(!anyAudioPlaying());
        chart.toggle();
        settle();
        QVERIFY(chart.isPlaying());
        QCOMPARE(audio.played.last(), QStringLiteral("audio/bmi_chart.mp3"));
        QCOMPARE(logEntries.size(), 1);
    }

    void disposalReleasesThePlayerAndFreesTheFlag() {
        FakeAudio audio;
        auto log = std::make_unique<AudioExplanation>("permission_log_intro.mp3",
                                                      logEntry("Log", "Permission-log"));
        auto idle = std::make_unique<AudioExplanation>("shared_table_intro.mp3");
        log->toggle();
        settle();
        QVERIFY(anyAudioPlaying());

        // A state that plays nothing leaves the flag of the one that plays.
        idle.reset();
        QVERIFY(anyAudioPlaying());
        // Releases are counted per player: the idle one makes 1, and the playing one makes 2
        // below.
        QCOMPARE(audio.releases, 1);

        log.reset();
        QCOMPARE(audio.releases, 2);
        QVERIFY(audio.players().isEmpty());
        QVERIFY(!anyAudioPlaying());
        // A fresh explanation that starts shows that the flag was really freed, not just reported
        // so.
        AudioExplanation next("security_key_intro.mp3");
        next.toggle();
        settle();
        QVERIFY(next.isPlaying());
    }

    void aRefusedStartChangesNothing() {
        FakeAudio audio;
        audio.answer = FakeAudio::Answer::Fail;
        AudioExplanation state("transport_eligibility.m4a", logEntry("Home", "Transport"));
        std::unique_ptr<AudioIconWithTooltip> button(audioButton(&state));
        int changes = 0;
        connect(&state, &AudioExplanation::playingChanged, this, [&] { ++changes; });
        QTest::mouseClick(button.get(), Qt::LeftButton);
        settle();
        // The player was asked, so the refusal came from its answer and not from the playing flag.
        // The log entry has to wait for that answer, or it would appear below.
        QCOMPARE(audio.events, QStringList{"play audio/transport_eligibility.m4a"});
        QVERIFY(!state.isPlaying());
        QVERIFY(!anyAudioPlaying());
        QVERIFY(logEntries.isEmpty());
        // No signal at all: the state must not switch to playing and then back.
        QCOMPARE(changes, 0);
        QVERIFY(!button->playing());

        // The next press tries again.
        audio.answer = FakeAudio::Answer::Accept;
        QTest::mouseClick(button.get(), Qt::LeftButton);
        settle();
        QVERIFY(state.isPlaying());
        QCOMPARE(logEntries, QStringList{"Home|Transport|audio-listen"});
    }

    void theFlagsChangeOnlyOnceThePlayerHasAnswered() {
        FakeAudio audio;
        // With Hold, play requests are recorded but stay unanswered until answerHeld().
        audio.answer = FakeAudio::Answer::Hold;
        AudioExplanation title("overall_chart.m4a");
        AudioExplanation card("eGFR_chart.m4a");
        title.toggle();
        settle();
        QVERIFY(!title.isPlaying());
        QVERIFY(!anyAudioPlaying());
        // Before the answer another explanation may still be started.
        card.toggle();
        settle();
        QCOMPARE(audio.events,
                 (QStringList{"play audio/overall_chart.m4a", "play audio/eGFR_chart.m4a"}));

        audio.answerHeld();
        settle();
        // Both end up playing because the app-wide flag is tested when toggle() is called, not
        // again when the answer comes.
        QVERIFY(title.isPlaying());
        QVERIFY(card.isPlaying());
        QVERIFY(anyAudioPlaying());
        // Once an explanation plays, no further one starts.
        AudioExplanation third("ACR_chart.m4a");
        third.toggle();
        settle();
        QCOMPARE(audio.events.size(), 2);
    }

    void theTwoExplanationsOfACardClearEachOther() {
        FakeAudio audio;
        AudioExplanation contacts;
        // add() returns the index by which toggle(), isPlaying() and audioButton() pick one
        // explanation of this state.
        const int nok = contacts.add("next_of_kin_intro.m4a", logEntry("Home", "NOK"));
        const int poa = contacts.add("power_of_attorney_intro.m4a", logEntry("Home", "POA"));
        // Each add() creates its own player at once, before anything is played; the default
        // constructor creates none.
        QCOMPARE(audio.players().size(), 2);
        std::unique_ptr<AudioIconWithTooltip> nokButton(audioButton(&contacts, nok));
        std::unique_ptr<AudioIconWithTooltip> poaButton(audioButton(&contacts, poa));

        QTest::mouseClick(nokButton.get(), Qt::LeftButton);
        settle();
        QVERIFY(nokButton->playing());
        QVERIFY(!poaButton->playing());
        QTest::mouseClick(poaButton.get(), Qt::LeftButton);
        settle();
        // The press was ignored because the first explanation held the app-wide flag, even though
        // both belong to one state.
        QVERIFY(!contacts.isPlaying(poa));
        QCOMPARE(logEntries, QStringList{"Home|NOK|audio-listen"});

        // Both started before either answered: the end of one clears both.
        contacts.toggle(nok);
        // This toggle stops the one still playing from the presses above; without it the flag
        // would block both starts below.
        settle();
        audio.answer = FakeAudio::Answer::Hold;
        contacts.toggle(nok);
        contacts.toggle(poa);
        audio.answerHeld();
        settle();
        QVERIFY(contacts.isPlaying(nok) && contacts.isPlaying(poa));
        // Only one player reports its end, yet both flags go, since completion clears the whole
        // state.
        QVERIFY(audio.complete("audio/power_of_attorney_intro.m4a"));
        settle();
        QVERIFY(!contacts.isPlaying(nok));
        QVERIFY(!contacts.isPlaying(poa));
        QVERIFY(!nokButton->playing() && !poaButton->playing());
        QVERIFY(!anyAudioPlaying());
        // The three entries are the first press and the two later starts; the ignored press and
        // the stop add none.
        QCOMPARE(logEntries, (QStringList{"Home|NOK|audio-listen", "Home|NOK|audio-listen",
                                          "Home|POA|audio-listen"}));
    }

    void theAudioButton() {
        int presses = 0;
        AudioIconWithTooltip button(true, [&] { ++presses; });
        QCOMPARE(button.toolTip(), QStringLiteral("Click here to understand more"));
        QCOMPARE(button.toolTipDuration(), 2000);
        QCOMPARE(iconColour(button), QColor::fromRgba(0xFFBE830E));
        button.setPlaying(false);
        QCOMPARE(iconColour(button), QColor::fromRgba(0xFF4CAF50));
        QTest::mouseClick(&button, Qt::LeftButton);
        // Exactly one call: setPlaying() changes the icon without running the callback.
        QCOMPARE(presses, 1);

        // A button that outlives its state does nothing when pressed.
        auto state = std::make_unique<AudioExplanation>("bmi_chart.mp3");
        std::unique_ptr<AudioIconWithTooltip> orphan(audioButton(state.get()));
        // The button doesn't own the state, so it stays behind with nothing to toggle; the press
        // only has to return.
        state.reset();
        QTest::mouseClick(orphan.get(), Qt::LeftButton);
    }

    void everyExplanationIsInTheResources_data() {
        QTest::addColumn<QString>("asset");
        for (const QString &asset : explanationAssets)
            QTest::newRow(qPrintable(asset)) << asset;
    }
    void everyExplanationIsInTheResources() {
        QFETCH(QString, asset);
        QFile file(":/assets/audio/" + asset);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(12);
        // An MP4 file starts with a four-byte box size, then the box type in bytes 4 to 7. An MP3
        // file starts with an ID3 tag or directly with a frame, whose first eleven bits are set:
        // after 0xFF a byte such as 0xFB passes, as 0xFB & 0xE0 is 0xE0.
        if (asset.endsWith(".m4a"))
            QCOMPARE(head.mid(4, 4), QByteArray("ftyp")); // an MP4 file
        else
            QVERIFY(head.startsWith("ID3") ||
                    (uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0));
    }

    // The app's own player decodes the files (no sound device is needed: the
    // start is accepted once the media has loaded and plays).
    void theRealPlayerStartsEveryExplanation_data() { everyExplanationIsInTheResources_data(); }
    void theRealPlayerStartsEveryExplanation() {
        QFETCH(QString, asset);
        std::unique_ptr<AudioPlayer> player = makeAudioPlayer();
        QFuture<void> started = player->play("audio/" + asset);
        QTRY_VERIFY_WITH_TIMEOUT(started.isFinished(), 15000);
        try {
            // The future has already finished, so this doesn't block; it rethrows a stored
            // exception, whose text then goes into the failure message.
            started.waitForFinished();
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
        // A future cancelled without an exception also finishes and throws nothing, so it needs
        // its own check.
        QVERIFY(!started.isCanceled());
        QFuture<void> stopped = player->stop();
        QTRY_VERIFY_WITH_TIMEOUT(stopped.isFinished(), 30000);
    }

    void theRealPlayerReportsTheEndAndPlaysAgain() {
        std::unique_ptr<AudioPlayer> player = makeAudioPlayer();
        int completions = 0;
        connect(player.get(), &AudioPlayer::completed, this, [&] { ++completions; });
        // The count runs on over both rounds, so it must reach 1 and then 2. The second round
        // plays on the same player without a stop() in between.
        for (int round = 1; round <= 2; ++round) {
            QFuture<void> started = player->play("audio/test_tone.m4a");
            QTRY_VERIFY_WITH_TIMEOUT(started.isFinished(), 15000);
            QVERIFY(!started.isCanceled());
            QTRY_COMPARE_WITH_TIMEOUT(completions, round, 15000);
        }
    }

    void theRealPlayerRefusesAMissingAsset() {
        std::unique_ptr<AudioPlayer> player = makeAudioPlayer();
        QFuture<void> started = player->play("audio/no_such_file.m4a");
        QTRY_VERIFY_WITH_TIMEOUT(started.isFinished(), 30000);
        // The error travels in the future: play() itself returns normally, and waitForFinished()
        // throws.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, started.waitForFinished());
    }
};

QTEST_MAIN(TestAudio)
#include "test_audio.moc"
