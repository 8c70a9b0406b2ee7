#include "turtle_access.h"

#include <stdexcept>

namespace models::detail {

ParsedTurtle::ParsedTurtle(const QString &text) {
    Q_UNUSED(text);
    throw std::runtime_error("no graph yet");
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
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\u%1")
                           .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                           .toUpper()
                           .replace("\\U", "\\u");
            else
                out += c;
        }
    }
    return '"' + out + '"';
}

QString iriRef(const QString &iri) {
    return '<' + iri + '>';
}

QString prefixLine(const QString &label, const QString &iri) {
    return "@prefix " + label + ": " + iriRef(iri) + ".";
}

} // namespace models::detail
