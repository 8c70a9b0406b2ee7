#pragma once

#include <QDialog>
#include <QPointer>

namespace plovar {

// A modal dialog drawn inside the app window: a child that covers its parent
// with a dimmed barrier and shows its content centred on it, like a dialog in
// front of its page. Being no window of its own, it looks the same with or
// without a compositor. It follows its parent's size, keeps the keyboard
// focus among its own controls while shown and hands it back when it hides.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    explicit BarrierDialog(QWidget *parent = nullptr);

    // Whether a tap on the barrier (outside every child) closes the dialog.
    void setBarrierDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool barrierDismissible() const { return m_dismissible; }

    // The control that takes the focus when the dialog shows (else its first one).
    void setFocusOnShow(QWidget *control) { m_focusOnShow = control; }

    // The colour laid over the page beneath (argb::barrier unless set).
    void setBarrierColour(const QColor &colour);
    QColor barrierColour() const { return m_barrier; }

public slots:
    // Shows the dialog over its parent (the window beneath is covered, so
    // nothing else needs blocking).
    void open() override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void watchParent();
    void coverParent();
    // The dialog's controls that Tab reaches, in their order.
    QList<QWidget *> tabControls() const;

    bool m_dismissible = false;
    QColor m_barrier;
    QPointer<QWidget> m_watched;     // the parent whose size the barrier follows
    QPointer<QWidget> m_focusBefore; // had the focus before the dialog showed
    QPointer<QWidget> m_focusOnShow;
};

} // namespace plovar
