/*
 * Turns ISO date-time text into calendar fields as written and into a moment. A text is tried
 * against two fixed-width forms and then a regular expression, and the first reader that accepts
 * it fills one common set of fields. Building a QDate and a QTime from these fields checks their
 * ranges, and the zone then decides how the moment is made. One public function hands out the
 * moment, while the other writes the clock time without converting it between zones. A separate
 * start-up step settles which zone file the local times rely on.
 */
#include "models/rdf/iso_date_time.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace models {

namespace {

// A date-time as written (its clock time) and as a moment.
struct IsoDateTime {
    QDate date;
    QTime time;
    QDateTime moment;
};

// The fields of an ISO date-time as written.
struct IsoFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int millis = 0;
    enum class Zone { Local, Utc, Offset } zone = Zone::Local;
    // Applies to hours and minutes together: "-05:30" gives -(5 * 3600 + 30 * 60) = -19800
    // seconds.
    int offsetSign = 1;
    int offsetHours = 0;
    int offsetMinutes = 0;
};

// The number written in ASCII digits at [from, from + count) of the text, or
// -1 when a character there is not such a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
    // The caller must have checked that the range lies within the text. No caller asks for more
    // than eight digits, so the value fits an int.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

// The compact form the app writes its save times in, "20240506T070809".
std::optional<IsoFields> readCompactFields(QStringView text) {
    // The length is tested first, which makes the fixed positions used here and below valid.
    if (text.size() != 15 || (text[8] != u'T' && text[8] != u't' && text[8] != u' '))
        return std::nullopt;
    const int date = digitsAt(text, 0, 8);
    const int time = digitsAt(text, 9, 6);
    if (date < 0 || time < 0)
        return std::nullopt;
    // For "20240506T070809", date is 20240506 and gives 2024, 5 and 6; time is 70809 and gives 7,
    // 8 and 9. The zone stays Local.
    return IsoFields{date / 10000,  date / 100 % 100, date % 100, time / 10000,
                     time / 100 % 100, time % 100,      0};
}

std::optional<IsoFields> readIsoFields(const QString &text) {
    if (std::optional<IsoFields> compact = readCompactFields(text))
        return compact;
    // The usual form, "2024-05-06T07:08:09" with an optional "Z", read without
    // the pattern: a clinic record has thousands of them.
    const bool utc = text.size() == 20 && (text.back() == u'Z' || text.back() == u'z');
    // The plain reader accepts any separator, so it is checked here; a text refused here still
    // goes to the pattern.
    if (const std::optional<PlainDateTime> plain =
            readPlainDateTime(utc ? QStringView(text).left(19) : QStringView(text));
        plain && (plain->separator == u'T' || plain->separator == u't' ||
                  plain->separator == u' ')) {
        IsoFields fields{plain->year,   plain->month,  plain->day, plain->hour,
                         plain->minute, plain->second, 0};
        if (utc)
            fields.zone = IsoFields::Zone::Utc;
        return fields;
    }
    // Groups 1 to 3 are the date, 4 to 7 the time with its fraction, 8 the "Z" and 9 to 11 the
    // offset. The zone is nested in the time part, so a date alone cannot carry one.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"((?: ?([zZ])| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Groups that took no part are empty and read as 0, so a date alone means midnight. The
    // fraction is padded or cut to three digits: "5" gives 500 ms, "123456" gives 123.
    IsoFields fields{m.captured(1).toInt(),
                     m.captured(2).toInt(),
                     m.captured(3).toInt(),
                     m.captured(4).toInt(),
                     m.captured(5).toInt(),
                     m.captured(6).toInt(),
                     m.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt()};
    if (!m.captured(8).isEmpty()) {
        fields.zone = IsoFields::Zone::Utc;
    } else if (!m.captured(9).isEmpty()) {
        fields.zone = IsoFields::Zone::Offset;
        fields.offsetSign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        fields.offsetHours = m.captured(10).toInt();
        fields.offsetMinutes = m.captured(11).toInt();
    }
    return fields;
}

std::optional<IsoDateTime> readIsoDateTime(const QString &text) {
    const std::optional<IsoFields> fields = readIsoFields(text);
    if (!fields)
        return std::nullopt;
    const QDate date(fields->year, fields->month, fields->day);
    const QTime time(fields->hours, fields->minutes, fields->seconds, fields->millis);
    // The readers check only the form; a 30 February or an hour 24 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    QDateTime result;
    switch (fields->zone) {
    case IsoFields::Zone::Utc:
        result = QDateTime(date, time, QTimeZone::utc());
        break;
    case IsoFields::Zone::Offset:
        if (fields->offsetHours > 23 || fields->offsetMinutes > 59)
            return std::nullopt;
        result = QDateTime(date, time,
                           QTimeZone(fields->offsetSign *
                                     (fields->offsetHours * 3600 + fields->offsetMinutes * 60)));
        break;
    case IsoFields::Zone::Local:
        result = QDateTime(date, time);
        break;
    }
    // Catches offsets within the bounds above that QTimeZone does not support, such as "+23:59".
    if (!result.isValid())
        return std::nullopt;
    return IsoDateTime{date, time, result};
}

} // namespace

std::optional<PlainDateTime> readPlainDateTime(QStringView text) {
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    const PlainDateTime plain{digitsAt(text, 0, 4),  digitsAt(text, 5, 2),
                              digitsAt(text, 8, 2),  digitsAt(text, 11, 2),
                              digitsAt(text, 14, 2), digitsAt(text, 17, 2),
                              text[10]};
    // One field that is not all digits is -1 and makes the minimum negative.
    if (std::min({plain.year, plain.month, plain.day, plain.hour, plain.minute, plain.second}) < 0)
        return std::nullopt;
    return plain;
}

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
    // The code below writes exactly four year digits, so 12024 would lose its first one; such
    // years take Qt's formatting.
    if (year < 1 || year > 9999)
        return read->moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The clock time as written, without a pass through the locale's
    // formatting (a clinic record has thousands of these).
    QString written(19, Qt::Uninitialized);
    QChar *out = written.data();
    // Fills the digits from right to left, which pads with zeros: put(7, 2) writes "07". The calls
    // below must add up to the 19 characters allocated.
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = QChar(u'0' + value % 10);
        out += digits;
    };
    const auto mark = [&out](char16_t c) { *out++ = QChar(c); };
    put(year, 4);
    mark(u'-');
    put(read->date.month(), 2);
    mark(u'-');
    put(read->date.day(), 2);
    mark(u' ');
    put(read->time.hour(), 2);
    mark(u':');
    put(read->time.minute(), 2);
    mark(u':');
    put(read->time.second(), 2);
    return written;
}

void settleLocalTimeZone() {
    // Without TZ every conversion checks the file again; naming the same file
    // reads it once (the zone is the same, and Qt reads the same name).
    static const char *const zoneFile = "/etc/localtime";
    // The leading ":" makes the C library take the rest as a file name. Without the file, TZ stays
    // unset.
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QString::fromLatin1(zoneFile)))
        qputenv("TZ", QByteArray(":") + zoneFile);
}

} // namespace models
