#include "utils/text_helpers.h"

#include <plovar/settings.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace plovar {

namespace {

QString capitalised(const QString &part) {
    return part.isEmpty() ? part : part.front().toUpper() + part.mid(1);
}

} // namespace

QString modifyName(const QString &name) {
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return name;
    return capitalised(parts[0]) + QLatin1Char(' ') + capitalised(parts[1]);
}

QString capitalizeFirstLetter(const QString &text) {
    return capitalised(text);
}

QString convertToDateTime(const QString &text) {
    // Date with or without "-", an optional time after "T" or a blank (with or
    // without ":"), an optional fraction and an optional zone.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(\s?(?:([zZ])|([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        throw std::invalid_argument("Invalid date format");
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        throw std::invalid_argument("Invalid date format");

    // Kept in UTC so that a local daylight-saving gap cannot change the clock time.
    QDateTime dateTime(date, time, Qt::UTC);
    if (m.hasCaptured(9)) {
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const int offset = sign * (m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60);
        dateTime = QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
    }
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString getNameFromWebId(const QString &text) {
    const QString server = QString::fromUtf8(settings::defaultSolidServer);
    if (!text.contains(server))
        return {};
    const QStringList parts = text.split(QLatin1Char('/'));
    if (text.endsWith(QLatin1String("profile/card#me")))
        return parts.size() >= 4 ? parts[3] : QString();
    return parts.last();
}

} // namespace plovar
