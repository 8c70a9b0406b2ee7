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

rdf::Graph parsedUtf8(std::string_view utf8, bool blank, WrittenBy writer) {
    // Nothing at all is no Turtle document either.
    if (blank)
        throw ReaderError(QStringLiteral("line 1, column 1: end of input expected"));
    rdf::Graph graph;
    try {
        graph.parseTurtle(utf8, {}, {.skipBlankNodeStatements = writer == WrittenBy::Others});
    } catch (const rdf::Error &error) {
        throw ReaderError(QString::fromStdString(detail::parseErrorSummary(error)));
    }
    return graph;
}

rdf::Graph parsed(const QString &turtle, WrittenBy writer = WrittenBy::App) {
    return parsedUtf8(turtle.toStdString(), turtle.trimmed().isEmpty(), writer);
}

// The statements of a text given as UTF-8: read in place when the bytes are
// UTF-8, as QString::fromUtf8 would read them (without a leading byte order
// mark); through a QString otherwise, which replaces what is not UTF-8.
rdf::Graph parsed(const QByteArray &utf8, WrittenBy writer) {
    if (!utf8.isValidUtf8())
        return parsed(QString::fromUtf8(utf8), writer);
    QByteArrayView text(utf8);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Blank as QString::trimmed sees it: ASCII white space up to the first
    // other character; past a character beyond ASCII, the text decides.
    bool blank = true;
    for (const char c : text) {
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        blank = (static_cast<unsigned char>(c) & 0x80) &&
                QString::fromUtf8(utf8).trimmed().isEmpty();
        break;
    }
    return parsedUtf8(std::string_view(text.data(), std::size_t(text.size())), blank, writer);
}

OrderedMap<SubjectValue> fileContentOf(const rdf::Graph &graph) {
    OrderedMap<SubjectValue> map;
    for (const rdf::Triple &triple : graph.triples()) {
        const QString predicate = graphText(triple.pre.value());
        if (predicate.contains(QLatin1Char('#')))
            map.insert(localName(predicate),
                       {graphText(triple.sub.value()), graphText(triple.obj.value())});
    }
    return map;
}

} // namespace

OrderedMap<SubjectValue> getFileContent(const QString &turtle, WrittenBy writer) {
    return fileContentOf(parsed(turtle, writer));
}

OrderedMap<SubjectValue> getFileContentOfUtf8(const QByteArray &utf8, WrittenBy writer) {
    return fileContentOf(parsed(utf8, writer));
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
