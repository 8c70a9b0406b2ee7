/*
 * Follows a widget's window through event filters on both the widget and that window, and passes
 * on a size when it differs from the last one reported.
 */
#include "utils/window_size_watcher.h"

#include <QEvent>

namespace plovar {

WindowSizeWatcher::WindowSizeWatcher(QWidget *widget, std::function<void(const QSize &)> onChange)
    : QObject(widget)
    , m_widget(widget)
    , m_onChange(std::move(onChange)) {
    widget->installEventFilter(this);
    attach();
}

QSize WindowSizeWatcher::windowSize() const {
    return m_window ? m_window->size() : QSize();
}

bool WindowSizeWatcher::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        report();
    if (watched == m_widget &&
        (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
        attach();
        report();
    }
    return false;
}

void WindowSizeWatcher::attach() {
    QWidget *window = m_widget->window();
    if (window == m_window)
        return;
    // A widget that is its own window keeps its filter, or its later ParentChange and Show events
    // would be missed.
    if (m_window && m_window != m_widget)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window != m_widget)
        m_window->installEventFilter(this);
}

void WindowSizeWatcher::report() {
    const QSize size = windowSize();
    // m_last starts as an invalid size, so the first real size counts as a change.
    if (size == m_last)
        return;
    m_last = size;
    m_onChange(size);
}

} // namespace plovar
