#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

namespace plovar {

// A drag of the pointer that a gesture takes over once it has gone far
// enough its way: the press reaches the widget beneath as always, a tap stays
// a tap and a drag the other way does what it did. When the gesture claims
// the drag, the pressed widget gets its press back (a release far away, so a
// button is not clicked) and the rest of the drag goes to the gesture alone.
// Touch works the same, as the touch the widgets do not take reaches them as
// a mouse. The events are watched as they come into a window, so events sent
// straight to a widget (not from the pointer) pass by.
class PointerDrag : public QObject {
    Q_OBJECT
public:
    explicit PointerDrag(QObject *parent = nullptr);
    ~PointerDrag() override;

    // Whether a drag is claimed now.
    bool dragging() const { return m_state == State::Claimed; }

protected:
    enum class Verdict { Wait, Claim, Refuse };

    // Whether a press on the widget, at the point (global), may begin the gesture.
    virtual bool accepts(QWidget *pressed, const QPointF &global) = 0;
    // What the drag means, moved this far from the press.
    virtual Verdict judge(const QPointF &moved) = 0;
    // The claimed drag began (at the press), moved on to the point, and ended there.
    virtual void claimed(const QPointF &pressedAt) = 0;
    virtual void movedTo(const QPointF &global) = 0;
    virtual void releasedAt(const QPointF &global) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The distance a pointer moves before a drag is told from a tap.
    static int slop();

private:
    enum class State { Idle, Pending, Claimed };

    void givePressBack();

    State m_state = State::Idle;
    QPointer<QWidget> m_pressed;
    QPointF m_start;
};

} // namespace plovar
