#pragma once

#include "home/home_card.h"
#include "shell/signed_in.h"

namespace plovar {

class AudioExplanation;

// The Closing the Gap card: the patient's CTG registration status and a
// spoken explanation of the programme.
class ClosingGap : public HomeCard {
    Q_OBJECT
public:
    ClosingGap(AuthDataPtr authData, QString webId, QWidget *parent = nullptr);

    AudioExplanation *audio() const { return m_audio; }

    static constexpr int cardHeight = 150;

private:
    AudioExplanation *m_audio;
};

} // namespace plovar
