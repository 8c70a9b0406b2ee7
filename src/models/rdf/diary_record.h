#pragma once

// The food diary record (solid-health/diary/diary.ttl, stored encrypted): the
// patient's latest answers as one RDF graph under the fixed entry
// "HealthDiaryEntry-12345". Every save replaces the whole record.

#include "models/common/ordered_map.h"

#include <QDateTime>
#include <QString>

namespace models {

// What the diary form holds when SAVE is pressed.
struct DiaryAnswers {
    // Frequency key (the item's display name, "_" and a part word, such as
    // "Turtle_eggs") to the times per week, in the order first answered.
    OrderedMap<QString> frequencies;
    // Lower-case item name ("green ants") to part word to purpose.
    OrderedMap<OrderedMap<QString>> purposes;
    // The sections' "Other" texts.
    QString mainlandOther;
    QString seaFoodOther;
    QString fruitVegOther;
    QString bushMedOther;

    // Nothing to save: no frequency, no purpose and every "Other" text empty.
    bool isEmpty() const;
};

// The word conversion of product names and purpose keys: the text split at
// every "_" and blank, each piece with its first character upper-cased and
// the rest lower-cased, joined by "_" ("Turtle_eggs" gives "Turtle_Eggs").
QString convertString(const QString &text);

// The purposes flattened: convertString(item) + "_" + convertString(part
// word) to the purpose ("Green_Ants_Abdomen").
OrderedMap<QString> convertMap(const OrderedMap<OrderedMap<QString>> &purposes);

// The record time of a save: the local time written "yyyy-MM-ddTHH:mm:ss".
QString diaryRecordTime(const QDateTime &time);

// The record as Turtle for the answers at the record time. A frequency
// intake's subject is the SHA-1 identifier of its label, which holds the
// time, so the intakes get new subjects at every save; the patient and the
// entry keep theirs. Throws rdf::Error when the graph cannot write a value.
QString buildDiaryRecord(const DiaryAnswers &answers, const QString &recordTime);

} // namespace models
