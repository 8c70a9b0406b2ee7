#pragma once

#include "models/common/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

// The permission log (solid-health/logs/permissions-log.ttl): the actions on
// the patient's resources that other parties record. Anyone may append to it,
// so every entry is checked before it is shown.
namespace models {

// One record: the ";"-separated parts of an entry's "log" value, in this
// order: date-time ("yyyyMMddTHHmmss", local time), resource URL, owner
// WebID, action, actor WebID, recipient WebID, details. A details text
// holding ";" makes further parts.
using PermissionRecord = QStringList;

// Date label ("05 March 2024") -> the records of that day: days in the order
// they first appear in the file, records in file order.
using PermissionLogByDate = OrderedMap<QList<PermissionRecord>>;

// The "log" literals of the log's entries in file order: every triple whose
// subject carries a name after "#" and whose predicate's name after "#" is
// "log". Each value counts, also a second one on the same subject, so that
// an appended entry can never replace another. Statements about blank nodes
// are passed over. Raises ReaderError for a text that is not Turtle; the
// empty text has no entries.
QStringList permissionLogValues(const QString &turtle);

// Whether a record can be shown: seven parts or more, the first a real
// date-time in the form "yyyyMMddTHHmmss".
bool isPermissionRecord(const PermissionRecord &record);

// The log's records grouped by their date label; records that are no
// permission record are left out, and a record that comes again on the same
// day is kept once. Raises ReaderError for a text that is not Turtle.
PermissionLogByDate groupPermissionLog(const QString &turtle);

} // namespace models
