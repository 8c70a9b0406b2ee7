#pragma once

// Which clinic update the clinic record holds. The record itself keeps it, so
// that every device that applies an update can ask before an older update
// replaces a newer record: one plain statement beside the record's encrypted
// value in solid-health/medical/communicare.ttl,
//
//     <#me> sh-onto:appliedUpdateTime "20240302T101500".
//
// a time stamp in the form of the update file names, written in the same
// update as the value it describes. Readers that take the record's values by
// name (ivz, encryptVal) pass over it; a record without it (never replaced,
// or replaced before the record kept it) holds no known update.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace models {

// The local name of the mark in the health ontology.
inline constexpr const char *appliedUpdateName = "appliedUpdateTime";

// The stamps ("yyyyMMddTHHmmss") carry no time zone: they are read and
// compared as the wall-clock values they write, never through the machine's
// zone (a stamp in a daylight-saving gap or repeated hour of that zone reads
// as itself), as QDateTimes in UTC that stand for those values.

// The time stamp of an update file name; nothing for a name that is no
// update file.
std::optional<QDateTime> updateFileTime(const QString &fileName);

// The mark a record gets when the update stamped `stamp` is applied at `now`
// (an instant, read on this machine's clock): the stamp itself, unless it
// lies more than a day after that clock. The stamps carry no time zone, so a
// clinic a few hours ahead still counts as on time; a stamp beyond that (a
// file named ..._99991231T235959.ttl) would make every later update look
// older, and the time of applying stands for it.
QDateTime appliedUpdateMark(const QDateTime &stamp, const QDateTime &now);

// A mark as the record holds it: "yyyyMMddTHHmmss".
QString markText(const QDateTime &mark);

// The marks of the record at recordUrl as read: the values of
// sh-onto:appliedUpdateTime on its <#me> that are time stamps, in statement
// order (any other value is passed over). Raises ReaderError for a text that
// is not Turtle.
QStringList appliedUpdateMarks(const QString &recordText, const QString &recordUrl);

// The update the record holds: the latest of its marks; nothing when it has none.
std::optional<QDateTime> appliedUpdateTime(const QStringList &marks);

// Whether the update stamped `stamp` is older than the one the record holds.
bool isOlderThanApplied(const QDateTime &stamp, const std::optional<QDateTime> &applied);

} // namespace models
