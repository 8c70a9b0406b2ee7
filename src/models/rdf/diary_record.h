#pragma once

// The food diary record (solid-health/diary/diary.ttl, stored encrypted): the
// patient's latest answers as one RDF graph under the fixed entry
// "HealthDiaryEntry-12345". Every save replaces the whole record.

#include "models/common/ordered_map.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

// One intake of a stored record.
struct StoredIntake {
    // The local name of its edible product: a converted frequency key
    // ("Turtle_Eggs"), or a category and "-Other" ("SeaFood-Other").
    QString product;
    QStringList timesPerWeek; // two when keys that convert alike both had one
    QString purpose;          // "" when none was stored
    QString otherType;        // the "Other" text of an "Other" intake
};

// The intakes of a stored record in the order the record holds them (the
// frequency intakes in the order first answered, then the "Other" ones).
// Throws rdf::ParseError when the text is not Turtle.
QList<StoredIntake> readDiaryRecord(const QString &text);

// The record as Turtle for the answers at the record time. A frequency
// intake's subject is the SHA-1 identifier of its label, which holds the
// time, so the intakes get new subjects at every save; the patient and the
// entry keep theirs. Throws rdf::Error when the graph cannot write a value.
QString buildDiaryRecord(const DiaryAnswers &answers, const QString &recordTime);

} // namespace models
