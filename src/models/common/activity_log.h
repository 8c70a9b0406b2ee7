#pragma once

#include <solid_oidc/auth_data.h>
#include <solid_oidc/clock.h>

#include <QFuture>
#include <QString>

// The activity log in the pod (solid-health/logs/activity-log.ttl): one
// triple per thing the patient did. The app writes it and never reads it.
namespace models {

struct ActivityLogLine {
    QString line;      // "<stamp>;<category>;<subject>;<activity>"
    QString timeStamp; // local time, "yyyyMMddTHHmmss"
};

// The entry for now, both texts from one reading of the clock.
ActivityLogLine
buildActivityLogLine(const QString &category, const QString &subject, const QString &activity,
                     const solid_oidc::Clock &clock = solid_oidc::SystemClock::instance());

// Appends the entry with one SPARQL Update: "ok", or fails with "Failed to
// write log data! Try again in a while.".
QFuture<QString> addActivityLogLine(const QString &webId, const solid_oidc::AuthData &authData,
                                    const QString &line, const QString &timeStamp);

// Builds the entry and starts appending it; completes at once. The outcome of
// the write reaches no caller: a refused or failed entry is lost (and logged).
QFuture<void> writeLogData(const QString &webId, const solid_oidc::AuthData &authData,
                           const QString &category, const QString &subject,
                           const QString &activity);

// The SPARQL Update that appends one entry.
QString activityLogInsert(const QString &line, const QString &timeStamp);

} // namespace models
