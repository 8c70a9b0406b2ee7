#pragma once

#include <QString>

namespace plovar {

// What the patient may type into one editable profile value, and how its edit
// dialog names it. The details card edits "address", "bestContactPhone",
// "alternativeContactPhone", "email" and "dob"; the important numbers card
// "medicare", "healthcare", "pension" and their "...Expire" dates.
struct FieldRule {
    QString key;
    QString pattern;      // matched against the whole text
    QString title;        // the edit dialog's title
    QString hint;         // the text field's hint
    bool numeric = false; // a number pad (the phone numbers)
};

// The rule of a profile key; null for a key the cards do not edit.
const FieldRule *fieldRule(const QString &key);

// The value a typed text stands for: for the phone numbers the text without
// its blanks ("+61 4 9876 5432" is "+61498765432"), for every other key the
// text as typed.
QString fieldValue(const QString &typed, const QString &key);

// Whether the text is a valid value of the key: its pattern matches the whole
// of fieldValue(), case-sensitively, with \d, \w and \s taken as ASCII
// classes. A line break at the end is part of the text (it is refused where
// the pattern allows no white space). An unknown key accepts nothing. A phone
// number is ten digits (optionally after "+9" or "09"), or "+61" and nine
// digits as the hint and the card show it.
bool isValidField(const QString &value, const QString &key);

// The invalid-value dialog of a key: "Invalid <key>" and "Please enter a valid
// <key> format.".
QString invalidFieldTitle(const QString &key);
QString invalidFieldMessage(const QString &key);

} // namespace plovar
