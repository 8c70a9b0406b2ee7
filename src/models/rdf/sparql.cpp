/*
 * Builds the SPARQL text for reading or changing one value of a subject and predicate. Every
 * action shares one pattern of two checked IRIs, and the changing actions put it into DATA blocks
 * with an escaped literal.
 */
#include "models/rdf/sparql.h"

#include "models/main/namespaces.h"
#include "rdf/turtle_access.h"

namespace models {

QString genSparqlQuery(const QString &action, const QString &subject, const QString &predicate,
                       const QString &newValue, const QString &oldValue) {
    // The IRIs are checked before the action is looked at, so a bad IRI raises an error even for
    // an action that would answer "Invalid".
    const QString pattern = detail::iriRef(subject) + " " + detail::iriRef(predicate) + " ";
    if (action == QLatin1String("SELECT"))
        return "SELECT ?o WHERE {" + pattern + "?o.} LIMIT 100";

    QString suffix;
    if (action == QLatin1String("UPDATE_LANG"))
        suffix = QStringLiteral("@en");
    else if (action == QLatin1String("UPDATE_DATE"))
        suffix = "^^" + detail::iriRef(QLatin1String(ns::xsd) + "date");
    // The suffix goes on old and new values alike: DELETE DATA removes only the exact term, so "x"
    // would not match a stored "x"@en.
    const auto block = [&](const char *keyword, const QString &value) {
        return QLatin1String(keyword) + " {" + pattern + detail::quoted(value) + suffix + ".};";
    };

    if (action == QLatin1String("INSERT"))
        return block("INSERT DATA", newValue);
    if (action == QLatin1String("DELETE"))
        return block("DELETE DATA", newValue);
    // The delete comes first, so that an update with equal old and new values still leaves the
    // value in place.
    if (action == QLatin1String("UPDATE") || action == QLatin1String("UPDATE_LANG") ||
        action == QLatin1String("UPDATE_DATE"))
        return block("DELETE DATA", oldValue) + " " + block("INSERT DATA", newValue);
    return QStringLiteral("Invalid");
}

} // namespace models
