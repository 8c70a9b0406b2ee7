#pragma once

#include "home/home_card.h"
#include "shell/signed_in.h"

namespace plovar {

class AudioExplanation;

// The emergency contacts card: the fields of the power of attorney and the
// next of kin, each section with a spoken explanation. The values are not
// read from the pod yet: every field shows "N/A".
class EmergencyContacts : public HomeCard {
    Q_OBJECT
public:
    EmergencyContacts(AuthDataPtr authData, QString webId, QWidget *parent = nullptr);

    // The card's two explanations (the end of either clears both).
    AudioExplanation *audio() const { return m_audio; }
    int nokIndex() const { return m_nok; }
    int poaIndex() const { return m_poa; }

    static constexpr int cardHeight = 450;

private:
    AudioExplanation *m_audio;
    int m_nok;
    int m_poa;
};

} // namespace plovar
