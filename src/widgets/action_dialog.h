#pragma once

#include "widgets/barrier_dialog.h"

#include <QFuture>
#include <QList>
#include <QStringList>

class QPushButton;
class QScrollArea;

namespace plovar {

// A dialog over the dimmed window: a title, a content and a row of text
// buttons, each of which closes it. When dismissible a tap outside it (or
// Escape) closes it too, choosing no button.
class ActionDialog : public BarrierDialog {
    Q_OBJECT
public:
    ActionDialog(QWidget *title, QWidget *content, const QStringList &actions, bool dismissible,
                 QWidget *parent = nullptr);

    QPushButton *actionButton(int index) const { return m_buttons.value(index); }
    // The button that closed the dialog, or -1.
    int chosen() const { return m_chosen; }

public slots:
    void reject() override;

signals:
    // A button was pressed; the dialog closes after this signal.
    void actionChosen(int index);

private:
    QList<QPushButton *> m_buttons;
    int m_chosen = -1;
    bool m_closing = false;
};

// A scroll area around a dialog's wrapped text: as high as the text needs at
// its width, up to the maximum height, and scrolling beyond it.
QScrollArea *scrolledText(QWidget *content, int maximumHeight, const QString &objectName);

// The parent for a dialog opened from the context: the host of its navigator,
// or the context itself when it has none.
QWidget *dialogHost(QWidget *context);

// Opens the dialog (made with dialogHost(context) as parent) as a dialog route
// of the context's navigator, or on its own when there is none; the future
// finishes when it has closed.
QFuture<void> showActionDialog(QWidget *context, ActionDialog *dialog);

} // namespace plovar
