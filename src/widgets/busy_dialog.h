#pragma once

#include "widgets/barrier_dialog.h"

#include <QFuture>

#include <functional>

class QLabel;
class QPushButton;

namespace plovar {

class LoadingIndicator;

// The busy dialog: an animated indicator and a message over a dimmed window.
// A tap outside, Escape or the window's close button do not close it. With a
// cancel callback it has a "Cancel" button that runs the callback and then
// closes the dialog; without one only code closes it.
class BusyDialog : public BarrierDialog {
    Q_OBJECT
public:
    BusyDialog(int indicatorIndex, const QString &message,
               std::function<void()> updateStateCallback, QWidget *parent = nullptr);

    LoadingIndicator *indicator() const { return m_indicator; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *message() const { return m_message; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitMessage();

    LoadingIndicator *m_indicator;
    QLabel *m_message;
    QPushButton *m_cancel = nullptr;
    std::function<void()> m_updateStateCallback;
    bool m_closing = false;
};

// Opens the busy dialog as a dialog route of the context's navigator and
// answers a future that finishes when the dialog is closed. The caller closes
// it when its work is done (Navigator::pop or Navigator::remove), on every path.
QFuture<void> showAnimationDialog(QWidget *context, int indicatorIndex, const QString &message,
                                  std::function<void()> updateStateCallback = {});

// The busy dialog (index 17, no Cancel) for a wait the caller ends: answers
// the dialog (null when it could not be opened) for closeBusyDialog, which
// the caller calls on every path before it moves on.
QDialog *openBusyDialog(QWidget *context, const QString &message);
void closeBusyDialog(QWidget *context, QDialog *dialog);

} // namespace plovar
