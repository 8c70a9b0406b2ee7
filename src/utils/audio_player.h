#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace plovar {

// A player of the app's audio assets. Deleting it releases it and ends any
// playback.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the asset, named by its path under the app's assets
    // ("audio/bmi_chart.mp3"). Finishes once the player has started it; fails
    // (std::runtime_error) when it cannot, for example for a missing file.
    virtual QFuture<void> play(const QString &asset) = 0;
    // Stops the playback; finishes once it has stopped.
    virtual QFuture<void> stop() = 0;

signals:
    // The asset played to its end.
    void completed();
};

using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

// A new player: the QtMultimedia one, or what setAudioPlayerFactory() put in.
std::unique_ptr<AudioPlayer> makeAudioPlayer();
// Tests put in their own players; an empty factory brings back the real one.
void setAudioPlayerFactory(AudioPlayerFactory factory);

// The resource address of an asset ("audio/x.m4a" gives "qrc:/assets/audio/x.m4a").
QString audioAssetUrl(const QString &asset);

} // namespace plovar
