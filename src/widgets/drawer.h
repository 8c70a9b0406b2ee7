#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace plovar {

class DrawerBackDrag;

// A drawer over a page: the panel slides in from the left, at most 250 wide,
// over the page, which it dims as it comes. A tap on the dimmed part, Escape,
// a drag back to the left, or the panel's closeRequested() signal where it
// has one (the side menu's close button) closes it.
class Drawer : public QWidget {
    Q_OBJECT
public:
    // Takes the panel; stays hidden until opened or pulled out.
    Drawer(QWidget *panel, QWidget *page);
    ~Drawer() override;

    static constexpr int maxWidth = 250;

    QWidget *panel() const { return m_panel; }
    // Open, and not on its way back.
    bool isOpen() const;
    // How far the panel is out: 0 closed, 1 open.
    double position() const { return m_position; }
    int panelWidth() const;

    // While the pointer pulls it: the panel's edge follows the pointer.
    void setPosition(double position);
    // After a pull: open when out half its width or more, else closed.
    void settle();

public slots:
    void openDrawer();
    void closeDrawer();

signals:
    // It slid closed and hid.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void slideTo(double target);
    void fit();
    void shown();
    void hidden();

    QWidget *m_panel;
    QVariantAnimation *m_slide;
    DrawerBackDrag *m_backDrag;
    double m_position = 0;
    double m_target = 0;
    bool m_pressOnDim = false;
    QPointer<QWidget> m_focusBefore;
};

// Makes the widget a page frame that carries a drawer. A press on the
// frame's left edge (a strip 20 wide) dragged to the right pulls out a panel
// that makePanel makes, in a drawer over the page that holds the frame (the
// outermost frame with a drawer around it, so that it covers the whole page);
// released half out it opens, else it slides back. While enabled answers
// false (when given) the frame carries none. The innermost frame whose edge
// the press is on gives the panel.
void carryDrawer(QWidget *frame, std::function<QWidget *()> makePanel,
                 std::function<bool()> enabled = {});
// Whether the frame carries a drawer now.
bool carriesDrawer(const QWidget *frame);
// The drawer shown now over the page that holds the frame, or null.
Drawer *shownDrawer(const QWidget *frame);
// Whether a press at the point (global) on the widget falls on the edge of a
// frame that carries a drawer: the drawer takes that drag.
bool onDrawerEdge(const QWidget *pressed, const QPointF &global);

} // namespace plovar
