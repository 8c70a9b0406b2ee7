// The readers of date-time texts, the clinic record's and the charts', give
// the answers of the readers they replaced: those read every text with a
// pattern or with Qt's parser, and are kept here, as they were, to say what
// each text is. The faster readers may only be faster.
#include "widgets/line_chart_model.h"

#include <models/rdf/iso_date_time.h>

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <optional>

using namespace plovar;

namespace {

namespace earlier {

// A date-time as written (its clock time) and as a moment.
struct IsoDateTime {
    // The date and time keep the digits as written, with no offset applied, while the moment takes
    // the zone into account. For 2024-05-06T07:08:09+05:30 the time stays 07:08:09 and the moment
    // is 01:38:09 UTC.
    QDate date;
    QTime time;
    QDateTime moment;
};

// One pattern decides the shape of the text and the Qt types then decide whether its numbers
// exist, so a text can match and still give nothing, as 2024-13-06 does. The result is empty or
// holds three valid parts.
std::optional<IsoDateTime> readIsoDateTime(const QString &text) {
    // Groups 1 to 3 are the date, 4 to 6 the clock, 7 the fraction, 8 the Z, and 9 to 11 the
    // offset's sign, hours and minutes; the code below reads them by number. Each hyphen and colon
    // is optional by itself, and a zone is taken only after at least an hour. The \d here matches
    // ASCII digits alone, so digits of other scripts fail.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"((?: ?([zZ])| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // For 20240506 the year group first takes six digits, then gives back two so that month and
    // day can match, leaving 2024, 05 and 06. QDate has no year 0, so a text with year 0000
    // matches but is turned away below.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Parts that were not written capture an empty text, which toInt() turns into 0, so a date
    // alone stands at midnight. The fraction is padded and cut to three digits: 5 becomes 500 ms,
    // and 123456 becomes 123 ms without rounding.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime result;
    if (!m.captured(8).isEmpty()) {
        result = QDateTime(date, time, QTimeZone::utc());
    } else if (!m.captured(9).isEmpty()) {
        const int offsetHours = m.captured(10).toInt();
        const int offsetMinutes = m.captured(11).toInt();
        // The pattern lets any two digits through, so +05:60 and +24:00 are stopped here. Without
        // this check 60 minutes would simply be added up as another hour.
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // The sign applies to hours and minutes together: -05:30 gives -(18000 + 1800) = -19800
        // seconds. Missing minutes count as 0.
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        result = QDateTime(date, time, QTimeZone(sign * (offsetHours * 3600 + offsetMinutes * 60)));
    } else {
        // A text without a zone is taken as local time, so its moment depends on the zone the
        // process runs in.
        result = QDateTime(date, time);
    }
    // A valid date and time can still fail to make a moment, for instance with an offset beyond
    // the range QTimeZone accepts.
    if (!result.isValid())
        return std::nullopt;
    return IsoDateTime{date, time, result};
}

std::optional<QDateTime> parseIsoDateTime(const QString &text) {
    const std::optional<IsoDateTime> read = readIsoDateTime(text);
    if (!read)
        return std::nullopt;
    return read->moment;
}

// Writes the clock time as it stood in the text and drops fraction and zone:
// 2024-05-06T07:08:09.5+05:30 becomes 2024-05-06 07:08:09. It is not converted to UTC or to local
// time.
std::optional<QString> convertToDateTime(const QString &text) {
    const std::optional<IsoDateTime> read = readIsoDateTime(text);
    if (!read)
        return std::nullopt;
    const int year = read->date.year();
    // The four-digit form below fits years 1 to 9999 only; a negative or longer year is left to
    // Qt's own formatting.
    if (year < 1 || year > 9999)
        return read->moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, read->date.month(),
                             read->date.day(), read->time.hour(), read->time.minute(),
                             read->time.second());
}

// Takes what stands before the first blank or, when there is no blank, before the first capital T.
// Trimming comes first, since a leading blank would otherwise leave an empty date. A lower-case t
// does not cut, so the whole text then goes to Qt.
QDate datePart(const QString &text) {
    const QString trimmed = text.trimmed();
    qsizetype end = trimmed.indexOf(u' ');
    if (end < 0)
        end = trimmed.indexOf(u'T');
    return QDate::fromString(end < 0 ? trimmed : trimmed.left(end), Qt::ISODate);
}

// Unlike readIsoDateTime(), this reads a time without a zone as UTC, and answers with an invalid
// QDateTime instead of an empty optional.
QDateTime dateTimeOf(const QString &text) {
    QString trimmed = text.trimmed();
    // Every blank is replaced, not only the one between date and time, so a blank inside the time
    // also reaches the parser as a T.
    trimmed.replace(u' ', u'T');
    // The usual form has ten characters of date, the T at index 10 and eight of time, 19 in all.
    // If either half is not valid, as with hour 24, the text goes on to Qt's full parser instead
    // of failing here.
    if (trimmed.size() == 19 && trimmed.at(10) == u'T') {
        const QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(trimmed.mid(11), Qt::ISODate);
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return {};
        // When only a date can be read, the moment is midnight UTC of that day.
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    // The clock digits are kept and only relabelled as UTC: 07:08:09 local becomes 07:08:09 UTC,
    // not the converted hour. Moments that came with a zone of their own stay as they are.
    if (moment.timeSpec() == Qt::LocalTime)
        moment = QDateTime(moment.date(), moment.time(), Qt::UTC);
    return moment;
}

} // namespace earlier

// A moment as a text that tells its zone too: two answers are the same only
// when they name the same moment in the same way.
QString described(const QDateTime &moment) {
    if (!moment.isValid())
        return QStringLiteral("no time");
    // The spec number is needed besides the offset, because a UTC moment and a local one can share
    // an offset of 0 and still be different answers.
    return moment.toString(Qt::ISODateWithMs) + QStringLiteral(" spec ") +
           QString::number(int(moment.timeSpec())) + QStringLiteral(" offset ") +
           QString::number(moment.offsetFromUtc());
}

// An empty optional and an optional holding an invalid moment get different words, so a reader
// that swaps one for the other is noticed.
QString described(const std::optional<QDateTime> &moment) {
    return moment ? described(*moment) : QStringLiteral("nothing");
}

QString described(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("nothing");
}

QString described(const QDate &day) {
    return day.isValid() ? day.toString(Qt::ISODate) : QStringLiteral("no day");
}

// What a chart makes of a reading at the text: the day it stands on, or
// nothing when the reading is left out.
QString chartDay(const QString &text) {
    // The same text serves both readings, so they stand or fall together and the first day speaks
    // for both. Emptiness is asked first because first() needs an element.
    const LineChartModel model({5, 6}, {text, text}, {0, 10});
    return model.isEmpty() ? QStringLiteral("left out") : described(model.dayList().first());
}

QString earlierChartDay(const QString &text) {
    // A reading counts only when both its day and its moment can be read; a valid day alone is not
    // enough.
    const QDate day = earlier::datePart(text);
    return day.isValid() && earlier::dateTimeOf(text).isValid() ? described(day)
                                                                : QStringLiteral("left out");
}

// Each reader's answer to the text beside the earlier reader's; empty when
// all agree.
QString disagreements(const QString &text) {
    // Answers are compared as texts, so one lambda serves all return types and a failure can print
    // both sides. Names without the earlier:: prefix are the readers under test.
    QStringList found;
    const auto compare = [&](const char *reader, const QString &now, const QString &before) {
        if (now != before)
            found.append(QStringLiteral("%1: %2, was %3").arg(reader, now, before));
    };
    compare("parseIsoDateTime", described(models::parseIsoDateTime(text)),
            described(earlier::parseIsoDateTime(text)));
    compare("convertToDateTime", described(models::convertToDateTime(text)),
            described(earlier::convertToDateTime(text)));
    compare("datePart", described(datePart(text)), described(earlier::datePart(text)));
    compare("dateTimeOf", described(dateTimeOf(text)), described(earlier::dateTimeOf(text)));
    compare("chart", chartDay(text), earlierChartDay(text));
    // Both tests take an empty result to mean agreement. Otherwise the text is put in quotes, so
    // that blanks at its ends can be seen in the message.
    return found.isEmpty() ? QString()
                           : QLatin1Char('"') + text + QStringLiteral("\": ") +
                                 found.join(QStringLiteral("; "));
}

} // namespace

// Both tests pass their texts to disagreements() and expect nothing back. One uses named rows
// chosen by hand, the other texts generated from a few usual forms. Neither states an expected
// answer itself: the readers in the earlier namespace supply it, so changing those changes what
// the tests demand.
class TestDateTimeTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Local times are read in a zone with a clock change, so that a
        // moment the clock skips is met too.
        qputenv("TZ", "Europe/Berlin");
    }

    // Texts that are date-times, texts that are nearly date-times, and the
    // forms the app and the clinic write; every reader answers each as the
    // earlier one did.
    void readersAnswerAsTheEarlierOnes_data() {
        // The column name must match the variable in QFETCH below, which looks the value up by
        // that name and type.
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, const QString &text) {
            QTest::newRow(name) << text;
        };
        row("usual form", "2024-05-06T07:08:09");
        row("usual form, blank", "2024-05-06 07:08:09");
        row("usual form, lower-case t", "2024-05-06t07:08:09");
        row("usual form, UTC", "2024-05-06T07:08:09Z");
        row("usual form, lower-case z", "2024-05-06T07:08:09z");
        row("usual form, blanks around", " 2024-05-06 07:08:09 ");
        row("compact form", "20240506T070809");
        row("compact form, lower-case t", "20240506t070809");
        row("compact form, blank", "20240506 070809");
        row("compact form, x", "20240506x070809");
        row("compact form, colon", "20240506:070809");
        row("compact form, hyphen", "20240506-070809");
        row("compact form, digit", "202405061070809");
        row("compact form, hour 24", "20240506T240000");
        row("date alone", "2024-05-06");
        row("compact date alone", "20240506");
        row("offset", "2024-05-06T07:08:09+05:30");
        row("offset, no colon", "2024-05-06T07:08:09+0530");
        row("offset, hours alone", "2024-05-06T07:08:09-05");
        // The minute is two digits as the pattern wants, but above 59, so the earlier
        // parseIsoDateTime() gives nothing.
        row("offset, minute 60", "2024-05-06T07:08:09+05:60");
        row("offset, minute 60, no colon", "2024-05-06T07:08:09+0560");
        row("offset, hour 24", "2024-05-06T07:08:09+24:00");
        row("offset, minute 99", "2024-05-06 07:08:09-03:99");
        row("first colon another mark", "2024-05-06T07x08:09");
        row("second colon another mark", "2024-05-06T07:08x09");
        row("first colon a digit", "2024-05-06T07108:09");
        row("first hyphen another mark", "2024x05-06T07:08:09");
        row("second hyphen another mark", "2024-05x06T07:08:09");
        row("separator x", "2024-05-06x07:08:09");
        row("separator underscore", "2024-05-06_07:08:09");
        row("year with a letter", "2O24-05-06T07:08:09");
        row("year with a letter, blank", "2O24-05-06 07:08:09");
        // The minus takes the place of a digit, so the text keeps the usual 19 characters and its
        // marks in their usual places; a check of length and marks alone would let it through.
        row("year with a minus", "-024-05-06T07:08:09");
        row("year with a plus", "+024-05-06 07:08:09");
        row("year with a blank", " 024-05-06 07:08:09");
        row("month with a letter", "2024-O5-06T07:08:09");
        row("second with a blank", "2024-05-06 07:08: 9");
        row("year 0", "0000-05-06T07:08:09");
        row("year 0, blank", "0000-05-06 07:08:09");
        row("year 0, compact", "00000506T070809");
        row("hour 24", "2024-05-06T24:00:00");
        row("hour 24, blank", "2024-05-06 24:00:00");
        row("hour 24, UTC", "2024-05-06T24:00:00Z");
        row("hour 24 and a minute", "2024-05-06 24:01:00");
        row("minute 60", "2024-05-06 07:60:09");
        row("second 60", "2024-05-06 07:08:60");
        row("day 30 of February", "2023-02-30 07:08:09");
        row("month 13", "2024-13-06 07:08:09");
        row("last second of a leap day", "2024-02-29 23:59:59");
        // In Berlin the clock goes from 02:00 straight to 03:00 on this day, so 02:30 has no local
        // moment, though it is an ordinary time when read as UTC.
        row("a time the clock skips", "2024-03-31T02:30:00");
        row("fraction", "2024-05-06T07:08:09.5");
        // This character is a digit to Unicode but not to the earlier pattern, so a reader that
        // tests digits with QChar::isDigit() would differ here.
        row("Arabic-Indic digit", QStringLiteral("2024-05-06T07:08:0") + QChar(0x0669));
        row("full-width digit", QStringLiteral("2024-05-06 07:08:0") + QChar(0xFF19));
        row("trailing text", "2024-05-06T07:08:09 please");
        row("empty", "");
    }
    void readersAnswerAsTheEarlierOnes() {
        QFETCH(QString, text);
        const QString differ = disagreements(text);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }

    // Every text one character away from the usual forms: each character
    // changed to a digit, a mark, a letter or another script's digit, or
    // left out.
    void textsNearTheUsualFormsAreReadAsBefore() {
        // The forms cover the T and the blank, a Z, an offset, the compact form and a date alone.
        // Their 89 characters, each with 16 replacements and one removal, make 1513 texts.
        const QStringList forms{"2024-05-06T07:08:09", "2024-05-06 17:48:59Z", "20240506T070809",
                                "2024-05-06T07:08:09+05:30", "2024-05-06"};
        const QString marks = QStringLiteral("0159x :-+TtZ_.") + QChar(0x0665) + QChar(0xFF15);
        QStringList texts;
        for (const QString &form : forms) {
            for (qsizetype i = 0; i < form.size(); ++i) {
                for (const QChar mark : marks) {
                    QString changed = form;
                    // Where the mark equals the character already there, the text is the unchanged
                    // form, so the forms themselves are tested too.
                    changed[i] = mark;
                    texts.append(changed);
                }
                // remove() works in place, so it is given a copy and the form stays whole for the
                // next position.
                texts.append(QString(form).remove(i, 1));
            }
        }
        // Differences are gathered over all texts before the check, so one run lists every text
        // that is read differently instead of stopping at the first.
        QStringList differ;
        for (const QString &text : texts) {
            if (const QString found = disagreements(text); !found.isEmpty())
                differ.append(found);
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDateTimeTexts)
#include "test_date_time_texts.moc"
