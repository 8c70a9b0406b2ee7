/*
 * Formats card numbers by cutting the text at fixed positions and joining the pieces with
 * separators. Each formatter first settles the not-available case, then returns a text too short
 * for its groups untouched.
 */
#include "utils/format_medicare_number.h"

namespace plovar {

namespace {

bool isNotAvailable(const QString &text) {
    return text.isEmpty() || text == QLatin1String("N/A");
}

} // namespace

QString formatMedicareNumber(const QString &text) {
    if (isNotAvailable(text))
        return QStringLiteral("N/A");
    if (text.size() < 10)
        return text;
    // Exactly ten characters leave the last piece empty but keep its blank: "1234567890" gives
    // "1234-56789-0 ".
    return text.left(4) + QLatin1Char('-') + text.mid(4, 5) + QLatin1Char('-') + text.mid(9, 1) +
           QLatin1Char(' ') + text.mid(10);
}

QString formatHealthcareNumber(const QString &text) {
    if (isNotAvailable(text))
        return QStringLiteral("N/A");
    if (text.size() < 12)
        return text;
    return text.left(4) + QLatin1Char(' ') + text.mid(4, 4) + QLatin1Char(' ') + text.mid(8, 4) +
           QLatin1Char(' ') + text.mid(12);
}

QString formatPensionNumber(const QString &text) {
    if (isNotAvailable(text))
        return QStringLiteral("N/A");
    if (text.size() < 6)
        return text;
    // Six characters give "123-456- ", with nothing between the last hyphen and the blank.
    return text.left(3) + QLatin1Char('-') + text.mid(3, 3) + QLatin1Char('-') + text.mid(6) +
           QLatin1Char(' ');
}

} // namespace plovar
