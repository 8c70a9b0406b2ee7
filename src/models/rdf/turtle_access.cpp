#include "rdf/turtle_access.h"

#include "models/main/namespaces.h"

#include <rdf_graph/escape.h>
#include <rdf_graph/graph.h>

namespace models::detail {

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

} // namespace

ParsedTurtle::ParsedTurtle(const QString &turtle) {
    rdf::Graph graph;
    graph.parseTurtle(turtle.toStdString());
    m_statements.reserve(qsizetype(graph.triples().size()));
    for (const rdf::Triple &triple : graph.triples())
        m_statements.append(
            {text(triple.sub.value()), text(triple.pre.value()), text(triple.obj.value())});
}

QStringList ParsedTurtle::objects(const QString &sub, const QString &pre) const {
    QStringList result;
    for (const Statement &s : m_statements) {
        if (s.sub == sub && s.pre == pre)
            result.append(s.obj);
    }
    return result;
}

QString quoted(const QString &value) {
    return QLatin1Char('"') + text(rdf::escapeString(value.toStdString())) + QLatin1Char('"');
}

QString iriRef(const QString &iri) {
    return QLatin1Char('<') + text(rdf::escapeIri(iri.toStdString())) + QLatin1Char('>');
}

QString prefixLine(const QString &label, const QString &iri) {
    return QStringLiteral("@prefix ") + label + QStringLiteral(": ") + iriRef(iri) +
           QLatin1Char('.');
}

QString healthPrefixLines() {
    return QStringList{
        prefixLine(QString(), QStringLiteral("#")),
        prefixLine(QStringLiteral("foaf"), QLatin1String(ns::foaf)),
        prefixLine(QStringLiteral("terms"), QLatin1String(ns::dcterms)),
        prefixLine(QStringLiteral("sh-data"), ns::shData()),
        prefixLine(QStringLiteral("sh-onto"), ns::shOnto()),
    }
        .join(QLatin1Char('\n'));
}

} // namespace models::detail
