#pragma once

#include "widgets/action_dialog.h"

#include <QFuture>

class QLabel;
class QPushButton;

namespace plovar {

// A message dialog over the dimmed window: a title, the message (plain text,
// scrolling when long) and one "OK" button that closes it. When dismissible a
// tap outside it closes it too; otherwise only its button does (Escape does
// nothing).
class AlertDialog : public ActionDialog {
    Q_OBJECT
public:
    AlertDialog(const QString &title, const QString &message, bool dismissible,
                QWidget *parent = nullptr);

    QString title() const;
    QString message() const;
    QPushButton *okButton() const { return actionButton(0); }

private:
    QLabel *m_title;
    QLabel *m_message;
};

// Opens the dialog as a dialog route of the context's navigator; the future
// finishes when it has closed.
QFuture<void> showAlertDialog(QWidget *context, const QString &title, const QString &message,
                              bool dismissible);

// The alert of a tap (a menu item, a bar item) that could not be carried out
// because the pod could not be read, with the reason ("tapFailedDialog").
void showTapFailure(QWidget *context, const QString &reason);

} // namespace plovar
