#pragma once

#include "shell/signed_in.h"
#include "utils/audio_player.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace plovar {

// The app-wide flag that lets one explanation play at a time: true while an
// explanation has been started and not yet stopped, completed or disposed.
bool anyAudioPlaying();
void setAnyAudioPlaying(bool playing);

// The activity-log entry written when an explanation starts ("audio-listen").
struct AudioLogEntry {
    QString webId;
    AuthDataPtr authData;
    QString category;
    QString subject;
};

// The audio state of a view that carries spoken explanations: per explanation
// one player, created with the state and owned by it, and one playing flag.
// Most views have one explanation; the emergency-contacts card has two, and
// the end of either clears both flags.
//
// A press (toggle) stops this explanation when it plays, starts it when no
// explanation plays anywhere in the app, and is ignored otherwise. The flags
// change only once the player has answered; a start that the player refuses
// changes nothing. Deleting the state releases its players and, when one of
// them was playing, frees the app-wide flag.
class AudioExplanation : public QObject {
    Q_OBJECT
public:
    explicit AudioExplanation(QObject *parent = nullptr);
    // A state with one explanation.
    explicit AudioExplanation(const QString &asset, std::optional<AudioLogEntry> log = {},
                              QObject *parent = nullptr);
    ~AudioExplanation() override;

    // Adds an explanation: its file name under "audio/" and, for the views
    // that log its start, the entry. Answers its index.
    int add(const QString &asset, std::optional<AudioLogEntry> log = {});

    int count() const { return int(m_tracks.size()); }
    QString asset(int index = 0) const;
    bool isPlaying(int index = 0) const;
    // Whether any explanation of this state plays.
    bool anyPlaying() const;

    // The press on the explanation's audio button.
    void toggle(int index = 0);

signals:
    // The playing flags changed.
    void playingChanged();

private:
    struct Track {
        QString asset;
        std::optional<AudioLogEntry> log;
        std::unique_ptr<AudioPlayer> player;
        bool playing = false;
    };

    void onComplete();

    std::vector<Track> m_tracks;
};

} // namespace plovar
