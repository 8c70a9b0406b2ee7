/*
 * Measures the window around a widget and switches between two child widgets by width. Both
 * children sit in one layout, and choose() shows one of them at construction and again on each
 * resize.
 */
#include "utils/responsive.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace plovar {

double screenWidth(const QWidget *context) {
    return context ? context->window()->width() : 0;
}

double screenHeight(const QWidget *context) {
    return context ? context->window()->height() : 0;
}

Responsive::Responsive(QWidget *mobile, QWidget *desktop, QWidget *parent)
    : QWidget(parent)
    , m_mobile(mobile)
    , m_desktop(desktop) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mobile);
    layout->addWidget(m_desktop);
    // Makes a first choice, so that one child is already hidden before a resize event arrives.
    choose(width());
}

QWidget *Responsive::current() const {
    // A width of 1029 gives the mobile child, 1030 the desktop one.
    return isDesktop(double(width())) ? m_desktop : m_mobile;
}

void Responsive::resizeEvent(QResizeEvent *event) {
    choose(event->size().width());
    QWidget::resizeEvent(event);
}

void Responsive::choose(int width) {
    const bool wide = isDesktop(double(width));
    // Hide first, so the layout never holds both at once.
    (wide ? m_mobile : m_desktop)->setVisible(false);
    (wide ? m_desktop : m_mobile)->setVisible(true);
}

} // namespace plovar
