/*
 * Slides a panel over a page from the left, by call or by dragging. carryDrawer hangs a carrier
 * object on a frame; one shared edge drag looks for such carriers under a press, makes a Drawer
 * over the outermost carrying frame and pulls it out. In the Drawer, m_position is how far the
 * panel is out and m_target where it is heading. A drag sets both through setPosition and must end
 * with settle, which slides to one end. Becoming visible takes the focus; hiding gives it back and
 * emits closed, upon which a pulled-out drawer is deleted.
 */
#include "widgets/drawer.h"

#include "constants/colours.h"
#include "widgets/focus_ring.h"
#include "widgets/pointer_drag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace plovar {

namespace {

constexpr int edgeWidth = 20; // the strip at a frame's left edge that pulls its drawer
constexpr int pageEdge = 56;  // the part of the page left in view beside the panel
constexpr int slideMs = 250;  // a whole slide, in or out

// What a page frame carries: how to make its drawer's panel, and when.
class DrawerCarrier : public QObject {
public:
    // As a child of the frame it is deleted with it, and is found again among the frame's
    // children.
    DrawerCarrier(QWidget *frame, std::function<QWidget *()> makePanel,
                  std::function<bool()> enabled)
        : QObject(frame)
        , makePanel(std::move(makePanel))
        , enabled(std::move(enabled)) {
        setObjectName(QStringLiteral("drawerCarrier"));
    }

    bool active() const { return !enabled || enabled(); }

    std::function<QWidget *()> makePanel;
    std::function<bool()> enabled;
};

DrawerCarrier *anyCarrierOf(const QWidget *widget) {
    for (QObject *child : widget->children()) {
        // DrawerCarrier has no Q_OBJECT, so qobject_cast could not tell it apart.
        if (auto *carrier = dynamic_cast<DrawerCarrier *>(child))
            return carrier;
    }
    return nullptr;
}

// A carrier that is switched off counts as none here, while carryDrawer uses anyCarrierOf so as to
// replace that one too.
DrawerCarrier *carrierOf(const QWidget *widget) {
    DrawerCarrier *carrier = anyCarrierOf(widget);
    return carrier && carrier->active() ? carrier : nullptr;
}

// The widget's parents up to its window, the widget first.
template<typename Visit>
void upToWindow(const QWidget *widget, Visit visit) {
    // The window itself is still visited; the walk ends after it, or as soon as visit returns
    // false.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!visit(const_cast<QWidget *>(w)))
            return;
    }
}

bool insideDrawer(const QWidget *widget) {
    bool inside = false;
    upToWindow(widget, [&inside](QWidget *w) {
        inside = qobject_cast<Drawer *>(w) != nullptr;
        return !inside;
    });
    return inside;
}

// The page a frame's drawer covers: the outermost frame with a drawer
// around it (the frame itself when there is none).
QWidget *hostOf(const QWidget *frame) {
    QWidget *host = nullptr;
    upToWindow(frame, [&host](QWidget *w) {
        // Each match overwrites the one before, so the last, outermost frame stays. The result is
        // null when no frame on the way carries a drawer now.
        if (carrierOf(w))
            host = w;
        return true;
    });
    return host;
}

// The innermost frame with a drawer whose left edge the press is on.
QWidget *edgeFrameAt(const QWidget *pressed, const QPointF &global) {
    // A press on a drawer, be it panel or dimmed page, must not pull out another one.
    if (insideDrawer(pressed))
        return nullptr;
    QWidget *frame = nullptr;
    upToWindow(pressed, [&frame, &global](QWidget *w) {
        if (!carrierOf(w) || !w->isVisible())
            return true;
        const QPointF local = w->mapFromGlobal(global);
        // The strip covers x from 0 up to but not including 20, over the frame's full height. The
        // walk stops at the first match, which is the innermost.
        if (local.x() >= 0 && local.x() < edgeWidth && local.y() >= 0 && local.y() < w->height())
            frame = w;
        return frame == nullptr;
    });
    return frame;
}

// Pulls a frame's drawer out from the frame's left edge.
class DrawerEdgeDrag : public PointerDrag {
public:
    static DrawerEdgeDrag &instance() {
        // Made on the first call, so the application object must exist before carryDrawer is used.
        static auto *drag = new DrawerEdgeDrag(qApp);
        return *drag;
    }

protected:
    bool accepts(QWidget *pressed, const QPointF &global) override {
        m_frame = edgeFrameAt(pressed, global);
        return m_frame != nullptr;
    }

    Verdict judge(const QPointF &moved) override {
        // With a slop of 10, a move of (30, 10) is claimed and (10, 30) refused, which leaves
        // vertical drags alone. Below the slop it waits.
        if (moved.x() > slop() && moved.x() > std::abs(moved.y()))
            return Verdict::Claim;
        if (std::abs(moved.y()) > slop() || moved.x() < -slop())
            return Verdict::Refuse;
        return Verdict::Wait;
    }

    void claimed(const QPointF &) override {
        // Looked up again because the frame may have gone, or its drawer been switched off, since
        // the press.
        DrawerCarrier *carrier = m_frame ? carrierOf(m_frame) : nullptr;
        QWidget *host = m_frame ? hostOf(m_frame) : nullptr;
        if (!carrier || !host)
            return;
        // A drawer still sliding shut over this page would otherwise stay beneath the new one.
        delete shownDrawer(host);
        m_drawer = new Drawer(carrier->makePanel(), host);
        // Each pull makes a fresh panel and drawer, which go once the drawer has closed.
        connect(m_drawer, &Drawer::closed, m_drawer, &QObject::deleteLater);
    }

    void movedTo(const QPointF &global) override {
        if (m_drawer && m_drawer->panelWidth() > 0)
            m_drawer->setPosition(m_drawer->mapFromGlobal(global).x() /
                                  double(m_drawer->panelWidth()));
    }

    void releasedAt(const QPointF &) override {
        if (m_drawer)
            m_drawer->settle();
        m_drawer = nullptr;
    }

private:
    using PointerDrag::PointerDrag;

    QPointer<QWidget> m_frame;
    QPointer<Drawer> m_drawer;
};

} // namespace

// Closes an open drawer by a drag back to the left, on its panel or on the
// dimmed page.
class DrawerBackDrag : public PointerDrag {
public:
    explicit DrawerBackDrag(Drawer *drawer)
        : PointerDrag(drawer)
        , m_drawer(drawer) {}

protected:
    bool accepts(QWidget *pressed, const QPointF &) override {
        // Refused while a drag is under way, so a second press can't restart it.
        return m_drawer->isVisible() && !dragging() &&
               (pressed == m_drawer || m_drawer->isAncestorOf(pressed));
    }

    Verdict judge(const QPointF &moved) override {
        if (moved.x() < -slop() && -moved.x() > std::abs(moved.y()))
            return Verdict::Claim;
        if (std::abs(moved.y()) > slop() || moved.x() > slop())
            return Verdict::Refuse;
        return Verdict::Wait;
    }

    void claimed(const QPointF &pressedAt) override {
        // The pull is measured from where it began, so the panel doesn't jump to the pointer. From
        // fully open, 100 to the left on a panel 250 wide gives 1 - 0.4 = 0.6.
        m_startX = pressedAt.x();
        m_startPosition = m_drawer->position();
    }

    void movedTo(const QPointF &global) override {
        if (m_drawer->panelWidth() > 0)
            m_drawer->setPosition(m_startPosition +
                                  (global.x() - m_startX) / m_drawer->panelWidth());
    }

    void releasedAt(const QPointF &) override { m_drawer->settle(); }

private:
    // A plain pointer is enough, as the drag is the drawer's child and can't outlive it.
    Drawer *m_drawer;
    double m_startX = 0;
    double m_startPosition = 1;
};

Drawer::Drawer(QWidget *panel, QWidget *page)
    : QWidget(page)
    , m_panel(panel)
    , m_slide(new QVariantAnimation(this))
    , m_backDrag(new DrawerBackDrag(this)) {
    setObjectName(QStringLiteral("drawer"));
    setAccessibleName(QStringLiteral("Navigation menu"));
    setAccessibleDescription(
        QStringLiteral("Press Escape, or tap the page beside the menu, to close it."));
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setParent(this);
    // The panel is known only as a QWidget, so the signal is looked up by name at run time and
    // connected only where it exists.
    if (m_panel->metaObject()->indexOfSignal("closeRequested()") >= 0)
        connect(m_panel, SIGNAL(closeRequested()), this, SLOT(closeDrawer()));
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        fit();
        update();
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        // A slide that ends open stays shown; only one that ends at 0 hides the drawer.
        if (m_target == 0)
            hidden();
    });
    // The drawer is not in a layout, so it watches the page to follow its size.
    page->installEventFilter(this);
    hide();
}

Drawer::~Drawer() = default;

bool Drawer::isOpen() const {
    // The target is tested as well because, just after closeDrawer, the position can still be 1.
    // While sliding open the answer is false until the panel arrives.
    return isVisibleTo(parentWidget()) && m_target == 1 && m_position >= 1;
}

int Drawer::panelWidth() const {
    const int room = parentWidget() ? parentWidget()->width() : 0;
    // A page 300 wide gives a panel of 244, one of 400 gives the full 250, and one of 56 or less
    // gives 0.
    return qMin(maxWidth, qMax(0, room - pageEdge));
}

void Drawer::setPosition(double position) {
    // A running slide would otherwise go on moving the panel against the pointer.
    m_slide->stop();
    m_position = qBound(0.0, position, 1.0);
    m_target = m_position;
    shown();
    fit();
    update();
}

void Drawer::settle() {
    slideTo(m_position >= 0.5 ? 1 : 0);
}

void Drawer::openDrawer() {
    slideTo(1);
}

void Drawer::closeDrawer() {
    slideTo(0);
}

void Drawer::slideTo(double target) {
    m_slide->stop();
    m_target = target;
    // Closing a drawer that is already hidden does nothing, and closed is not emitted again.
    if (target == 0 && isHidden())
        return;
    shown();
    const double distance = std::abs(target - m_position);
    // Nothing to animate, for instance after a drag right to the edge, so the drawer is hidden
    // directly.
    if (distance == 0) {
        if (target == 0)
            hidden();
        return;
    }
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    // The time shrinks with the distance left, to keep the pace: from 0.5 it takes 125 ms.
    m_slide->setDuration(qMax(1, int(slideMs * distance)));
    m_slide->start();
}

void Drawer::shown() {
    if (!isHidden())
        return;
    // Placed before it is shown, so it doesn't appear at an old size.
    fit();
    show();
    raise();
    // Must be read before setFocus below takes the focus. A widget inside the drawer is not
    // remembered, as it will be hidden when focus is due back.
    QWidget *focused = window()->focusWidget();
    if (focused && focused != this && !isAncestorOf(focused))
        m_focusBefore = focused;
    setFocus(Qt::OtherFocusReason);
}

void Drawer::hidden() {
    // Asked before hide(), which itself takes the focus away. If the focus was already elsewhere,
    // it is left there.
    const bool hadFocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus && m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    // Emitted last, when the drawer is hidden and its focus dealt with, so listeners may open or
    // discard it.
    emit closed();
}

void Drawer::fit() {
    QWidget *page = parentWidget();
    if (!page)
        return;
    setGeometry(page->rect());
    const int width = panelWidth();
    // At position 0 the panel lies wholly left of the page, at 1 it is flush with its edge; at 0.5
    // and 250 wide it stands at -125.
    m_panel->setGeometry(int(std::lround((m_position - 1) * width)), 0, width, height());
}

bool Drawer::eventFilter(QObject *watched, QEvent *event) {
    // A hidden drawer is skipped, since shown() fits it anyway.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        fit();
    // The page still gets its own event.
    return false;
}

void Drawer::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        closeDrawer();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Drawer::mousePressEvent(QMouseEvent *event) {
    // Presses on the panel reach its children; what arrives here is on the page.
    m_pressOnDim = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void Drawer::mouseReleaseEvent(QMouseEvent *event) {
    // Both press and release must be on the dimmed part, so a press that slides onto the panel
    // does not close it.
    if (m_pressOnDim && !m_panel->geometry().contains(event->position().toPoint()))
        closeDrawer();
    m_pressOnDim = false;
    event->accept();
}

void Drawer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QColor dim = colour(argb::barrier);
    // The dimming follows the panel, from clear at 0 to the full barrier colour at 1.
    dim.setAlphaF(dim.alphaF() * m_position);
    painter.fillRect(rect(), dim);
}

bool Drawer::focusNextPrevChild(bool next) {
    moveFocusWithin(this, next);
    // Reporting the move as done keeps Qt from passing the focus on to the page beneath.
    return true;
}

void carryDrawer(QWidget *frame, std::function<QWidget *()> makePanel,
                 std::function<bool()> enabled) {
    DrawerEdgeDrag::instance();
    // A frame has at most one carrier, so calling again replaces the earlier panel maker and
    // condition.
    delete anyCarrierOf(frame);
    new DrawerCarrier(frame, std::move(makePanel), std::move(enabled));
}

bool carriesDrawer(const QWidget *frame) {
    return carrierOf(frame) != nullptr;
}

Drawer *shownDrawer(const QWidget *frame) {
    QWidget *host = hostOf(frame);
    if (!host)
        return nullptr;
    // Only direct children count, as drawers are made with the host as parent. One that is sliding
    // shut is not hidden yet and is still returned.
    for (Drawer *drawer : host->findChildren<Drawer *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!drawer->isHidden())
            return drawer;
    }
    return nullptr;
}

bool onDrawerEdge(const QWidget *pressed, const QPointF &global) {
    return edgeFrameAt(pressed, global) != nullptr;
}

} // namespace plovar
