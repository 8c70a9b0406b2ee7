/*
 * Lays out six rows from a fixed table, three numbers and an expiry date for each. The constructor
 * registers each key with the ProfileFieldEditor, then builds a ProfileRow whose double tap opens
 * that editor, and keeps the row by its key. After a save the row gets a new value widget, filled
 * from the AppState profile map and not from the value the signal carries, so the map decides what
 * the card shows.
 */
#include "home/numbers_info.h"

#include "home/home_text.h"
#include "home/profile_field_editor.h"
#include "home/profile_row.h"
#include "utils/format_medicare_number.h"
#include "widgets/shared_controls.h"

#include <models/providers/app_state.h>

#include <QHBoxLayout>
#include <QLabel>

namespace plovar {

// A missing value counts as an empty text. The number keys go to their formatters even then; every
// other key falls through to the last line, so a further number key would need its own branch
// here, or it would show the expiry hint when empty.
QString NumbersInfo::shownValue(const QString &key, const std::optional<QString> &stored) {
    const QString text = stored.value_or(QString());
    if (key == QLatin1String("medicare"))
        return formatMedicareNumber(text);
    if (key == QLatin1String("healthcare"))
        return formatHealthcareNumber(text);
    if (key == QLatin1String("pension"))
        return formatPensionNumber(text);
    return text.isEmpty() ? QStringLiteral("Enter Expire Date") : text;
}

NumbersInfo::NumbersInfo(MainScreenArgs args, QWidget *parent)
    : HomeCard(QStringLiteral("numbersInfo"), parent)
    , m_args(std::move(args))
    , m_editor(new ProfileFieldEditor(m_args, QStringLiteral("Medical-numbers"), this)) {
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(20, 0, 0, 0);
    heading->addWidget(selectableText(QStringLiteral("Important Numbers"), 20, QFont::Bold, this,
                                      QStringLiteral("numbersTitle")),
                       1);
    heading->addWidget(touchFingerOval(
        QStringLiteral("Please keep these details up-to-date.\nDouble tap a number to update the "
                       "data.\nThese are important to ensure you get\nproper medical care."),
        this));
    heading->addSpacing(5);
    body()->addLayout(heading);
    body()->addSpacing(8);

    const struct {
        const char *label;
        const char *key;
        bool bold;
    } rows[] = {
        {"Medicare number: ", "medicare", true},          {"Expires: ", "medicareExpire", false},
        {"Healthcare number: ", "healthcare", true},      {"Expires: ", "healthcareExpire", false},
        {"Pension concession number: ", "pension", true}, {"Expires: ", "pensionExpire", false},
    };
    for (const auto &entry : rows) {
        const QString key = QLatin1String(entry.key);
        // Presets the editor's text from the profile map. A key left out here would open its
        // dialog empty even when a value is stored.
        m_editor->addField(key);
        auto *row = new ProfileRow(
            QLatin1String(entry.label), entry.bold, valueWidget(key),
            [this, key] { m_editor->openEditor(key); }, this);
        row->setObjectName(QStringLiteral("row_") + key);
        m_rows.insert(key, row);
        body()->addWidget(row);
    }
    body()->addStretch(1);

    connect(m_editor, &ProfileFieldEditor::saved, this,
            [this](const QString &key, const QString &) {
                // The lookup gives null for a key without a row here, and the signal is then
                // ignored.
                if (ProfileRow *row = m_rows.value(key))
                    row->setValue(valueWidget(key));
            });
}

QWidget *NumbersInfo::valueWidget(const QString &key) {
    const models::OrderedMap<QString> &profile = models::AppState::instance().profData();
    const std::optional<QString> stored =
        profile.contains(key) ? std::optional<QString>(profile.value(key)) : std::nullopt;
    QLabel *value = rowValueText(shownValue(key, stored), this);
    value->setObjectName(QStringLiteral("value_") + key);
    if (key == QLatin1String("medicare")) {
        // One line, cut with an ellipsis when the card is narrow.
        value->setWordWrap(false);
        // The Ignored policy lets the layout make the label narrower than its text; this minimum
        // stops it at 40 pixels.
        value->setMinimumWidth(40);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    return value;
}

} // namespace plovar
