// Audio players that make no sound, for the tests of every view with spoken
// explanations. While a FakeAudio lives, every player the app makes is one of
// its players; the test decides how they answer and reads what they were asked.
#pragma once

#include "utils/audio_player.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace plovar::test {

class FakeAudio {
public:
    // How a start is answered: accepted at once, refused (as for a missing
    // file or a player error), or held until answerHeld().
    enum class Answer { Accept, Fail, Hold };

    class Player : public AudioPlayer {
    public:
        explicit Player(FakeAudio *audio)
            : m_audio(audio) {
            m_audio->m_players.append(this);
        }
        ~Player() override {
            m_audio->m_players.removeOne(this);
            m_audio->events.append(QStringLiteral("release"));
            ++m_audio->releases;
        }

        QFuture<void> play(const QString &asset) override {
            m_audio->events.append(QStringLiteral("play ") + asset);
            m_asset.clear();
            QPromise<void> promise;
            promise.start();
            QFuture<void> future = promise.future();
            switch (m_audio->answer) {
            case Answer::Accept:
                m_asset = asset;
                m_audio->played.append(asset);
                promise.finish();
                break;
            case Answer::Fail:
                promise.setException(std::make_exception_ptr(
                    std::runtime_error("No audio asset " + asset.toStdString())));
                promise.finish();
                break;
            case Answer::Hold:
                m_held = std::make_shared<QPromise<void>>(std::move(promise));
                m_heldAsset = asset;
                break;
            }
            return future;
        }

        QFuture<void> stop() override {
            m_audio->events.append(QStringLiteral("stop ") + m_asset);
            m_audio->stopped.append(m_asset);
            m_asset.clear();
            QPromise<void> promise;
            promise.start();
            promise.finish();
            return promise.future();
        }

        // The asset it plays, or "" when it plays nothing.
        QString asset() const { return m_asset; }

        void answerHeld() {
            if (auto held = std::exchange(m_held, nullptr)) {
                m_asset = m_heldAsset;
                m_audio->played.append(m_heldAsset);
                held->finish();
            }
        }

        // The asset plays to its end.
        void complete() {
            m_audio->events.append(QStringLiteral("complete ") + m_asset);
            m_asset.clear();
            emit completed();
        }

    private:
        FakeAudio *m_audio;
        QString m_asset;
        QString m_heldAsset;
        std::shared_ptr<QPromise<void>> m_held;
    };

    FakeAudio() {
        setAudioPlayerFactory([this] { return std::make_unique<Player>(this); });
    }
    ~FakeAudio() { setAudioPlayerFactory({}); }
    FakeAudio(const FakeAudio &) = delete;
    FakeAudio &operator=(const FakeAudio &) = delete;

    Answer answer = Answer::Accept;

    // Every call in order: "play <asset>", "stop <asset>", "complete <asset>", "release".
    QStringList events;
    QStringList played;  // the assets whose start was accepted
    QStringList stopped; // what each stop ended ("" when nothing played)
    int releases = 0;

    // The players alive, oldest first.
    const QList<Player *> &players() const { return m_players; }

    // The living player that plays the asset ("audio/x.m4a"), or null.
    Player *playing(const QString &asset) const {
        for (Player *player : m_players) {
            if (player->asset() == asset)
                return player;
        }
        return nullptr;
    }

    // Ends the playback of the asset as if it had played to its end.
    bool complete(const QString &asset) {
        Player *player = playing(asset);
        if (player)
            player->complete();
        return player != nullptr;
    }

    void answerHeld() {
        for (Player *player : QList<Player *>(m_players))
            player->answerHeld();
    }

private:
    QList<Player *> m_players;
};

} // namespace plovar::test
