#pragma once

#include <models/rdf/medical_data.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace plovar {

// The clinic writes appointment times "yyyy-MM-ddTHH:mm:ss" without a zone.
// Whether an appointment lies ahead, and their order, read that text as UTC;
// what the patient is shown, and the day count of the reminder, read it as
// the clock time written.

struct UpcomingAppointment {
    QString id;
    QDateTime at; // the UTC reading, in the zone of "now"
    models::OrderedMap<QString> values;
};

// The appointments strictly after now, earliest first (entries of equal time
// in the map's order). An entry whose "dateTime" is not such a text is left out.
QList<UpcomingAppointment> upcomingAppointments(const models::EntryMap &appointments,
                                                const QDateTime &now);

// The whole days, rounded toward zero, from now to the first upcoming
// appointment's time read as local time in now's zone; nothing when no
// appointment lies ahead.
std::optional<int> nextAppointmentDayCount(const models::EntryMap &appointments,
                                           const QDateTime &now);

// Whether the reminder is due for that count: exactly one day or one week.
bool reminderDue(std::optional<int> days);

// The present moment in the local time zone (the shell's clock).
QDateTime localNow();

// The reminder's text: "Next appointment is in <days> days time.".
QString reminderText(int days);

} // namespace plovar
