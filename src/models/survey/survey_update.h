#pragma once

#include "models/common/http_client.h"
#include "models/common/ordered_map.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QList>
#include <QString>

#include <vector>

// Changing the patient's survey answers: which answers an UPDATE of the
// survey editor changes (a pure plan), the SPARQL Update of one survey file,
// and the writes to the pod.
namespace models {

// One answer of the survey editor: what the form first showed and what it
// holds now.
struct AnswerEdit {
    QString initial;
    QString current;
};

// One of the attributes that the survey editor changes.
struct SurveyAttribute {
    QString name;      // the answer key and the local name of its predicate
    QString shortName; // the name that isPub() tests
    bool taggedEn;     // its literals carry the language tag en
    bool yesNo;        // shown as "Yes"/"No", stored as "true"/"false"
};
// The 23 attributes, in the order an update walks them.
const std::vector<SurveyAttribute> &surveyAttributes();

// One answer that an update changes.
struct SurveyChange {
    QString attribute;     // the local name of its predicate in the survey namespace
    bool isPublic = false; // survey/survey-pub.ttl, else survey/survey-prv.ttl
    bool taggedEn = false;
    bool yesNo = false;
    QString oldValue;    // what the form showed
    QString newValue;    // what the form holds
    QString storedValue; // the text written: newValue, or "true"/"false" for a Yes/No answer

    bool operator==(const SurveyChange &other) const = default;
};

// The changes of one press of UPDATE, in walk order; edits are keyed by
// attribute name. An answer changes when its new value is not empty and
// differs from the old one in any character (a trailing blank counts); an
// answer with no stored value is added. An attribute without an edit is
// passed over.
QList<SurveyChange> planSurveyUpdate(const OrderedMap<AnswerEdit> &edits);

// An object of a survey answer in a file, as a Turtle term: "x", "x"@en,
// "2"^^<...#integer>.
struct AnswerTerm {
    QString attribute;
    QString term;
};
// The term that a change writes: its stored value, plain or tagged en.
AnswerTerm newAnswerTerm(const SurveyChange &change);
// One SPARQL Update on the subject: every removed term deleted, then every
// inserted one added (either part left out when it has none).
QString surveyUpdateQuery(const QString &subject, const QList<AnswerTerm> &removed,
                          const QList<AnswerTerm> &inserted);

// The text of a survey file made by an update, holding the changes' answers
// under the subject <#me>: prefixed, one answer to a line, as the survey file
// reader reads it.
QString newSurveyFileBody(const QList<SurveyChange> &changes);

// The address of the public or the private survey file of the WebID's pod.
QString surveyFileUrl(const QString &webId, bool isPublic);

// Writes the changes to the pod. Each survey file that has any (the private
// one first) is read again; every changed answer must still hold there what
// the form showed, and the answer's stored values are replaced by one PATCH
// per file, sent on that read's version (If-Match). A file that is not there
// (404) is made with its answers (newSurveyFileBody), only while it is still
// not there (If-None-Match: *); the public one gets an access list beside it
// first that lets anyone read it (publicReadAcl), unless it has one. A file
// that holds only the first part of the one this update would make (what a
// cut upload of it left) is made the same way, on that read's version
// (If-Match). Answers the number of answers written.
//
// Fails with WriteConflict when an answer was changed elsewhere since the
// form was filled (or a missing file was made meanwhile), and with PodError
// when a read or a write is refused or a file holds an answer in a form that
// the update cannot replace. Every file is checked before the first write; a
// file written before a refusal stays written.
QFuture<int> updateSurveyAnswers(const solid_oidc::AuthData &authData, const QString &webId,
                                 const QList<SurveyChange> &changes,
                                 const HttpTransport &transport = sendRequest);

} // namespace models
