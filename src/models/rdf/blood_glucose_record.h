#pragma once

// The records of blood-glucose.ttl: one named individual per reading, typed
// sh-onto:BloodGlucoseObservation, with its label, record and update time,
// kind and value. A save adds records after the stored ones; nothing changes
// or removes a record.

#include <QDateTime>
#include <QList>
#include <QString>

namespace rdf {
class Graph;
}

namespace models {

// One reading to add: its kind ("pre-breakfast", "pre-lunch" or
// "pre-dinner") and its value in mmol/L as typed.
struct GlucoseReading {
    QString kind;
    QString value;
};

// The times of one save, both from one reading of the local clock.
struct GlucoseSaveTime {
    QString saveTime;  // "yyyy-MM-ddTHH:mm:ss" + "Z", the local clock time as written
    QString timeStamp; // "yyyyMMddTHHmmss"

    static GlucoseSaveTime at(const QDateTime &localTime);
};

// A typed value made whole: "5." becomes "5.0", ".5" becomes "0.5".
QString completeGlucoseValue(const QString &text);

// The label of a record: webIdComponent, "_", the pod name, "-", the kind,
// "-" and the time stamp.
QString bloodGlucoseLabel(const QString &webId, const QString &kind, const QString &timeStamp);
// The subject's IRI: sh-data "BGO-" + pod name + "-" + sha1Digest(label).
QString bloodGlucoseSubject(const QString &webId, const QString &label);

// Adds one record to the graph.
void updateBloodGlucoseTurtle(rdf::Graph &graph, const QString &webId, const GlucoseSaveTime &time,
                              const QString &value, const QString &kind);

// The new plain text of blood-glucose.ttl: the stored text with one record
// per reading added after the stored ones, values completed. Throws
// ReaderError when the stored text is not Turtle.
QString addBloodGlucoseRecords(const QString &storedText, const QList<GlucoseReading> &readings,
                               const QString &webId, const GlucoseSaveTime &time);

} // namespace models
