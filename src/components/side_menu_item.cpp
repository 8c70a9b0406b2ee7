/*
 * Draws a menu entry by hand on top of QAbstractButton, which supplies clicks and the pressed
 * state. paintEvent() combines that state and the pointer's position with the active and
 * highlighted flags. sizeHint() uses the same measures as the painting, so the two must be changed
 * together.
 */
#include "components/side_menu_item.h"

#include "constants/colours.h"
#include "utils/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace plovar {

namespace {
constexpr int kIconSize = 18;
constexpr int gap = 15;
constexpr int spaceAbove = 12;
constexpr int spaceBelow = 8;
constexpr int sideInset = 12;
} // namespace

SideMenuItem::SideMenuItem(bool active, const QString &title, const QString &iconName,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_active(active)
    , m_iconName(iconName) {
    setText(title);
    setEnabled(active);
    // Makes Qt repaint the entry when the pointer enters or leaves, which the tint in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QFont bold = font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::Bold);
    setFont(bold);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SideMenuItem::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

QSize SideMenuItem::sizeHint() const {
    // With a font height of 17 the icon decides the row: 12 + 18 + 8 = 38 high; the width is 57
    // plus the title's.
    const int textHeight = fontMetrics().height();
    return {sideInset * 2 + kIconSize + gap + fontMetrics().horizontalAdvance(text()),
            spaceAbove + qMax(kIconSize, textHeight) + spaceBelow};
}

void SideMenuItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    if (m_highlighted)
        painter.fillPath(box, colour(argb::highlight));
    if (m_active && (isDown() || underMouse()))
        painter.fillPath(box, QColor(0, 0, 0, isDown() ? 30 : 14));

    const QColor ink = m_active ? colour(argb::black87) : colour(argb::inactiveOnPanel);
    const int rowHeight = qMax(kIconSize, fontMetrics().height());
    // Extra height is shared evenly above and below the row: at height 48 with an 18 row, top is
    // 12 + 10 / 2 = 17.
    const int top = spaceAbove + (height() - spaceAbove - spaceBelow - rowHeight) / 2;
    const QRect iconRect(sideInset, top + (rowHeight - kIconSize) / 2, kIconSize, kIconSize);
    painter.drawPixmap(
        iconRect, tintedPixmap(iconPath(m_iconName), ink, iconRect.size(), devicePixelRatioF()));
    painter.setPen(ink);
    // QRect::right() is the last pixel inside, here 29, hence the + 1; the title starts at 45.
    const QRect textRect(iconRect.right() + 1 + gap, top, width(), rowHeight);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace plovar
