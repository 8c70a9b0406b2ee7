#pragma once

// The diary's answers in the app state, by section, and what the form shows
// of a stored record. No widget here.

#include "screens/diary/diary_questions.h"

#include <models/common/ordered_map.h>
#include <models/rdf/diary_record.h>

#include <QList>
#include <QString>

#include <utility>

namespace plovar::diary {

// A section's items (item to ticked) and its "Other" text in the app state.
const models::OrderedMap<bool> &itemsOf(SectionKind section);
void setItemsOf(SectionKind section, const models::OrderedMap<bool> &items);
QString otherOf(SectionKind section);
void setOtherOf(SectionKind section, const QString &text);
// The section's items as the app starts: all unticked.
models::OrderedMap<bool> initialItemsOf(SectionKind section);

// The answers of a stored record, and the items ticked because they hold one
// (the item "Other" for an "Other" text).
struct StoredAnswers {
    models::DiaryAnswers answers;
    QList<std::pair<SectionKind, QString>> ticked;
};

// What the form shows of the stored intakes, such that saving it unchanged
// writes the same answers again. An intake is given back to the question
// whose frequency key converts to its product; where two keys convert alike
// ("Flying fox_juice", "Flying Fox_juice") or one key is asked in two sections
// ("Dugong_juice"), one stored value goes to the question that asks for a
// purpose when a purpose is stored, else to the first in the form's order,
// and two values to the two keys in the form's order. A product that no
// question asks about is left out.
StoredAnswers storedAnswers(const QList<models::StoredIntake> &intakes);

// Puts the stored answers into the app state in place of every diary answer
// held there.
void showStoredAnswers(const StoredAnswers &stored);

} // namespace plovar::diary
