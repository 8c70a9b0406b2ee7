/*
 * Lays tabs in one row and, when they need more width than the strip has on a narrow window, shows
 * a run of whole tabs between two arrows. Changes of tabs, selection, size or visibility go
 * through fit(), which decides whether the row overflows and moves m_first so that the current tab
 * is in view; place() then shows and hides tabs from m_first. Arrows and wheel go through page(),
 * which moves m_first and calls place() directly. Widths are taken from size hints, so hidden tabs
 * are measured like shown ones.
 */
#include "widgets/tab_strip.h"

#include "constants/colours.h"
#include "utils/icons.h"
#include "utils/responsive.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWheelEvent>

namespace plovar {

namespace {

constexpr int arrowWidth = 24;

} // namespace

TabStrip::TabStrip(double scrollBelow, QWidget *parent)
    : QWidget(parent)
    , m_scrollBelow(scrollBelow)
    , m_row(new QHBoxLayout(this))
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this)) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    const auto arrow = [this](QToolButton *button, const char *name, const char *icon,
                              const QString &text, bool forward) {
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(text);
        button->setToolTip(text);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(tintedIcon(QLatin1String(icon), colour(argb::sandForText)));
        button->setIconSize(QSize(24, 24));
        button->setFixedWidth(arrowWidth);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; }"));
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, forward] { page(forward); });
        m_row->addWidget(button);
    };
    arrow(m_back, "tabsBack", "chevron_left", QStringLiteral("Earlier tabs"), false);
    arrow(m_forward, "tabsForward", "chevron_right", QStringLiteral("Later tabs"), true);
}

void TabStrip::addTab(QToolButton *tab) {
    tab->setParent(this);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // count() is still the new tab's index here, so this must come before the append; the first
    // tab added starts out checked.
    tab->setChecked(count() == m_current);
    // Between the earlier tabs and the forward arrow.
    m_row->insertWidget(m_row->indexOf(m_forward), tab);
    m_tabs.append(tab);
    setFixedHeight(tabHeight());
    fit();
}

void TabStrip::setCurrentIndex(int index) {
    if (index < 0 || index >= count())
        return;
    m_current = index;
    for (int i = 0; i < count(); ++i)
        m_tabs.at(i)->setChecked(i == index);
    fit();
}

int TabStrip::tabHeight() const {
    int height = 0;
    for (QToolButton *tab : m_tabs)
        height = qMax(height, qMax(tab->sizeHint().height(), tab->minimumHeight()));
    return height;
}

QSize TabStrip::sizeHint() const {
    return {widthOf(0, count() - 1), tabHeight()};
}

QSize TabStrip::minimumSizeHint() const {
    int widest = 0;
    for (QToolButton *tab : m_tabs)
        widest = qMax(widest, tab->sizeHint().width());
    return {2 * arrowWidth + widest, tabHeight()};
}

void TabStrip::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fit();
}

void TabStrip::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fit();
}

void TabStrip::wheelEvent(QWheelEvent *event) {
    if (!m_overflows) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    // Three steps of -50 add up to -150, which pages forward once and leaves -30 for the next
    // event.
    m_wheel += delta.x() != 0 ? delta.x() : delta.y();
    // A notch of a wheel brings in the next tabs; a touchpad's small steps add up to one.
    constexpr int notch = 120;
    for (; m_wheel <= -notch; m_wheel += notch)
        page(true);
    for (; m_wheel >= notch; m_wheel -= notch)
        page(false);
}

int TabStrip::widthOf(int first, int last) const {
    int sum = 0;
    for (int i = first; i <= last; ++i)
        sum += m_tabs.at(i)->sizeHint().width();
    return sum;
}

int TabStrip::room() const {
    return width() - 2 * arrowWidth;
}

// Answers first itself even when that tab alone is wider than the room, so at least one tab stays
// in view. With tabs of 100 and a strip 348 wide, room() is 300 and lastThatFits(0) is 2.
int TabStrip::lastThatFits(int first) const {
    int last = first;
    while (last + 1 < count() && widthOf(first, last + 1) <= room())
        ++last;
    return last;
}

int TabStrip::firstThatFits(int last) const {
    int first = last;
    while (first > 0 && widthOf(first - 1, last) <= room())
        --first;
    return first;
}

void TabStrip::fit() {
    if (m_tabs.isEmpty())
        return;
    m_scrolls = screenWidth(this) < m_scrollBelow;
    // Compared with the full width, as the arrows are hidden when nothing overflows: tabs of 600
    // in a strip of 620 all stay, though room() is only 572.
    m_overflows = m_scrolls && widthOf(0, count() - 1) > width();
    if (m_overflows) {
        // The current tab in view, as far to the right as the tabs before it allow.
        if (m_current < m_first)
            m_first = m_current;
        // With room for three equal tabs, going from first 0 to current 4 stops at first 2, which
        // shows 2 to 4.
        while (m_first < m_current && widthOf(m_first, m_current) > room())
            ++m_first;
    }
    place();
}

void TabStrip::place() {
    const int last = [this] {
        if (!m_overflows) {
            m_first = 0;
            // Leftover wheel steps are dropped, so they don't count once the row overflows again.
            m_wheel = 0;
            return count() - 1;
        }
        m_first = qBound(0, m_first, count() - 1);
        // With seven equal tabs, three to a view, a start at 6 fits up to the last tab and is
        // moved back to 4.
        const int fitting = lastThatFits(m_first);
        // At the end, as many tabs as fit: no room is left that the tab before would fill.
        if (fitting == count() - 1)
            m_first = firstThatFits(fitting);
        return fitting;
    }();
    for (int i = 0; i < count(); ++i)
        m_tabs.at(i)->setVisible(i >= m_first && i <= last);
    m_back->setVisible(m_overflows);
    m_forward->setVisible(m_overflows);
    m_back->setEnabled(m_first > 0);
    m_forward->setEnabled(last < count() - 1);
}

void TabStrip::page(bool forward) {
    if (!m_overflows)
        return;
    if (forward) {
        // The first tab out of view on the right becomes the first in view.
        const int last = lastThatFits(m_first);
        if (last + 1 >= count())
            return;
        m_first = last + 1;
    } else {
        // The tab before the first in view becomes the last in view.
        if (m_first == 0)
            return;
        m_first = firstThatFits(m_first - 1);
    }
    // Not fit(), which would pull the view back to the current tab.
    place();
}

} // namespace plovar
