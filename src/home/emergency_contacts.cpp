/*
 * Builds the whole card once in the constructor: a heading with a hint, then two sections of the
 * same form, each with an audio button and four field lines. Both buttons share one
 * AudioExplanation and are told apart by the index that add() returned for their recording. The
 * recordings must therefore be added before the sections are built.
 */
#include "home/emergency_contacts.h"

#include "home/home_text.h"
#include "utils/audio_explanation.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/shared_controls.h"

#include <QHBoxLayout>
#include <QLabel>

namespace plovar {

namespace {

// One field line: "   - <label>: " in bold and "N/A".
QLabel *buildSelectableTextRich(const QString &label, QWidget *parent) {
    // The label "Name" gives the line "   - Name: N/A", with everything before the value in bold.
    return labelValue(QStringLiteral("   - ") + label + QStringLiteral(": "), QStringLiteral("N/A"),
                      15, parent);
}

} // namespace

EmergencyContacts::EmergencyContacts(AuthDataPtr authData, QString webId, QWidget *parent)
    : HomeCard(QStringLiteral("emergencyContacts"), parent)
    , m_audio(new AudioExplanation(this)) {
    // cardHeight is the height of the visible card; the frame's margin comes on top at both ends,
    // so the widget is 450 + 2 * 12 = 474 pixels high.
    setFixedHeight(cardHeight + 2 * margin);
    // Children without a tooltip of their own show this one too, since Qt passes the tooltip event
    // up to the parent.
    setToolTip(QStringLiteral("Record pending retrieval from solid pod."));
    m_nok =
        m_audio->add(QStringLiteral("next_of_kin_intro.m4a"),
                     AudioLogEntry{webId, authData, QStringLiteral("Home"), QStringLiteral("NOK")});
    m_poa =
        m_audio->add(QStringLiteral("power_of_attorney_intro.m4a"),
                     AudioLogEntry{webId, authData, QStringLiteral("Home"), QStringLiteral("POA")});

    auto *heading = new QHBoxLayout;
    heading->addWidget(selectableText(QStringLiteral("Emergency Contacts"), 20, QFont::Bold, this,
                                      QStringLiteral("emergencyContactsTitle")),
                       1);
    heading->addWidget(touchFingerOval(
        QStringLiteral("Please keep your details up-to-date.\nDouble tap an item to update the "
                       "data.\nWe need to know who to contact\nin an emergency."),
        this));
    heading->addSpacing(5);
    body()->addLayout(heading);

    // Builds one section: the title and its audio button in a row, then the field lines. The
    // object name goes to the button, so it has to differ between the sections.
    auto section = [this](const QString &title, int index, const QString &name) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        QLabel *heading = selectableText(title, 16, QFont::Bold, this);
        // selectableText() makes wrapping labels; the title has to stay on one line beside its
        // button.
        heading->setWordWrap(false);
        row->addWidget(heading);
        auto *button = audioButton(m_audio, index, this);
        button->setObjectName(name);
        row->addWidget(button);
        row->addStretch(1);
        body()->addSpacing(8);
        body()->addLayout(row);
        for (const char *field : {"Name", "Address", "Contact Number", "Relationship to Patient"}) {
            body()->addSpacing(4);
            body()->addWidget(buildSelectableTextRich(QLatin1String(field), this));
        }
    };
    // The sections stand in the opposite order to the recordings, which does no harm because each
    // passes its own stored index and not its position.
    section(QStringLiteral("• Power of Attorney (POA)"), m_poa, QStringLiteral("poaAudio"));
    section(QStringLiteral("• Next of Kin (NOK)"), m_nok, QStringLiteral("nokAudio"));
    // Takes up the spare height of the fixed-size card, so the lines stay together at the top.
    body()->addStretch(1);
}

} // namespace plovar
