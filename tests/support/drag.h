// Drags and taps of the pointer across a window, as the mouse or a finger
// makes them: the events go in through the window, so they reach the widget
// under the point as real ones do, with the press's widget holding the
// pointer until the release (and touch that no widget takes reaches the
// widgets as a mouse).
#pragma once

#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace plovar::test {

enum class Pointer { Mouse, Touch };

inline QPointingDevice *testTouchScreen() {
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// Presses at `from`, moves there to `to` in even steps and lets go at `to`,
// or, with release false, keeps the pointer down at `to`. The points are in
// the coordinates of the widget `over`.
inline void dragOver(QWidget *over, QPoint from, QPoint to, Pointer pointer = Pointer::Mouse,
                     bool release = true, int steps = 8) {
    QWidget *window = over->window();
    QWindow *handle = window->windowHandle();
    const QPoint start = over->mapTo(window, from);
    const QPoint end = over->mapTo(window, to);
    const auto step = [&](int i) {
        return start + (end - start) * i / steps;
    };
    if (pointer == Pointer::Mouse) {
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(handle, step(i));
        if (release)
            QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
        return;
    }
    QTest::touchEvent(handle, testTouchScreen()).press(0, start, handle);
    for (int i = 1; i <= steps; ++i)
        QTest::touchEvent(handle, testTouchScreen()).move(0, step(i), handle);
    if (release)
        QTest::touchEvent(handle, testTouchScreen()).release(0, end, handle);
}

// Lets go of a pointer that dragOver kept down.
inline void releaseOver(QWidget *over, QPoint at, Pointer pointer = Pointer::Mouse) {
    QWindow *handle = over->window()->windowHandle();
    const QPoint point = over->mapTo(over->window(), at);
    if (pointer == Pointer::Mouse)
        QTest::mouseRelease(handle, Qt::LeftButton, {}, point);
    else
        QTest::touchEvent(handle, testTouchScreen()).release(0, point, handle);
}

// A press and a release at one point.
inline void tapOver(QWidget *over, QPoint at, Pointer pointer = Pointer::Mouse) {
    dragOver(over, at, at, pointer, true, 1);
}

} // namespace plovar::test
