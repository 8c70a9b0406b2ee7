/*
 * Writes strings, IRIs and prefix lines as Turtle and looks up objects among parsed statements.
 * prefixLine() relies on iriRef() for the angle brackets, and quoted() on escapeString() for the
 * inside of the literal.
 */
#include "turtle_access.h"

#include "turtle_text.h"

#include <stdexcept>

namespace models::detail {

ParsedTurtle::ParsedTurtle(const QString &text) {
    Q_UNUSED(text);
    throw std::runtime_error("no graph yet");
}

QStringList ParsedTurtle::objects(const QString &sub, const QString &pre) const {
    QStringList result;
    // Goes through all statements, so the values come in statement order, with repeats kept.
    for (const Statement &s : m_statements) {
        if (s.sub == sub && s.pre == pre)
            result.append(s.obj);
    }
    return result;
}

QString quoted(const QString &value) {
    return QLatin1Char('"') + escapeString(value) + QLatin1Char('"');
}

QString iriRef(const QString &iri) {
    return '<' + iri + '>';
}

QString prefixLine(const QString &label, const QString &iri) {
    return "@prefix " + label + ": " + iriRef(iri) + ".";
}

} // namespace models::detail
