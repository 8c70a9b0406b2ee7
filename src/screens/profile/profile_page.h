#pragma once

#include "shell/signed_in.h"

#include <models/rdf/medical_data.h>

#include <QWidget>

#include <optional>

class QBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace plovar {

class AvatarNameWidget;
class ClosingGap;
class DetailsInfo;
class DoctorAdviceCard;
class EmergencyContacts;
class NextAppointment;
class NumbersInfo;

// The body of the home page: one scrolling column of the home cards (avatar
// and name, LOGOUT, next appointment and doctor's advice, details and
// important numbers, emergency contacts, Closing the Gap). From desktop
// widths the two cards of each pair stand side by side.
//
// After its first frame the page reminds the patient of an appointment one
// day or one week away (once per run of the app), or, when the clinic's
// update data could not be read, shows the trial dialog (once per login).
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    ProfilePage(MainScreenArgs args, std::optional<models::ApptMedData> appointmentData,
                QWidget *parent = nullptr);

    AvatarNameWidget *avatar() const { return m_avatar; }
    NextAppointment *nextAppointment() const { return m_next; }
    DoctorAdviceCard *doctorAdvice() const { return m_advice; }
    DetailsInfo *details() const { return m_details; }
    NumbersInfo *numbers() const { return m_numbers; }
    EmergencyContacts *emergencyContacts() const { return m_contacts; }
    ClosingGap *closingGap() const { return m_closingGap; }
    QPushButton *logoutButton() const { return m_logout; }
    // Whether the pairs stand side by side now.
    bool pairsInRows() const;

signals:
    // The logout has ended in the app; the login screen is shown next.
    void loggedOut(const QString &note);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startUpCheck();
    void logout();
    void fitToWindow();

    MainScreenArgs m_args;
    std::optional<models::ApptMedData> m_appointmentData;
    QScrollArea *m_scroll;
    AvatarNameWidget *m_avatar;
    QPushButton *m_logout;
    NextAppointment *m_next = nullptr;
    DoctorAdviceCard *m_advice;
    DetailsInfo *m_details;
    NumbersInfo *m_numbers;
    EmergencyContacts *m_contacts;
    ClosingGap *m_closingGap;
    QBoxLayout *m_firstPair;
    QBoxLayout *m_secondPair;
    bool m_started = false;
    bool m_loggingOut = false;
};

} // namespace plovar
