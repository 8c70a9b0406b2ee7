#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace plovar {

// Tells a widget the size of the window that holds it: when the widget is
// shown, when it moves to another window and whenever that window is resized.
// For the parts whose sizes follow the window rather than their parent.
class WindowSizeWatcher : public QObject {
    Q_OBJECT
public:
    WindowSizeWatcher(QWidget *widget, std::function<void(const QSize &)> onChange);

    QSize windowSize() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void report();

    QWidget *m_widget;
    QPointer<QWidget> m_window;
    std::function<void(const QSize &)> m_onChange;
    QSize m_last;
};

} // namespace plovar
