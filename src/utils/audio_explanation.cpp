/*
 * Keeps the playing state of a view's spoken explanations and starts or stops them through their
 * players. Each index names a track, which holds a player and a flag; a process-wide flag beside
 * them blocks a second start anywhere in the app. Both flags change in the continuations of the
 * player's futures, or when a player reports its end, and playingChanged follows.
 */
#include "utils/audio_explanation.h"

#include "constants/app_texts.h"
#include "shell/shell_services.h"
#include "utils/shell_log.h"

#include <exception>

namespace plovar {

namespace {
bool g_anyAudioPlaying = false;
} // namespace

bool anyAudioPlaying() {
    return g_anyAudioPlaying;
}

void setAnyAudioPlaying(bool playing) {
    g_anyAudioPlaying = playing;
}

AudioExplanation::AudioExplanation(QObject *parent)
    : QObject(parent) {}

AudioExplanation::AudioExplanation(const QString &asset, std::optional<AudioLogEntry> log,
                                   QObject *parent)
    : QObject(parent) {
    add(asset, std::move(log));
}

AudioExplanation::~AudioExplanation() {
    const bool wasPlaying = anyPlaying();
    for (Track &track : m_tracks)
        track.player.reset();
    // Only this state's own playback ends here; one that plays elsewhere keeps
    // the flag.
    if (wasPlaying)
        setAnyAudioPlaying(false);
}

int AudioExplanation::add(const QString &asset, std::optional<AudioLogEntry> log) {
    Track track{asset, std::move(log), makeAudioPlayer(), false};
    // Connected before the track moves into the vector; the move hands over the pointer while the
    // player stays at its address, so the connection outlives any growth of the vector.
    connect(track.player.get(), &AudioPlayer::completed, this, &AudioExplanation::onComplete);
    m_tracks.push_back(std::move(track));
    return count() - 1;
}

QString AudioExplanation::asset(int index) const {
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge size_t and
    // is caught the same way.
    return m_tracks.at(size_t(index)).asset;
}

bool AudioExplanation::isPlaying(int index) const {
    return m_tracks.at(size_t(index)).playing;
}

bool AudioExplanation::anyPlaying() const {
    for (const Track &track : m_tracks) {
        if (track.playing)
            return true;
    }
    return false;
}

void AudioExplanation::toggle(int index) {
    Track &track = m_tracks.at(size_t(index));
    if (track.playing) {
        // With this as context, the continuation does not run once the state is deleted, so the
        // captured pointer is not used after that.
        track.player->stop().then(this, [this, index] {
            m_tracks[size_t(index)].playing = false;
            setAnyAudioPlaying(false);
            emit playingChanged();
        });
        return;
    }
    if (anyAudioPlaying())
        return;
    track.player->play(QStringLiteral("audio/") + track.asset)
        .then(this,
              [this, index] {
                  // Looked up again by index: an add() between the press and the player's answer
                  // may have moved the tracks, which would leave the earlier reference dangling.
                  Track &started = m_tracks[size_t(index)];
                  started.playing = true;
                  setAnyAudioPlaying(true);
                  emit playingChanged();
                  // Written only after a successful start, so a refused one leaves no log entry;
                  // an entry without authData is skipped.
                  if (started.log && started.log->authData)
                      shellServices().writeLogData(started.log->webId, *started.log->authData,
                                                   started.log->category, started.log->subject,
                                                   userActivityList().at(5));
              })
        .onFailed(this, [](const std::exception &error) {
            qCInfo(lcShell) << "audio explanation not started:" << error.what();
        });
}

void AudioExplanation::onComplete() {
    for (Track &track : m_tracks)
        track.playing = false;
    setAnyAudioPlaying(false);
    emit playingChanged();
}

} // namespace plovar
