/*
 * Draws a round button whose icon colour shows whether an explanation is playing, and ties it to
 * an audio state. A press only asks the state to toggle; the colour follows when the state emits
 * playingChanged.
 */
#include "widgets/audio_icon_with_tooltip.h"

#include "utils/audio_explanation.h"
#include "utils/icons.h"

#include <QPointer>

namespace plovar {

namespace {
constexpr QRgb playingColour = 0xFFBE830E;
constexpr QRgb idleColour = 0xFF4CAF50;
} // namespace

AudioIconWithTooltip::AudioIconWithTooltip(bool playing, std::function<void()> onPress,
                                           QWidget *parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("audioIcon"));
    setAccessibleName(QStringLiteral("Play explanation"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(24, 24));
    setFixedSize(40, 40);
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; "
                                 "background: transparent; }"
                                 "QToolButton:hover { background: rgba(0,0,0,18); }"
                                 "QToolButton:pressed { background: rgba(0,0,0,36); }"));
    setToolTip(QStringLiteral("Click here to understand more"));
    setToolTipDuration(2000);
    // Starting from the opposite value gets the first setPlaying call past its early return, which
    // would otherwise leave the button without an icon.
    m_playing = !playing;
    setPlaying(playing);
    // An empty callback is not connected, because calling it would throw.
    if (onPress)
        connect(this, &QToolButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
}

void AudioIconWithTooltip::setPlaying(bool playing) {
    if (playing == m_playing)
        return;
    m_playing = playing;
    setIcon(tintedIcon(QStringLiteral("audiotrack"), colourFor(playing)));
}

QColor AudioIconWithTooltip::colourFor(bool playing) {
    return QColor::fromRgba(playing ? playingColour : idleColour);
}

// The state must not be null, as it is read at once. The press handler guards against a state
// destroyed before the button; the signal handler needs no such guard, since the state itself is
// the sender.
AudioIconWithTooltip *audioButton(AudioExplanation *state, int index, QWidget *parent) {
    auto *button = new AudioIconWithTooltip(
        state->isPlaying(index),
        [state = QPointer<AudioExplanation>(state), index] {
            if (state)
                state->toggle(index);
        },
        parent);
    QObject::connect(state, &AudioExplanation::playingChanged, button,
                     [button, state, index] { button->setPlaying(state->isPlaying(index)); });
    return button;
}

} // namespace plovar
