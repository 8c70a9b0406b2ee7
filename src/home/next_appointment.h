#pragma once

#include "home/appointment_time.h"
#include "home/home_card.h"
#include "shell/signed_in.h"

#include <models/rdf/medical_data.h>

#include <optional>

namespace plovar {

class AudioExplanation;

// The reminder card of the next appointment: its date, time and place from
// the newest clinic update, help on transport (a spoken explanation and the
// clinic reception's number) and a calendar icon that opens the medical
// page's Appointments tab.
class NextAppointment : public HomeCard {
    Q_OBJECT
public:
    NextAppointment(models::ApptMedData appointmentData, MainScreenArgs args,
                    QWidget *parent = nullptr);

    // The appointment shown: the first after the present moment (none when all
    // lie in the past).
    const std::optional<UpcomingAppointment> &appointment() const { return m_next; }
    AudioExplanation *audio() const { return m_audio; }

    // The date and the time the card shows for a clinic date-time text:
    // "Tue 05 Mar 2024" and "2pm".
    static std::pair<QString, QString> dateAndTime(const QString &dateTime);

private:
    void goToAppointments();

    MainScreenArgs m_args;
    std::optional<UpcomingAppointment> m_next;
    AudioExplanation *m_audio;
};

} // namespace plovar
