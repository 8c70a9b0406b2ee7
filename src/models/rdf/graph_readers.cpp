// The readers that parse a whole Turtle text with the graph.
#include "models/common/pod_error.h"
#include "models/rdf/readers.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/error.h>
#include <rdf_graph/graph.h>

namespace models {

namespace {

using detail::graphText;

// The part after the first "#" and before a second one; "" without "#".
QString localName(const QString &iri) {
    const qsizetype hash = iri.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {};
    const qsizetype next = iri.indexOf(QLatin1Char('#'), hash + 1);
    return iri.mid(hash + 1, next < 0 ? -1 : next - hash - 1);
}

rdf::Graph parsed(const QString &turtle, WrittenBy writer = WrittenBy::App) {
    // Nothing at all is no Turtle document either.
    if (turtle.trimmed().isEmpty())
        throw ReaderError(QStringLiteral("line 1, column 1: end of input expected"));
    rdf::Graph graph;
    try {
        graph.parseTurtle(turtle.toStdString(), {},
                          {.skipBlankNodeStatements = writer == WrittenBy::Others});
    } catch (const rdf::Error &error) {
        throw ReaderError(QString::fromStdString(detail::parseErrorSummary(error)));
    }
    return graph;
}

} // namespace

OrderedMap<SubjectValue> getFileContent(const QString &turtle, WrittenBy writer) {
    const rdf::Graph graph = parsed(turtle, writer);
    OrderedMap<SubjectValue> map;
    for (const rdf::Triple &triple : graph.triples()) {
        const QString predicate = graphText(triple.pre.value());
        if (predicate.contains(QLatin1Char('#')))
            map.insert(localName(predicate),
                       {graphText(triple.sub.value()), graphText(triple.obj.value())});
    }
    return map;
}

OrderedMap<OrderedMap<QString>> getEncFileContent(const QString &turtle) {
    const rdf::Graph graph = parsed(turtle);
    OrderedMap<OrderedMap<QString>> map;
    for (const rdf::Triple &triple : graph.triples()) {
        const QString predicate = graphText(triple.pre.value());
        if (!predicate.contains(QLatin1Char('#')) || localName(predicate) == QLatin1String("type"))
            continue;
        const QString subject = graphText(triple.sub.value());
        if (!subject.contains(QLatin1Char('#')))
            throw ReaderError(QStringLiteral("An entry's subject has no local name."));
        map[localName(subject)].insert(localName(predicate), graphText(triple.obj.value()));
    }
    return map;
}

QList<FileStatement> getFileStatements(const QString &turtle, WrittenBy writer) {
    const rdf::Graph graph = parsed(turtle, writer);
    QList<FileStatement> statements;
    for (const rdf::Triple &triple : graph.triples()) {
        const QString predicate = graphText(triple.pre.value());
        if (!predicate.contains(QLatin1Char('#')) || localName(predicate) == QLatin1String("type"))
            continue;
        statements.append(
            {graphText(triple.sub.value()), localName(predicate), graphText(triple.obj.value())});
    }
    return statements;
}

} // namespace models
