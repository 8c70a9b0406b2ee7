#pragma once

#include <QString>

namespace models {

// The SPARQL text of the survey editor for one value of a subject and
// predicate (both full IRIs). action: "SELECT", "INSERT", "DELETE" (the value
// to remove passed as newValue), "UPDATE", "UPDATE_LANG" (literals tagged
// @en) or "UPDATE_DATE" (literals typed xsd:date); anything else answers
// "Invalid". Values are escaped string literals: no value can change the
// request.
QString genSparqlQuery(const QString &action, const QString &subject, const QString &predicate,
                       const QString &newValue, const QString &oldValue = QString());

} // namespace models
