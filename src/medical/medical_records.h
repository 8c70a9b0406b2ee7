#pragma once

// What the medical tabs show, worked out from the four decrypted medical
// files and the clinic record: plain functions, no widgets, so that each rule
// is tested at a fixed time.

#include <models/common/ordered_map.h>
#include <models/rdf/medical_data.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace plovar {

using Entry = models::OrderedMap<QString>; // predicate name -> value
using IdEntry = std::pair<QString, Entry>; // entry id and its values

// ---- Clinic times ------------------------------------------------------------

// A clinic date-time "yyyy-MM-ddTHH:mm:ss" (no zone) read as UTC, as the
// instant the tabs compare and order by; nothing for a missing or malformed text.
std::optional<QDateTime> clinicInstant(const QString &text);

// ---- Profile summary ---------------------------------------------------------

// "bday", "role", "org", "country", "region", "gender", "name" from the
// decrypted private profile; absent values (and an unreadable text) give "".
models::OrderedMap<QString> profileSummary(const QString &profileText);

// ---- Appointments ------------------------------------------------------------

struct AppointmentGroups {
    QList<IdEntry> upcoming; // within 60 days from now, earliest first
    QList<IdEntry> later;    // after that, earliest first
    QList<IdEntry> past;     // at or before now, newest first
};

// Appointments after now are upcoming when they fall before now + 60 days
// (of 24 hours) and later otherwise; the others are past. An appointment
// whose time is missing or malformed cannot be placed and is left out.
AppointmentGroups groupAppointments(const models::EntryMap &appointments, const QDateTime &now);

// "D", "R", "Q", "P", "S" as words; any other code, or none, "N/A".
QString appointmentStatusDescription(const QString &code);

// The picture of a clinic site by its exact name (trailing blank included);
// "" when there is none.
QString imageForLocation(const QString &location);

// ---- Medications -------------------------------------------------------------

struct MedicationSections {
    QList<IdEntry> current; // ending after now, latest start first
    QList<IdEntry> past;    // ended at or before now, latest start first
};

// An entry without a readable end date (none recorded, or a text that is no
// clinic date-time) may still be taken: it is current. One without a
// readable start date comes last in its section.
MedicationSections splitMedications(const models::EntryMap &medications, const QDateTime &now);

// A date cell of a medication: the readable form of a clinic date-time,
// "N/A" for none, and a text that is no clinic date-time as stored.
QString medicationDateText(const QString &stored);

// The dose without its ".0000" decimals; "N/A" when there is none.
QString doseValue(const Entry &medication);

// ---- Health metrics ----------------------------------------------------------

// The rows of the metrics table, each [metric, latest, typical].
QList<QStringList> clinicalObservationsInfoRows(const models::RecordMap &measures);

// ---- My data -----------------------------------------------------------------

// The Latest cell of a blood-glucose row: "N/A" for no values; one value as
// stored; two or more as the newest three, newest first, each rounded to a
// tenth (halves away from zero); then a blank and the unit.
QString observationRecords(const QStringList &values, const QString &unit);

// The latest entry of a comma-joined history, empty entries skipped; "" when
// there is none.
QString latestHistoryEntry(const QString &history);

// The Latest cell of an observation row: the latest entry and the unit, or
// "No record".
QString observationLatest(const QString &history, const QString &unit);

// What the My Data tab starts with: the edit dialog's field texts and the
// observations map with the clinic's values put in for the measures the
// patient has not recorded.
struct ObservationStart {
    QString height;
    QString weight;
    QString waist;
    QString smokingStatus;
    models::OrderedMap<QString> observations;
};
ObservationStart startObservations(const models::OrderedMap<QString> &observations,
                                   const models::RecordMap &clinicalMeasures);

// The six smoking statuses, in the order offered.
const QStringList &smokingOptions();

// A text field's value while it is edited: its text and the cursor position.
struct EditValue {
    QString text;
    int cursor = 0;

    friend bool operator==(const EditValue &, const EditValue &) = default;
};

// The blood-glucose input rules applied to an edit: the allow-list of
// digits, one point and at most three decimals (an edit outside it empties
// the field), then the range 0 to 20 with at most two decimals and a point
// completed by a 0.
EditValue formatGlucoseEdit(const EditValue &oldValue, const EditValue &newValue);

// The rule of the height, weight and waist fields applied to an edit: the
// field keeps digits and one decimal point ("," is taken as the point, as a
// keyboard of another locale types it); any other character is dropped. An
// edit that would make a second point is not taken (nothing): the field keeps
// what it showed, so that a typed value never becomes another number.
std::optional<EditValue> formatMeasureEdit(const EditValue &edited);

} // namespace plovar
