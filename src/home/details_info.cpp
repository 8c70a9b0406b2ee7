/*
 * Shows the patient's personal details as rows and a Yes/No identity question, and passes changes
 * to one ProfileFieldEditor. A row's callback opens the editor for its key, while a radio button
 * has its answer written directly. Both ways lead to the editor's saved signal, where the row gets
 * a new value widget, or m_identity is replaced and the buttons follow. Rows take their text from
 * the shared profile data, so that data has to hold the new value before saved is emitted.
 */
#include "home/details_info.h"

#include "home/home_text.h"
#include "home/profile_field_editor.h"
#include "home/profile_row.h"
#include "utils/format_phone_number.h"
#include "widgets/address_link.h"
#include "widgets/shared_controls.h"

#include <models/providers/app_state.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace plovar {

namespace {

const QString identityKey = QStringLiteral("aboriginalIdentify");

QString profileValue(const QString &key) {
    return models::AppState::instance().profData().value(key);
}

} // namespace

// For display only: the two phone numbers are formatted, and every other value passes through
// unchanged.
QString DetailsInfo::shownValue(const QString &key, const QString &stored) {
    if (key == QLatin1String("bestContactPhone") || key == QLatin1String("alternativeContactPhone"))
        return phoneNumberForDisplay(stored);
    return stored;
}

DetailsInfo::DetailsInfo(MainScreenArgs args, QWidget *parent)
    : HomeCard(QStringLiteral("detailsInfo"), parent)
    , m_args(std::move(args))
    , m_editor(new ProfileFieldEditor(m_args, QStringLiteral("Personal-details"), this)) {
    setMinimumHeight(cardHeight + 2 * margin);
    const QString stored = profileValue(identityKey);
    // A missing or empty answer leaves m_identity at its initial value.
    if (models::AppState::instance().profData().contains(identityKey) && !stored.isEmpty())
        m_identity = stored;

    auto *heading = new QHBoxLayout;
    heading->addWidget(selectableText(QStringLiteral("Personal Identification Details"), 20,
                                      QFont::Bold, this, QStringLiteral("detailsTitle")),
                       1);
    heading->addWidget(touchFingerOval(QStringLiteral("Please keep your details up-to-date.\n"
                                                      "Double tap an item to update the data."),
                                       this));
    heading->addSpacing(5);
    body()->addLayout(heading);
    body()->addSpacing(8);

    const struct {
        const char *label;
        const char *key;
        bool editable;
    } rows[] = {
        {"Address: ", "address", true},
        {"Best Contact Phone: ", "bestContactPhone", true},
        {"Alternative Contact Number: ", "alternativeContactPhone", true},
        {"Email: ", "email", true},
        {"Date of Birth: ", "dob", true},
        {"Gender: ", "gender", false},
    };
    for (const auto &entry : rows) {
        const QString key = QLatin1String(entry.key);
        // Only editable fields are registered with the editor. Gender is not, and its row gets an
        // empty function in place of a callback.
        if (entry.editable)
            m_editor->addField(key);
        auto *row = new ProfileRow(
            QLatin1String(entry.label), true, valueWidget(key),
            entry.editable ? std::function<void()>([this, key] { m_editor->openEditor(key); })
                           : std::function<void()>(),
            this);
        row->setObjectName(QStringLiteral("row_") + key);
        // Kept by key so that the saved handler can find the row to refresh.
        m_rows.insert(key, row);
        body()->addWidget(row);
    }

    body()->addSpacing(6);
    auto *identityLabel =
        selectableText(QStringLiteral("Identify as Aboriginal and/or Torres Strait Islander: "), 15,
                       QFont::Bold, this, QStringLiteral("identityLabel"));
    identityLabel->setContentsMargins(20, 0, 0, 0);
    body()->addWidget(identityLabel);
    auto *choices = new QHBoxLayout;
    choices->setContentsMargins(20, 4, 0, 0);
    m_yes = new QRadioButton(QStringLiteral("Yes"), this);
    m_yes->setObjectName(QStringLiteral("identityYes"));
    m_no = new QRadioButton(QStringLiteral("No"), this);
    m_no->setObjectName(QStringLiteral("identityNo"));
    for (QRadioButton *button : {m_yes, m_no}) {
        // Qt does not let the checked button of an auto-exclusive group be unchecked, but
        // showIdentity must be able to clear both.
        button->setAutoExclusive(false);
        button->setCursor(Qt::PointingHandCursor);
        choices->addWidget(button, 1);
        // The label is also the value that is written and compared, so rewording it would change
        // the data. clicked does not fire on setChecked, so showIdentity cannot start a write.
        connect(button, &QRadioButton::clicked, this,
                [this, button] { chooseIdentity(button->text()); });
    }
    body()->addLayout(choices);
    body()->addStretch(1);
    showIdentity();

    connect(m_editor, &ProfileFieldEditor::saved, this,
            [this](const QString &key, const QString &value) {
                // The identity question has no entry in m_rows and takes the signal's value
                // instead. A key without a row is ignored.
                if (key == identityKey) {
                    m_identity = value;
                    showIdentity();
                } else if (ProfileRow *row = m_rows.value(key)) {
                    row->setValue(valueWidget(key));
                }
            });
}

QWidget *DetailsInfo::valueWidget(const QString &key) {
    const QString stored = profileValue(key);
    QLabel *value = nullptr;
    if (key == QLatin1String("address")) {
        value =
            addressLink(stored, this, m_args.webId, m_args.authData, QStringLiteral("Home"), 14);
        value->setWordWrap(true);
    } else {
        value = rowValueText(shownValue(key, stored), this);
    }
    value->setObjectName(QStringLiteral("value_") + key);
    return value;
}

// Null for any text other than exactly "Yes" or "No"; upper and lower case count.
QRadioButton *DetailsInfo::identityButton(const QString &choice) const {
    if (choice == QLatin1String("Yes"))
        return m_yes;
    if (choice == QLatin1String("No"))
        return m_no;
    return nullptr;
}

// The click has already toggled the button when this runs, so the stored state is put back before
// the write is started.
void DetailsInfo::chooseIdentity(const QString &choice) {
    // The radio follows the stored answer: it moves once the pod has the new one.
    showIdentity();
    m_editor->writeNow(identityKey, choice);
}

// With any other answer, such as an empty one, both buttons end up unchecked.
void DetailsInfo::showIdentity() {
    m_yes->setChecked(m_identity == QStringLiteral("Yes"));
    m_no->setChecked(m_identity == QStringLiteral("No"));
}

} // namespace plovar
