/*
 * Turns Turtle text into statements that can be looked up by subject, and app text into Turtle
 * pieces. ParsedTurtle lets rdf::Graph do the parsing, then copies the triples into its own list
 * and indexes their positions by subject, so nothing of the graph is needed afterwards. Error
 * messages pass through errorKind(), which drops what they quote from the text.
 * readStringLiteral() works apart from the graph, on a single string inside a larger text. The
 * writing helpers build on each other, from iriRef() to prefixLine() to the health prefixes.
 */
#include "rdf/turtle_access.h"

#include "models/main/namespaces.h"

#include <rdf_graph/error.h>
#include <rdf_graph/escape.h>
#include <rdf_graph/graph.h>

namespace models::detail {

namespace {

// The character of the escape after a backslash at text[i] (ECHAR or UCHAR);
// *next is set past the escape. Another escaped character stands for itself;
// a \u or \U escape that names no character gives nothing.
std::optional<QString> decodeEscape(const QString &text, qsizetype i, qsizetype *next) {
    // A backslash that ends the text escapes nothing, so the string around it cannot be complete.
    if (i + 1 >= text.size())
        return std::nullopt;
    const QChar e = text.at(i + 1);
    *next = i + 2;
    switch (e.unicode()) {
    case 't':
        return QStringLiteral("\t");
    case 'b':
        return QStringLiteral("\b");
    case 'n':
        return QStringLiteral("\n");
    case 'r':
        return QStringLiteral("\r");
    case 'f':
        return QStringLiteral("\f");
    case 'u':
    case 'U': {
        const int digits = e == QLatin1Char('u') ? 4 : 8;
        const QString hex = text.mid(i + 2, digits);
        bool ok = false;
        const char32_t point = hex.toUInt(&ok, 16);
        if (!ok || hex.size() != digits || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
            return std::nullopt;
        *next = i + 2 + digits;
        return QString::fromUcs4(&point, 1);
    }
    default:
        return QString(e); // a quote or a backslash
    }
}

} // namespace

std::optional<QString> readStringLiteral(const QString &text, qsizetype open, qsizetype *end) {
    if (open < 0 || open >= text.size() || text.at(open) != QLatin1Char('"'))
        return std::nullopt;
    const QString longQuote = QStringLiteral("\"\"\"");
    // An empty string "" has only two quotes in a row, so it counts as short and closes at its
    // second quote.
    const bool isLong = text.mid(open, 3) == longQuote;
    QString value;
    qsizetype i = open + (isLong ? 3 : 1);
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            // i is passed by value as well as by address, so decodeEscape() keeps the old position
            // while it writes the new one.
            const std::optional<QString> decoded = decodeEscape(text, i, &i);
            if (!decoded)
                return std::nullopt;
            value += *decoded;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // A long string may end in quotes of its own: """a"""" holds a".
            if (!isLong ||
                (text.mid(i, 3) == longQuote && text.mid(i + 3, 1) != QLatin1String("\""))) {
                // In """a"""" the quote at index 4 has a fourth one after it and joins the value.
                // The run from index 5 closes the string, and *end becomes 8.
                if (end)
                    *end = i + (isLong ? 3 : 1);
                return value;
            }
        }
        value += c;
        ++i;
    }
    return std::nullopt;
}

namespace {

// The reader's message without what it quotes from the text: the prefix
// name of an undeclared namespace and the "(caused by ...)" tail.
std::string errorKind(const std::string &message) {
    if (message.rfind("Namespace ", 0) == 0 &&
        message.find(" is used but not defined.") != std::string::npos)
        return "a prefix is used but not defined";
    if (message.rfind("Base is not defined", 0) == 0)
        return "a relative name is used but no base is defined";
    const std::size_t cause = message.find(" (caused by");
    return cause == std::string::npos ? message : message.substr(0, cause);
}

} // namespace

std::string parseErrorSummary(const std::exception &error) {
    // The message is reduced again here, which leaves one already reduced by ParsedTurtle
    // unchanged, so errors straight from the graph and from ParsedTurtle read alike. Any other
    // exception gets the fixed text below, since its message might quote the input.
    if (const auto *parse = dynamic_cast<const rdf::ParseError *>(&error))
        return "line " + std::to_string(parse->line()) + ", column " +
               std::to_string(parse->column()) + ": " + errorKind(parse->message());
    return "the text is not Turtle that the app reads";
}

ParsedTurtle::ParsedTurtle(const QString &turtle, WrittenBy writer) {
    rdf::Graph graph;
    try {
        graph.parseTurtle(turtle.toStdString(), {},
                          {.skipBlankNodeStatements = writer == WrittenBy::Others});
    } catch (const rdf::ParseError &error) {
        // The position is kept and only the message is replaced, so callers can still name the
        // line and column.
        throw rdf::ParseError(errorKind(error.message()), error.line(), error.column());
    }
    m_statements.reserve(qsizetype(graph.triples().size()));
    // Subjects come in runs and predicates from a small set: their texts are
    // made once and shared.
    std::string_view lastSubject;
    QString subject;
    // Points into m_bySubject, where an insertion can move the lists. That is harmless only
    // because group is set anew each time the hash is touched.
    QList<qsizetype> *group = nullptr;
    QHash<QByteArray, QString> predicates;
    for (const rdf::Triple &triple : graph.triples()) {
        const std::string_view sub = triple.sub.value();
        if (!group || sub != lastSubject) {
            lastSubject = sub;
            subject = graphText(sub);
            // A subject that returns after others finds its earlier list again, so its positions
            // stay together and ascending.
            group = &m_bySubject[subject];
        }
        const std::string_view pre = triple.pre.value();
        // The raw key borrows the graph's bytes and serves only for the lookup. The insert below
        // makes a real copy, so the stored key does not depend on the triple.
        const QByteArray preKey = QByteArray::fromRawData(pre.data(), qsizetype(pre.size()));
        auto known = predicates.constFind(preKey);
        if (known == predicates.cend())
            known =
                predicates.insert(QByteArray(pre.data(), qsizetype(pre.size())), graphText(pre));
        // The size before the append is the index the new statement will get, so these two lines
        // must keep their order.
        group->append(m_statements.size());
        m_statements.append({subject, *known, graphText(triple.obj.value())});
    }
}

QStringList ParsedTurtle::objects(const QString &sub, const QString &pre) const {
    QStringList result;
    // An unknown subject yields an empty list here and so an empty result. Repeated values are
    // kept.
    for (const qsizetype i : m_bySubject.value(sub)) {
        const Statement &s = m_statements.at(i);
        if (s.pre == pre)
            result.append(s.obj);
    }
    return result;
}

std::optional<QString> ParsedTurtle::firstObject(const QString &sub, const QString &pre) const {
    const auto group = m_bySubject.constFind(sub);
    if (group == m_bySubject.cend())
        return std::nullopt;
    for (const qsizetype i : *group) {
        const Statement &s = m_statements.at(i);
        if (s.pre == pre)
            return s.obj;
    }
    return std::nullopt;
}

QString quoted(const QString &value) {
    return QLatin1Char('"') + graphText(rdf::escapeString(value.toStdString())) + QLatin1Char('"');
}

QString iriRef(const QString &iri) {
    return QLatin1Char('<') + graphText(rdf::checkedIri(iri.toStdString())) + QLatin1Char('>');
}

QString prefixLine(const QString &label, const QString &iri) {
    return QStringLiteral("@prefix ") + label + QStringLiteral(": ") + iriRef(iri) +
           QLatin1Char('.');
}

QString healthPrefixLines() {
    // The empty label gives "@prefix : <#>.", which binds the bare colon to names within the
    // document itself.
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
