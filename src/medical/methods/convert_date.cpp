#include "medical/methods/convert_date.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace plovar {

QString convertIsoDateToReadable(const QString &text) {
    const QString notAvailable = QStringLiteral("N/A");
    if (text.size() != 19 || text.at(10) != QLatin1Char('T'))
        return notAvailable;
    // Date and clock apart: a clock time that a daylight-saving change skips
    // locally is still shown as written.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return notAvailable;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // Minutes only when there are any: "9am", "9:15am".
    const QString minutes = time.minute() == 0
                                ? QString()
                                : QStringLiteral(":%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    return QString::number(hour) + minutes +
           (time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm")) + QLatin1Char(' ') +
           english.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
           english.toString(date, QStringLiteral("dd MMM yyyy"));
}

} // namespace plovar
