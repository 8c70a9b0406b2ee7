/*
 * Draws a row of icon-and-label buttons and reports taps on them. A click goes out as tapped()
 * with the item's index and changes nothing in the bar itself; the owner answers with
 * setCurrentIndex(), which passes the selection on to the items. Each item paints itself from its
 * selected, pressed and hover states.
 */
#include "screens/main/bottom_bar.h"

#include "constants/colours.h"
#include "screens/main/main_screen_controller.h"
#include "utils/icons.h"

#include <QHBoxLayout>
#include <QPainter>

namespace plovar {

namespace {
constexpr int kBarIconSize = 20;
constexpr int labelSize = 14;
// Matched to MainScreenController::bottomBarLabels() by position: a label added, removed or moved
// there needs the same change here, and there must be at least as many icons as labels.
const char *const icons[] = {"home", "health_and_safety", "dinner_dining", "settings", "info"};
} // namespace

BottomBarItem::BottomBarItem(const QString &label, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Repaints the item when the pointer enters or leaves, which the hover shade in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    QFont labelFont = font();
    labelFont.setPixelSize(labelSize);
    setFont(labelFont);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BottomBarItem::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize BottomBarItem::sizeHint() const {
    // The height adds up the same gaps that paintEvent() uses: with a text height of 17 it is 8 +
    // 20 + 4 + 17 + 8 = 57.
    return {fontMetrics().horizontalAdvance(text()) + 8,
            8 + kBarIconSize + 4 + fontMetrics().height() + 8};
}

void BottomBarItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool shaded = isDown() || underMouse();
    if (shaded)
        painter.fillRect(rect(), QColor(0, 0, 0, isDown() ? 20 : 8));
    // The shade darkens the ground, and the letters darken with it.
    const QColor ink = colour(m_selected ? (shaded ? argb::selectedOnShade : argb::barSelected)
                                         : (shaded ? argb::sandOnShade : argb::sandForText));
    const QRect iconRect((width() - kBarIconSize) / 2, 8, kBarIconSize, kBarIconSize);
    painter.drawPixmap(
        iconRect, tintedPixmap(iconPath(m_iconName), ink, iconRect.size(), devicePixelRatioF()));
    painter.setPen(ink);
    // QRect::bottom() is the last row inside the icon (8 + 20 - 1 = 27), hence the + 1; the text
    // starts at 32.
    const QRect textRect(0, iconRect.bottom() + 1 + 4, width(), fontMetrics().height());
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text());
}

BottomBar::BottomBar(int currentIndex, QWidget *parent)
    : QWidget(parent)
    , m_current(currentIndex) {
    setObjectName(QStringLiteral("bottomBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    // The free pixel at the top keeps the items off the line drawn in paintEvent(); children paint
    // over their parent and would cover it.
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(0);
    const QStringList &labels = MainScreenController::bottomBarLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto *item = new BottomBarItem(labels[i], QString::fromLatin1(icons[i]), this);
        item->setObjectName(QStringLiteral("bottomBar") + labels[i]);
        item->setSelected(i == currentIndex);
        connect(item, &QAbstractButton::clicked, this, [this, i] { emit tapped(i); });
        layout->addWidget(item);
        m_items.append(item);
    }
}

// Emits no signal, so the owner can call it while handling tapped(). An index that matches no item
// leaves none selected.
void BottomBar::setCurrentIndex(int index) {
    m_current = index;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

void BottomBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 30));
}

} // namespace plovar
