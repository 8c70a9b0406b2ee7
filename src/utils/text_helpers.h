#pragma once

#include <QString>

namespace plovar {

// "anna-smith" gives "Anna Smith": a text of exactly two "-"-separated parts
// becomes the two parts, each capitalised, joined by a blank; any other text
// is returned unchanged.
QString modifyName(const QString &name);

// The text with its first character upper-cased.
QString capitalizeFirstLetter(const QString &text);

// An ISO 8601 date-time text written "yyyy-MM-dd HH:mm:ss": a text without a
// zone keeps its clock time, one with "Z" or an offset is given in UTC.
// Throws std::invalid_argument when the text is not such a date-time.
QString convertToDateTime(const QString &text);

// The user name of a WebID on the default Solid server, the file name of
// another resource on it, or "" for anything on another server.
QString getNameFromWebId(const QString &text);

} // namespace plovar
