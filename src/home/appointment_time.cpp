/*
 * Picks the appointments that lie ahead, counts the days to the first and words the reminder.
 * nextAppointmentDayCount leaves the choice of entry to upcomingAppointments, then parses the same
 * text a second time in another zone for the count. reminderDue judges that count, and localNow
 * supplies a moment to pass as now.
 */
#include "home/appointment_time.h"

#include "shell/shell_services.h"

#include <QTimeZone>

#include <algorithm>

namespace plovar {

namespace {

// The text as a clock time in the zone (invalid when it is no such text).
QDateTime readIn(const QString &text, const QTimeZone &zone) {
    QDateTime read = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The pattern is 19 characters long, so a text of any other length is refused even if the
    // parser accepts it.
    if (!read.isValid() || text.size() != 19)
        return {};
    // This changes the zone and keeps the clock reading, whereas toTimeZone would keep the
    // instant.
    read.setTimeZone(zone);
    return read;
}

QTimeZone zoneOf(const QDateTime &now) {
    return now.timeZone();
}

} // namespace

QList<UpcomingAppointment> upcomingAppointments(const models::EntryMap &appointments,
                                                const QDateTime &now) {
    QList<UpcomingAppointment> upcoming;
    for (const auto &[id, values] : appointments) {
        const QDateTime at = readIn(values.value(QStringLiteral("dateTime")), QTimeZone::utc());
        if (at.isValid() && at > now)
            upcoming.append({id, at.toTimeZone(zoneOf(now)), values});
    }
    std::stable_sort(
        upcoming.begin(), upcoming.end(),
        [](const UpcomingAppointment &a, const UpcomingAppointment &b) { return a.at < b.at; });
    return upcoming;
}

std::optional<int> nextAppointmentDayCount(const models::EntryMap &appointments,
                                           const QDateTime &now) {
    const QList<UpcomingAppointment> upcoming = upcomingAppointments(appointments, now);
    if (upcoming.isEmpty())
        return std::nullopt;
    const QDateTime local =
        readIn(upcoming.first().values.value(QStringLiteral("dateTime")), zoneOf(now));
    // Full spans of 24 hours are counted, not calendar dates: 47 hours ahead gives 1, 48 gives 2.
    const qint64 days = now.msecsTo(local) / (qint64(24) * 60 * 60 * 1000);
    return int(days);
}

bool reminderDue(std::optional<int> days) {
    return days && (*days == 1 || *days == 7);
}

QDateTime localNow() {
    const ShellServices &services = shellServices();
    return (services.now ? services.now() : QDateTime::currentDateTime()).toLocalTime();
}

QString reminderText(int days) {
    return QStringLiteral("Next appointment is in ") + QString::number(days) +
           QStringLiteral(" days time.");
}

} // namespace plovar
