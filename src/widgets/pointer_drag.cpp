#include "widgets/pointer_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace plovar {

PointerDrag::PointerDrag(QObject *parent)
    : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

PointerDrag::~PointerDrag() {
    // The application may be going itself (a gesture that is its child).
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

int PointerDrag::slop() {
    return QApplication::startDragDistance();
}

namespace {

// The widget a press at the point (in the window's coordinates) falls on.
QWidget *widgetAt(QWindow *window, const QPointF &position) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window || !top->isVisible())
            continue;
        QWidget *child = top->childAt(position.toPoint());
        return child ? child : top;
    }
    return nullptr;
}

} // namespace

bool PointerDrag::eventFilter(QObject *watched, QEvent *event) {
    // The pointer's events are watched where they come in, at the window:
    // there they arrive whatever becomes of the widget they were pressed on
    // (a page that finishes loading hides it, say).
    const QEvent::Type type = event->type();
    if (!watched->isWindowType() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
         type != QEvent::MouseButtonRelease))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF global = mouse->globalPosition();
    switch (type) {
    case QEvent::MouseButtonPress: {
        // Every press starts afresh (another gesture may have taken the
        // release of the one before).
        m_state = State::Idle;
        m_pressed = nullptr;
        if (mouse->button() != Qt::LeftButton || mouse->buttons() != Qt::LeftButton)
            return false;
        QWidget *pressed = widgetAt(static_cast<QWindow *>(watched), mouse->position());
        if (!pressed || !accepts(pressed, global))
            return false;
        m_state = State::Pending;
        m_pressed = pressed;
        m_start = global;
        return false;
    }
    case QEvent::MouseMove:
        if (m_state == State::Claimed) {
            movedTo(global);
            return true;
        }
        if (m_state != State::Pending)
            return false;
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_state = State::Idle;
            return false;
        }
        switch (judge(global - m_start)) {
        case Verdict::Wait:
            return false;
        case Verdict::Refuse:
            m_state = State::Idle;
            return false;
        case Verdict::Claim:
            m_state = State::Claimed;
            givePressBack();
            claimed(m_start);
            movedTo(global);
            return true;
        }
        return false;
    default: // release
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_state == State::Claimed) {
            m_state = State::Idle;
            releasedAt(global);
            return true;
        }
        m_state = State::Idle;
        return false;
    }
}

void PointerDrag::givePressBack() {
    QWidget *pressed = m_pressed;
    m_pressed = nullptr;
    if (!pressed)
        return;
    // Released far outside the widget: a pressed button lets go unclicked.
    const QPointF away(-100000, -100000);
    QMouseEvent release(QEvent::MouseButtonRelease, away, pressed->mapToGlobal(away),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pressed, &release);
}

} // namespace plovar
