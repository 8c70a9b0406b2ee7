/*
 * Brings stored phone numbers into one international form and groups their digits; a strict
 * pattern check comes before the cutting by position.
 */
#include "utils/format_phone_number.h"

#include <QRegularExpression>

namespace plovar {

QString formatPhoneNumber(const QString &text) {
    QString number = text;
    // Only the leading 0 is replaced: "0412345678" becomes "+61412345678".
    if (number.startsWith(QLatin1String("04")))
        number = QStringLiteral("+61") + number.mid(1);
    if (number.isEmpty() || number == QLatin1String("N/A"))
        return QStringLiteral("N/A");
    // \z rather than $, which would also accept a line break at the end. The match guarantees
    // twelve characters, exactly what the 3-1-4-4 cut below uses up.
    static const QRegularExpression international(QStringLiteral(R"(\A\+\d{11}\z)"));
    if (!international.match(number).hasMatch())
        throw PhoneFormatError();
    return number.left(3) + QLatin1Char(' ') + number.mid(3, 1) + QLatin1Char(' ') +
           number.mid(4, 4) + QLatin1Char(' ') + number.mid(8, 4);
}

QString phoneNumberForDisplay(const QString &text) {
    try {
        return formatPhoneNumber(text);
    } catch (const PhoneFormatError &) {
        return text;
    }
}

QString phoneWithoutBlanks(const QString &text) {
    QString digits = text;
    digits.removeIf([](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
    return digits;
}

} // namespace plovar
