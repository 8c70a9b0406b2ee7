/*
 * Adds blood glucose readings to the stored Turtle text and returns the new text; writing it to
 * the pod is left to the caller. addBloodGlucoseRecords() parses the text into a graph, adds one
 * record per reading and serializes the result. One GlucoseSaveTime serves the whole save, and
 * through the label it also determines each record's subject.
 */
#include "models/rdf/blood_glucose_record.h"

#include "models/common/pod_error.h"
#include "models/main/namespaces.h"
#include "models/main/record_ids.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

namespace models {

namespace {

using detail::graphUtf8;

} // namespace

GlucoseSaveTime GlucoseSaveTime::at(const QDateTime &localTime) {
    // Both texts come from this one value, so they name the same second: 14:07:09 ends the first
    // with "T14:07:09Z" and the second with "T140709".
    const QDateTime local = localTime.toLocalTime();
    return {local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z'),
            local.toString(QStringLiteral("yyyyMMddTHHmmss"))};
}

QString completeGlucoseValue(const QString &text) {
    QString value = text;
    // The two checks are independent, so a lone "." passes both and becomes "0.0". "7" and an
    // empty text come back unchanged; nothing here checks that the text is a number.
    if (value.endsWith(QLatin1Char('.')))
        value.append(QLatin1Char('0'));
    if (value.startsWith(QLatin1Char('.')))
        value.prepend(QLatin1Char('0'));
    return value;
}

QString bloodGlucoseLabel(const QString &webId, const QString &kind, const QString &timeStamp) {
    // Within one save only the kind tells labels apart, so two readings of the same kind would
    // share a label and hence a subject.
    return webIdComponent() + QLatin1Char('_') + podNameOfWebId(webId) + QLatin1Char('-') + kind +
           QLatin1Char('-') + timeStamp;
}

QString bloodGlucoseSubject(const QString &webId, const QString &label) {
    return ns::shData() + QStringLiteral("BGO-") + podNameOfWebId(webId) + QLatin1Char('-') +
           sha1Digest(label);
}

void updateBloodGlucoseTurtle(rdf::Graph &graph, const QString &webId, const GlucoseSaveTime &time,
                              const QString &value, const QString &kind) {
    const rdf::Namespace onto(graphUtf8(ns::shOnto()));
    const rdf::Namespace rdfs(ns::rdfs);
    const QString label = bloodGlucoseLabel(webId, kind, time.timeStamp);
    const rdf::URIRef subject(graphUtf8(bloodGlucoseSubject(webId, label)));
    graph.addNamedIndividualToGroups(subject);
    graph.addTripleToGroups(subject, rdf::RDF::type(), onto.withAttr("BloodGlucoseObservation"));
    graph.addTripleToGroups(subject, rdfs.withAttr("label"),
                            rdf::Literal(graphUtf8(label), rdf::XSD::string()));
    graph.addTripleToGroups(subject, onto.withAttr("recordTime"),
                            rdf::Literal(graphUtf8(time.saveTime), rdf::XSD::dateTimeStamp()));
    graph.addTripleToGroups(subject, onto.withAttr("updateTime"),
                            rdf::Literal(graphUtf8(time.saveTime), rdf::XSD::dateTimeStamp()));
    graph.addTripleToGroups(subject, onto.withAttr("type"),
                            rdf::Literal(graphUtf8(kind), rdf::XSD::string()));
    // Written as given: completing a value such as "5." is the caller's part.
    graph.addTripleToGroups(subject, onto.withAttr("value"),
                            rdf::Literal(graphUtf8(value), rdf::XSD::float_()));
}

QString addBloodGlucoseRecords(const QString &storedText, const QList<GlucoseReading> &readings,
                               const QString &webId, const GlucoseSaveTime &time) {
    rdf::Graph graph;
    graph.bind("sh-data", rdf::Namespace(graphUtf8(ns::shData())));
    graph.bind("sh-onto", rdf::Namespace(graphUtf8(ns::shOnto())));
    try {
        // Parsed before anything is added, so text that is not Turtle ends the save with no new
        // text to store.
        graph.parseTurtle(graphUtf8(storedText));
    } catch (const rdf::Error &error) {
        throw ReaderError(QString::fromStdString(detail::parseErrorSummary(error)));
    }
    for (const GlucoseReading &reading : readings)
        updateBloodGlucoseTurtle(graph, webId, time, completeGlucoseValue(reading.value),
                                 reading.kind);
    try {
        // Fills the text that serializedText() returns below, so it must run after the last record
        // is added.
        graph.serialize();
    } catch (const rdf::Error &error) {
        throw ReaderError(QString::fromUtf8(error.what()));
    }
    return QString::fromStdString(graph.serializedText());
}

} // namespace models
