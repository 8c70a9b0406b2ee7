/*
 * Lays out a card of fixed height with a heading, an audio button and the patient's registration
 * status. The AudioExplanation is made first, with a log entry that carries the user's webId and
 * the page, and the heading's button is then tied to it.
 */
#include "home/closing_gap.h"

#include "home/home_text.h"
#include "utils/audio_explanation.h"
#include "widgets/audio_icon_with_tooltip.h"

#include <models/providers/app_state.h>

#include <QHBoxLayout>
#include <QLabel>

namespace plovar {

ClosingGap::ClosingGap(AuthDataPtr authData, QString webId, QWidget *parent)
    : HomeCard(QStringLiteral("closingGap"), parent)
    , m_audio(new AudioExplanation(
          QStringLiteral("closing_gap_intro.m4a"),
          AudioLogEntry{webId, authData, QStringLiteral("Home"), QStringLiteral("CTG")}, this)) {
    setFixedHeight(cardHeight + 2 * margin);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(selectableText(QStringLiteral("Closing the Gap (CTG)"), 20, QFont::Bold,
                                      this, QStringLiteral("closingGapTitle")),
                       1);
    auto *button = audioButton(m_audio, 0, this);
    button->setObjectName(QStringLiteral("closingGapAudio"));
    heading->addWidget(button);
    body()->addLayout(heading);
    body()->addSpacing(10);

    // Read once while the card is built, so a later change of the profile data does not show on
    // this card. An empty status appears as "N/A".
    const QString status =
        models::AppState::instance().profData().value(QStringLiteral("registeredCTG"));
    body()->addWidget(labelValue(QStringLiteral("Registration Status: "),
                                 status.isEmpty() ? QStringLiteral("N/A") : status, 16, this,
                                 QStringLiteral("closingGapStatus")));
    body()->addStretch(1);
}

} // namespace plovar
