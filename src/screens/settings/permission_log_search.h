#pragma once

#include <models/rdf/permission_log.h>

#include <QString>

namespace plovar {

// Whether some part of some record of the day names the query: each part
// lower-cased and taken as getNameFromWebId takes it (the pod name of a WebID
// on the default server, the file name of another address there, nothing
// for anything else) must contain the query lower-cased. So only the pod
// names of owner, actor and recipient and the file name of the resource
// match, and only on the default server.
bool containsString(const QList<models::PermissionRecord> &day, const QString &query);

// For each day of the log, in its order, the names that containsString
// compares with a query: made once per log, so that a keystroke only looks
// through them.
using PermissionSearchNames = QList<QStringList>;
PermissionSearchNames permissionSearchNames(const models::PermissionLogByDate &entriesByDate);

// The days whose records name the query, each with all its records, in the
// log's order; none for an empty query. `names` are the log's search names.
models::PermissionLogByDate searchPermissionLog(const models::PermissionLogByDate &entriesByDate,
                                                const PermissionSearchNames &names,
                                                const QString &query);
models::PermissionLogByDate searchPermissionLog(const models::PermissionLogByDate &entriesByDate,
                                                const QString &query);

} // namespace plovar
