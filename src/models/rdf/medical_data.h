#pragma once

// The clinic's medical record, the measurement series and the patient's
// blood-glucose readings, read from their decrypted Turtle texts.

#include "models/common/ordered_map.h"
#include "models/rdf/text_triple.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <variant>

namespace models {

// A value of the record map: a text, or for the seven measure names the list
// of the measure's values in file order.
using RecordValue = std::variant<QString, QStringList>;
using RecordMap = OrderedMap<RecordValue>;

// Option name to {"selected": "Yes", "time" (when not empty), "comment"}.
using SeeAndDoMap = OrderedMap<OrderedMap<QString>>;

// The series of one measure. The keys code + "-TimeSeries-List",
// "-TimeRecord-List" and "-TimeSeries-Last" of the stored form are the three
// members; they always come into being together.
struct MeasureSeries {
    QList<double> values; // one per measure subject: its last number
    QStringList times;    // "yyyy-MM-dd HH:mm:ss" of each observedTime
    QString last;         // the value of the last triple of the measure

    friend bool operator==(const MeasureSeries &, const MeasureSeries &) = default;
};
// Measure code ("BGO", "CLO", "Weight", "Waist", "Height", "HbA1c", "eGFR",
// "ACR") to its series, in the order the measures were first met.
using SeriesMap = OrderedMap<MeasureSeries>;

class AppState;

// The three maps that one clinic record gives: the record's values by
// property, the see-and-do options (the map under "seeAndDo") and the
// measurement series.
struct MedicalInfo {
    RecordMap record;
    SeeAndDoMap seeAndDo;
    SeriesMap series;
};

// Measure names of the record, in this order.
QStringList medicalMeasureNames();

// The maps of a decrypted clinic record; nothing when the text is empty or
// does not parse.
std::optional<MedicalInfo> readMedicalInfo(const QString &text);

// Appends the maps of a decrypted clinic record to the medical data list, in
// this order: element 0 a RecordMap, element 1 a SeeAndDoMap, element 2 a
// SeriesMap (read them with QVariant::value). Callers call it only while the
// list is empty. Any error leaves the list as it was.
void updateMedicalInfoMap(const QString &text, QVariantList &list);
// The same on the app state's list (changed in place; nobody is notified).
void updateMedicalInfoMap(const QString &text, AppState &state);
// Appends the maps of a record already read to the app state's list, as above.
void appendMedicalInfo(const MedicalInfo &info, AppState &state);

// Subject (text after its last "#") to the numbers met for it; shared by all
// measures of one getHealthValueMap run.
using SeenSubjects = QHash<QString, QList<double>>;

// The measurement series of a parsed record's statements.
SeriesMap getHealthValueMap(const QList<TextTriple> &triples);
// Applies one statement to one measure: subjects whose local name starts with
// measureName feed the series under code.
void updateHealthMap(const TextTriple &triple, SeriesMap &seriesMap, const QString &measureName,
                     const QString &code, SeenSubjects &seenSubjects);

// Entry id (the subject's text after its last "#") to predicate name to value.
using EntryMap = OrderedMap<OrderedMap<QString>>;
struct ApptMedData {
    EntryMap appointments;
    EntryMap medications;

    friend bool operator==(const ApptMedData &, const ApptMedData &) = default;
};

// The appointments and medications of a decrypted clinic record. Throws the
// graph's error for text that is not Turtle.
ApptMedData extractApptMedData(const QString &text);

// What one read of a decrypted clinic record gives: its appointments and
// medications (both empty for a text that is not Turtle, as
// extractApptMedData fails on it) and, when asked for, its maps (as
// readMedicalInfo). The text is parsed once for both.
struct ClinicRecord {
    ApptMedData entries;
    std::optional<MedicalInfo> info;
};
ClinicRecord readClinicRecord(const QString &text, bool withInfo);

// Meal ("pre-breakfast", "pre-lunch", "pre-dinner") to record time to value.
using BloodGlucoseMap = OrderedMap<OrderedMap<QString>>;

// The readings of a decrypted blood-glucose file, each meal's readings by
// ascending time. The empty text gives the three meals with no readings; a
// text that does not parse or holds a bad reading gives the empty map.
BloodGlucoseMap fetchBloodSugarData(const QString &text);

// The same meals, each inner map sorted by ascending date-time of its keys;
// nothing when a key is not a date-time.
std::optional<BloodGlucoseMap> orderBloodGlucoseDataByTime(const BloodGlucoseMap &map);

} // namespace models

Q_DECLARE_METATYPE(models::RecordMap)
Q_DECLARE_METATYPE(models::SeeAndDoMap)
Q_DECLARE_METATYPE(models::SeriesMap)
