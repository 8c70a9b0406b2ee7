#pragma once

#include "shell/signed_in.h"

#include <QFuture>
#include <QWidget>

namespace plovar {

// The reminder of the next appointment: a toast at the top of the window
// titled "Alert" with a clock icon and "Next appointment is in <days> days
// time.", in amber. It slides in from above, and closes by itself 3 seconds
// after it was shown or at once when tapped.
class AppointmentToast : public QWidget {
    Q_OBJECT
public:
    AppointmentToast(int days, QWidget *window);
    QString text() const { return m_text; }

    static constexpr int shownMs = 3000;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// Shows the reminder over the window of the context; answers the toast.
AppointmentToast *displayWarningMotionToast(int days, QWidget *context);

// The trial information dialog, closed only by its "Ok": the app is part of
// a trial of the health service, the pod holds little of the data it needs,
// and how to reach the clinic. The future finishes when it has closed.
QFuture<void> showNoAppointmentDialog(QWidget *context, const QString &webId,
                                      const AuthDataPtr &authData);

} // namespace plovar
