// A turn of the mouse wheel over a widget, as the mouse makes it.
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace plovar::test {

// One notch (down for a negative count) over the widget's centre. The event is
// spontaneous, as from the mouse: one that the widget ignores goes on to the
// widgets around it, so the page scrolls (a synthetic one would stop there).
inline void turnWheelOver(QWidget *widget, int notches = -1) {
    const QPointF at = QPointF(widget->rect().center());
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
}

} // namespace plovar::test
