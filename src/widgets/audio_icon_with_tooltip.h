#pragma once

#include <QToolButton>

#include <functional>

namespace plovar {

class AudioExplanation;

// The audio button of a spoken explanation: an audio-track icon, 0xFFBE830E
// while its explanation plays and green otherwise, with the tooltip "Click
// here to understand more" for 2 seconds. A press calls the press callback.
class AudioIconWithTooltip : public QToolButton {
    Q_OBJECT
public:
    AudioIconWithTooltip(bool playing, std::function<void()> onPress, QWidget *parent = nullptr);

    bool playing() const { return m_playing; }
    void setPlaying(bool playing);

    static QColor colourFor(bool playing);

private:
    bool m_playing = false;
};

// The button of one explanation of an audio state: a press toggles it, and
// the button follows its playing flag.
AudioIconWithTooltip *audioButton(AudioExplanation *state, int index = 0,
                                  QWidget *parent = nullptr);

} // namespace plovar
