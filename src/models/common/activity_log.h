#pragma once

#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>
#include <solid_oidc/clock.h>

#include <QFuture>
#include <QString>

// The activity log in the pod (solid-health/logs/activity-log.ttl): one
// triple per thing the patient did. The app writes it and reads it only to
// see whether a write without a clear answer was taken.
namespace models {

struct ActivityLogLine {
    QString line;      // "<stamp>;<category>;<subject>;<activity>"
    QString timeStamp; // local time, "yyyyMMddTHHmmss"
};

// The entry for now, both texts from one reading of the clock.
ActivityLogLine
buildActivityLogLine(const QString &category, const QString &subject, const QString &activity,
                     const solid_oidc::Clock &clock = solid_oidc::SystemClock::instance());

// Appends the entry with one SPARQL Update: "ok" once the pod took it
// (settled_write.h: a write without a clear answer is "ok" when the log read
// back holds the entry), or fails with "Failed to write log data! Try again
// in a while.".
QFuture<QString> addActivityLogLine(const QString &webId, const solid_oidc::AuthData &authData,
                                    const QString &line, const QString &timeStamp,
                                    const HttpTransport &transport = sendRequest);

// Builds the entry and starts appending it; completes at once. The outcome of
// the write reaches no caller: a refused or failed entry is lost (and logged).
QFuture<void> writeLogData(const QString &webId, const solid_oidc::AuthData &authData,
                           const QString &category, const QString &subject,
                           const QString &activity);

// The SPARQL Update that appends one entry.
QString activityLogInsert(const QString &line, const QString &timeStamp);

} // namespace models
