#include "utils/audio_player.h"

#include "utils/shell_log.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QPromise>
#include <QUrl>

#include <stdexcept>

namespace plovar {

namespace {

QFuture<void> failedFuture(const QString &message) {
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise.finish();
    return promise.future();
}

QFuture<void> doneFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Plays through QtMultimedia. A start counts as accepted once the media has
// loaded and the player is playing; a load error or invalid media fails it.
// The media player is made on the first start: a page makes a player for
// each of its explanations, and most are never played.
class MediaAudioPlayer final : public AudioPlayer {
public:
    ~MediaAudioPlayer() override {
        failPending(QStringLiteral("The audio player was released."));
        if (m_player) {
            m_player->disconnect(this);
            m_player->stop();
            delete m_player;
        }
    }

    QFuture<void> play(const QString &asset) override {
        failPending(QStringLiteral("Another start replaced this one."));
        if (!QFile::exists(QStringLiteral(":/assets/") + asset))
            return failedFuture(QStringLiteral("No audio asset ") + asset);
        ensurePlayer();
        m_pending = std::make_shared<QPromise<void>>();
        m_pending->start();
        QFuture<void> started = m_pending->future();
        // Stopped first, so that an asset played before starts from its beginning.
        m_player->stop();
        m_player->setSource(QUrl(audioAssetUrl(asset)));
        m_player->play();
        onStatus(m_player->mediaStatus());
        return started;
    }

    QFuture<void> stop() override {
        failPending(QStringLiteral("The audio was stopped."));
        if (m_player)
            m_player->stop();
        return doneFuture();
    }

private:
    void ensurePlayer() {
        if (m_player)
            return;
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(new QAudioOutput(m_player));
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaAudioPlayer::onStatus);
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) {
                    failPending(text.isEmpty() ? QStringLiteral("The audio cannot be played.")
                                               : text);
                });
    }

    void onStatus(QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            if (m_pending && m_player->playbackState() == QMediaPlayer::PlayingState &&
                m_player->error() == QMediaPlayer::NoError)
                finishPending();
            break;
        case QMediaPlayer::InvalidMedia:
            failPending(m_player->errorString().isEmpty()
                            ? QStringLiteral("The audio file cannot be read.")
                            : m_player->errorString());
            break;
        case QMediaPlayer::EndOfMedia:
            if (m_pending) {
                // Too short to be seen playing: it started and ended.
                finishPending();
            }
            // After the start's answer, which reaches its caller as a queued event.
            QMetaObject::invokeMethod(this, &AudioPlayer::completed, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }

    void finishPending() {
        if (auto pending = std::exchange(m_pending, nullptr))
            pending->finish();
    }

    void failPending(const QString &message) {
        if (auto pending = std::exchange(m_pending, nullptr)) {
            qCWarning(lcShell) << "audio not started:" << message;
            pending->setException(
                std::make_exception_ptr(std::runtime_error(message.toStdString())));
            pending->finish();
        }
    }

    QMediaPlayer *m_player = nullptr;
    std::shared_ptr<QPromise<void>> m_pending;
};

AudioPlayerFactory &factory() {
    static AudioPlayerFactory current;
    return current;
}

} // namespace

std::unique_ptr<AudioPlayer> makeAudioPlayer() {
    if (factory())
        return factory()();
    return std::make_unique<MediaAudioPlayer>();
}

void setAudioPlayerFactory(AudioPlayerFactory next) {
    factory() = std::move(next);
}

QString audioAssetUrl(const QString &asset) {
    return QStringLiteral("qrc:/assets/") + asset;
}

} // namespace plovar
