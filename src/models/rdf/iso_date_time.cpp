#include "models/rdf/iso_date_time.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdio>

namespace models {

namespace {

// A date-time as written (its clock time) and as a moment.
struct IsoDateTime {
    QDate date;
    QTime time;
    QDateTime moment;
};

std::optional<IsoDateTime> readIsoDateTime(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"((?: ?([zZ])| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hours = m.captured(4).toInt();
    const int minutes = m.captured(5).toInt();
    const int seconds = m.captured(6).toInt();
    const int millis = m.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
    const QTime time(hours, minutes, seconds, millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    QDateTime result;
    if (!m.captured(8).isEmpty()) {
        result = QDateTime(date, time, QTimeZone::utc());
    } else if (!m.captured(9).isEmpty()) {
        const int offsetHours = m.captured(10).toInt();
        const int offsetMinutes = m.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        result = QDateTime(date, time, QTimeZone(sign * (offsetHours * 3600 + offsetMinutes * 60)));
    } else {
        result = QDateTime(date, time);
    }
    if (!result.isValid())
        return std::nullopt;
    return IsoDateTime{date, time, result};
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &text) {
    const std::optional<IsoDateTime> read = readIsoDateTime(text);
    if (!read)
        return std::nullopt;
    return read->moment;
}

std::optional<QString> convertToDateTime(const QString &text) {
    const std::optional<IsoDateTime> read = readIsoDateTime(text);
    if (!read)
        return std::nullopt;
    const int year = read->date.year();
    if (year < 1 || year > 9999)
        return read->moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The clock time as written, without a pass through the locale's
    // formatting (a clinic record has thousands of these).
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year,
                  read->date.month(), read->date.day(), read->time.hour(), read->time.minute(),
                  read->time.second());
    return QString::fromLatin1(buffer, 19);
}

void settleLocalTimeZone() {
    // Without TZ every conversion checks the file again; naming the same file
    // reads it once (the zone is the same, and Qt reads the same name).
    static const char *const zoneFile = "/etc/localtime";
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QString::fromLatin1(zoneFile)))
        qputenv("TZ", QByteArray(":") + zoneFile);
}

} // namespace models
