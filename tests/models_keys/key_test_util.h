#pragma once

// Small readers for the key tests: the values of the texts the key builders
// write, taken apart line by line.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

namespace plovar::test {

// Every `<predicate> "value"` (or `prefix:name "value"`) in a text, in order.
inline QList<std::pair<QString, QString>> quotedValues(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"((<[^>]*>|[\w-]+:[\w-]+)\s+"([^"]*)\")"));
    QList<std::pair<QString, QString>> values;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        QString predicate = match.captured(1);
        if (predicate.startsWith(u'<'))
            predicate = predicate.mid(1, predicate.size() - 2);
        values.append({predicate, match.captured(2)});
    }
    return values;
}

// The value of the last `predicate "value"` in a text ("" when there is none).
inline QString quotedValue(const QString &text, const QString &predicate) {
    QString found;
    for (const auto &[name, value] : quotedValues(text)) {
        if (name == predicate)
            found = value;
    }
    return found;
}

} // namespace plovar::test
