#pragma once

// The one place where the data builders and readers meet the RDF graph: texts
// go in and out as QString, the graph itself is plain C++.

#include "models/rdf/readers.h"
#include "models/rdf/text_triple.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace models::detail {

using Statement = TextTriple;

// A text of the graph, which holds UTF-8, as the app's text; and back.
inline QString graphText(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}
inline std::string graphUtf8(const QString &text) {
    return text.toStdString();
}

// What a failed parse says without quoting the text it read: the position
// and the kind of error ("line 4, column 58: unterminated string"). Parse
// errors of records may come from decrypted health data, so only this form
// goes into logs and messages.
std::string parseErrorSummary(const std::exception &error);

// A Turtle text parsed with the graph; its statements in document order,
// grouped by subject once, so that looking up a subject's objects costs only
// that subject's statements.
class ParsedTurtle {
public:
    // Throws the graph's parse error for text that is not Turtle (or, written
    // by the app, holds a blank node or a collection), its message reduced to
    // parseErrorSummary.
    explicit ParsedTurtle(const QString &text, WrittenBy writer = WrittenBy::App);

    const QList<Statement> &statements() const { return m_statements; }
    // Values of the objects of (sub, pre), in statement order.
    QStringList objects(const QString &sub, const QString &pre) const;
    // The value of the first object of (sub, pre), or nothing.
    std::optional<QString> firstObject(const QString &sub, const QString &pre) const;

private:
    QList<Statement> m_statements;
    QHash<QString, QList<qsizetype>> m_bySubject; // subject -> its statements, in order
};

// The text of the double-quoted Turtle string that opens at `open` ("..." or
// """..."""), its escapes decoded; *end, when given, is set to just past its
// closing quotes. Nothing when the string is not closed within the text or
// holds an escape that Turtle does not know.
std::optional<QString> readStringLiteral(const QString &text, qsizetype open,
                                         qsizetype *end = nullptr);

// A Turtle (or SPARQL) string literal: the value in double quotes, escaped.
QString quoted(const QString &value);
// An IRI in angle brackets; rdf::Error for a character no IRI can hold.
QString iriRef(const QString &iri);
// "@prefix label: <iri>." (the empty label binds ":").
QString prefixLine(const QString &label, const QString &iri);
// The five prefix lines that open ind-keys.ttl and every encrypted data file
// (":", foaf, terms, sh-data, sh-onto), joined by "\n" with none after the last.
QString healthPrefixLines();

} // namespace models::detail
