/*
 * Decides whether a drag over the area changes the tab or pans a part that scrolls sideways, by
 * filling in PointerDrag's hooks. accepts() finds the scroll bar around the press and judge()
 * records the direction; claimed() needs both to choose between panning and swiping. After that,
 * movedTo() pans, or releasedAt() emits swiped() if the drag went far enough.
 */
#include "widgets/tab_swipe.h"

#include "widgets/drawer.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include <cmath>

namespace plovar {

TabSwipe::TabSwipe(QWidget *area)
    : PointerDrag(area)
    , m_area(area) {}

int TabSwipe::threshold() const {
    // A quarter of the width, but 48 at least: an area 400 wide needs 100, one 120 wide needs 48.
    return qMax(48, m_area->width() / 4);
}

bool TabSwipe::accepts(QWidget *pressed, const QPointF &global) {
    if (!m_area->isVisible() || (pressed != m_area && !m_area->isAncestorOf(pressed)) ||
        onDrawerEdge(pressed, global))
        return false;
    m_sideways = nullptr;
    // The walk goes on after a scroll bar is found, since a control further out can still refuse
    // the drag.
    for (QWidget *w = pressed; w && w != m_area; w = w->parentWidget()) {
        // Controls that a drag works themselves.
        if (qobject_cast<QAbstractSlider *>(w) || qobject_cast<QLineEdit *>(w) ||
            qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w) ||
            qobject_cast<QPlainTextEdit *>(w))
            return false;
        // The innermost part that scrolls sideways.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && !m_sideways) {
            QScrollBar *bar = area->horizontalScrollBar();
            if (bar && bar->maximum() > bar->minimum())
                m_sideways = bar;
        }
    }
    return true;
}

PointerDrag::Verdict TabSwipe::judge(const QPointF &moved) {
    // Sideways must be strictly greater, so an exact diagonal beyond the slop is refused.
    if (std::abs(moved.x()) > slop() && std::abs(moved.x()) > std::abs(moved.y())) {
        m_towardsLeft = moved.x() < 0;
        return Verdict::Claim;
    }
    if (std::abs(moved.y()) > slop())
        return Verdict::Refuse;
    return Verdict::Wait;
}

void TabSwipe::claimed(const QPointF &pressedAt) {
    m_start = pressedAt;
    m_panning = nullptr;
    if (!m_sideways)
        return;
    // Dragging to the left brings in what lies to the right.
    m_startValue = m_sideways->value();
    const bool canMove =
        m_towardsLeft ? m_startValue < m_sideways->maximum() : m_startValue > m_sideways->minimum();
    if (canMove)
        m_panning = m_sideways;
}

void TabSwipe::movedTo(const QPointF &global) {
    // Counted from the start value, not from the last move, so rounding doesn't build up; 30 to
    // the left adds 30.
    if (m_panning)
        m_panning->setValue(m_startValue - int(std::lround(global.x() - m_start.x())));
}

void TabSwipe::releasedAt(const QPointF &global) {
    if (m_panning) {
        m_panning = nullptr;
        return;
    }
    const double moved = global.x() - m_start.x();
    if (std::abs(moved) >= threshold())
        emit swiped(moved < 0 ? 1 : -1);
}

} // namespace plovar
