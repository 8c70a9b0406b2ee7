#pragma once

#include "home/home_card.h"
#include "shell/signed_in.h"

#include <QHash>

namespace plovar {

class ProfileFieldEditor;
class ProfileRow;

// The important numbers card: the Medicare, healthcare and pension
// concession numbers in their groups with their expiry dates, each edited by
// a double tap.
class NumbersInfo : public HomeCard {
    Q_OBJECT
public:
    NumbersInfo(MainScreenArgs args, QWidget *parent = nullptr);

    ProfileFieldEditor *editor() const { return m_editor; }
    ProfileRow *row(const QString &key) const { return m_rows.value(key); }

    // The value a row shows: a card number in its groups, an expiry date as
    // stored or "Enter Expire Date" when it is missing or empty.
    static QString shownValue(const QString &key, const std::optional<QString> &stored);

private:
    QWidget *valueWidget(const QString &key);

    MainScreenArgs m_args;
    ProfileFieldEditor *m_editor;
    QHash<QString, ProfileRow *> m_rows;
};

} // namespace plovar
