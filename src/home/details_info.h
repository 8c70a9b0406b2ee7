#pragma once

#include "home/home_card.h"
#include "shell/signed_in.h"

#include <QHash>

#include <optional>

class QRadioButton;

namespace plovar {

class ProfileFieldEditor;
class ProfileRow;

// The personal identification details card: address, phone numbers, e-mail,
// date of birth and gender from the profile map, the first five edited by a
// double tap, and the Aboriginal and/or Torres Strait Islander identity
// chosen with Yes/No (written at once; the choice moves once the pod has it).
class DetailsInfo : public HomeCard {
    Q_OBJECT
public:
    DetailsInfo(MainScreenArgs args, QWidget *parent = nullptr);

    ProfileFieldEditor *editor() const { return m_editor; }
    ProfileRow *row(const QString &key) const { return m_rows.value(key); }
    QRadioButton *identityButton(const QString &choice) const;
    const std::optional<QString> &identityChoice() const { return m_identity; }

    // The value a row shows for a profile key.
    static QString shownValue(const QString &key, const QString &stored);

    static constexpr int cardHeight = 360;

private:
    QWidget *valueWidget(const QString &key);
    void chooseIdentity(const QString &choice);
    void showIdentity();

    MainScreenArgs m_args;
    ProfileFieldEditor *m_editor;
    QHash<QString, ProfileRow *> m_rows;
    std::optional<QString> m_identity;
    QRadioButton *m_yes;
    QRadioButton *m_no;
};

} // namespace plovar
