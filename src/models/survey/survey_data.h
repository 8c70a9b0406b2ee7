#pragma once

#include "models/common/ordered_map.h"

#include <QString>
#include <QStringList>

// The reader of the patient's two survey files (survey/survey-prv.ttl and
// survey/survey-pub.ttl under the pod root): plain Turtle, taken apart line by
// line without the RDF graph. Answers are keyed by the local name of their
// predicate in the client's survey namespace.
namespace models {

// A survey file's text cut into entries, and the prefix labels (with their
// colon, "" when undeclared) that it gives the namespaces the reader knows.
struct SurveyDivision {
    QStringList entries; // the lines, each cut further at every ";" outside a string
    QString vcardLabel;
    QString foafLabel;
    QString termsLabel;
    QString medicalLabel;
    QString surveyLabel;
};

// One survey file's text. A text holding "@prefix" is read in the prefixed
// form, where a predicate is written with its declared label or as a full
// IRI; any other text in the full-IRI form, where only full IRIs count.
//
// An entry gives one answer: the predicate ahead of its value, with or
// without the subject before it on the same line. The value is the first
// string after the predicate ("..." or """...""", escapes decoded; a
// datatype or language tag after it is not part of it), or a bare number or
// boolean as the pod server writes typed values. An entry that lacks a piece
// is passed over; nothing here throws, and the empty text gives empty maps.
// A later entry for the same key replaces the earlier value.
class SurveyData {
public:
    // Others write these files: statements about blank nodes and collections
    // are not read (see withoutBlankNodes).
    explicit SurveyData(QString text);

    const QString &text() const { return m_text; }

    static SurveyDivision divideSurveyRdfData(const QString &text);

    // Answer key -> answer text, as stored (nothing is converted).
    OrderedMap<QString> getSurveyInfo() const;
    // vCard local name -> text, and "name" for the FOAF name.
    OrderedMap<QString> getVcardInfo() const;

private:
    QString m_text;
    QString m_readText; // m_text without its blank-node statements
};

// Whether the survey attribute of this short name is kept in the public file.
bool isPub(const QString &name);

// The answers of both files as the survey screens hold them.
struct SurveyAnswers {
    OrderedMap<QString> publicAnswers;  // survey/survey-pub.ttl
    OrderedMap<QString> privateAnswers; // survey/survey-prv.ttl
};

} // namespace models
