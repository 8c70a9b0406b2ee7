#pragma once

#include <QDialog>

namespace plovar {

// A modal dialog that covers the whole app window with a dimmed barrier and
// shows its content centred on it, like a dialog in front of its page. It
// follows the window when it moves or is resized.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    explicit BarrierDialog(QWidget *parent = nullptr);

    // Whether a tap on the barrier (outside every child) closes the dialog.
    void setBarrierDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool barrierDismissible() const { return m_dismissible; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void coverWindow();

    bool m_dismissible = false;
};

} // namespace plovar
