#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace models {

// Reads an ISO 8601 date-time: a date with or without "-" (year of four to
// six digits, optionally signed), optionally a time after "T" or a blank
// (hours, optional minutes and seconds, each optionally after ":", an optional
// fraction after "." or ","), and an optional zone ("Z", "z" or a signed
// offset, optionally after a blank). Without a zone the time is local time.
// Answers nothing for any other text or a date or time out of range.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The fields of a text of exactly 19 characters "yyyy-MM-dd?HH:mm:ss", in
// ASCII digits, whatever character stands at "?" (nor are the fields checked
// for range); nothing for any other text. The usual form of the app's and the
// clinic's times, read without a pattern.
struct PlainDateTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    QChar separator;
};
std::optional<PlainDateTime> readPlainDateTime(QStringView text);

// "yyyy-MM-dd HH:mm:ss" of an ISO date-time, with the clock time as written
// (no conversion to local time); nothing when the text does not parse.
std::optional<QString> convertToDateTime(const QString &text);

// Has the C library read the local time zone once for the process instead of
// looking at /etc/localtime again for every local date-time (a file-system
// call for each date read). Called first thing in main, before any thread
// starts; a TZ already set is kept.
void settleLocalTimeZone();

} // namespace models
