#include "widgets/barrier_dialog.h"

#include "constants/colours.h"
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace plovar {

BarrierDialog::BarrierDialog(QWidget *parent)
    : QDialog(parent)
    , m_barrier(colour(argb::barrier)) {
    // A child widget, not a window: a translucent window shows black where
    // no compositor blends it with what lies beneath.
    setWindowFlags(Qt::Widget);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    watchParent();
    // Where the focus is now: a dialog that gives one of its controls the
    // focus before it shows takes it from the page already.
    if (parent)
        m_focusBefore = parent->window()->focusWidget();
}

void BarrierDialog::open() {
    setResult(0);
    show();
}

bool BarrierDialog::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return QDialog::event(event);
}

void BarrierDialog::watchParent() {
    if (m_watched == parentWidget())
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = parentWidget();
    if (m_watched)
        m_watched->installEventFilter(this);
    coverParent();
}

bool BarrierDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watched && event->type() == QEvent::Resize)
        coverParent();
    return QDialog::eventFilter(watched, event);
}

void BarrierDialog::coverParent() {
    if (QWidget *parent = parentWidget())
        setGeometry(parent->rect());
}

void BarrierDialog::showEvent(QShowEvent *event) {
    // Not QDialog's: it would place the dialog as a window beside its parent.
    QWidget::showEvent(event);
    coverParent();
    raise();
    // The window's focus widget, also while the window is not the active one.
    QWidget *focused = window()->focusWidget();
    if (focused && focused != this && !isAncestorOf(focused))
        m_focusBefore = focused;
    // The control the dialog asked for, else its first one, else the barrier.
    QWidget *target = m_focusOnShow;
    if (!target || !isAncestorOf(target) || !target->isVisibleTo(this)) {
        const QList<QWidget *> controls = tabControls();
        target = controls.isEmpty() ? this : controls.first();
    }
    target->setFocus(Qt::OtherFocusReason);
}

void BarrierDialog::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    // Hidden with the window (a window flag changed, say): it shows again with it.
    if (!isHidden())
        return;
    QWidget *focused = window()->focusWidget();
    if (m_focusBefore && (!focused || focused == this || isAncestorOf(focused)) &&
        m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

QList<QWidget *> BarrierDialog::tabControls() const {
    return tabControlsIn(this);
}

bool BarrierDialog::focusNextPrevChild(bool next) {
    moveFocusWithin(this, next);
    return true;
}

void BarrierDialog::mousePressEvent(QMouseEvent *event) {
    // Presses on the content reach its children; what arrives here fell on the barrier.
    if (m_dismissible && !childAt(event->position().toPoint())) {
        event->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void BarrierDialog::setBarrierColour(const QColor &colour) {
    m_barrier = colour;
    update();
}

void BarrierDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_barrier);
}

} // namespace plovar
