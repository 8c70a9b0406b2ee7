#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace plovar {

// A row of tabs that fits the window. On windows `scrollBelow` logical pixels
// wide and over it spreads its tabs over its width. On narrower windows it
// scrolls sideways a tab at a time: the tabs that fit whole are shown,
// sharing the width between two arrows ("Earlier tabs", "Later tabs", also
// their tooltips), and the arrows (or the wheel) bring in those before and
// after, so that every tab is shown whole and none is cut at an edge. The
// current tab is always among those in view.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(double scrollBelow, QWidget *parent = nullptr);

    // Takes the tab, after those added before; it shares the width.
    void addTab(QToolButton *tab);
    int count() const { return int(m_tabs.size()); }
    QToolButton *tab(int index) const { return m_tabs.value(index); }

    int currentIndex() const { return m_current; }
    // Checks the tab (and no other) and brings it into view.
    void setCurrentIndex(int index);

    bool scrollsSideways() const { return m_scrolls; }
    // The arrows, shown while some tabs are out of view; each is enabled
    // while there are tabs out of view on its side.
    QToolButton *backArrow() const { return m_back; }
    QToolButton *forwardArrow() const { return m_forward; }

    // All tabs side by side; at the least, the arrows and the widest tab.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Shows the tabs that fit from the first one, the current tab among them.
    void fit();
    // Shows the tabs from m_first on that fit whole; the last tab in view
    // leaves no room that an earlier tab would fill.
    void place();
    // Brings in the tabs after (forward) or before those in view.
    void page(bool forward);
    int lastThatFits(int first) const;
    int firstThatFits(int last) const;
    int widthOf(int first, int last) const;
    int room() const;
    int tabHeight() const;

    double m_scrollBelow;
    QHBoxLayout *m_row;
    QList<QToolButton *> m_tabs;
    QToolButton *m_back;
    QToolButton *m_forward;
    int m_current = 0;
    int m_first = 0;
    int m_wheel = 0;
    bool m_scrolls = false;
    bool m_overflows = false;
};

} // namespace plovar
