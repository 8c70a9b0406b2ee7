#pragma once

#include "widgets/pointer_drag.h"

#include <QPointer>

class QScrollBar;

namespace plovar {

// Turns a sideways drag across a tab's page into a move to the next tab (a
// drag to the left) or the one before (to the right). A drag that goes more
// up or down than sideways is left to the page, so it scrolls as before. A
// drag on a part that scrolls sideways itself (a wide table or chart) moves
// that part first: the tab changes only when that part is already at its end
// in the drag's direction. A drag on a scroll bar, a slider or a text field,
// or from the edge that pulls a drawer, is theirs.
class TabSwipe : public PointerDrag {
    Q_OBJECT
public:
    // Watches drags across the area (the tab pages beneath the tab bar).
    explicit TabSwipe(QWidget *area);

    // How far a drag must go sideways to change the tab.
    int threshold() const;

signals:
    // +1 for the next tab, -1 for the one before.
    void swiped(int step);

protected:
    bool accepts(QWidget *pressed, const QPointF &global) override;
    Verdict judge(const QPointF &moved) override;
    void claimed(const QPointF &pressedAt) override;
    void movedTo(const QPointF &global) override;
    void releasedAt(const QPointF &global) override;

private:
    QWidget *m_area;
    QPointer<QScrollBar> m_sideways; // the sideways scroll bar of the part pressed, if any
    QPointer<QScrollBar> m_panning;  // that bar, while the drag moves it
    QPointF m_start;
    int m_startValue = 0;
    bool m_towardsLeft = false;
};

} // namespace plovar
