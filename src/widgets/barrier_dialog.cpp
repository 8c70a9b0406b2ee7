#include "widgets/barrier_dialog.h"

#include <QMouseEvent>
#include <QPainter>

namespace plovar {

BarrierDialog::BarrierDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent)
        parent->window()->installEventFilter(this);
}

void BarrierDialog::showEvent(QShowEvent *event) {
    coverWindow();
    QDialog::showEvent(event);
}

bool BarrierDialog::eventFilter(QObject *watched, QEvent *event) {
    if (parentWidget() && watched == parentWidget()->window() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        coverWindow();
    return QDialog::eventFilter(watched, event);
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

void BarrierDialog::coverWindow() {
    if (QWidget *parent = parentWidget()) {
        QWidget *window = parent->window();
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    }
}

void BarrierDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

} // namespace plovar
