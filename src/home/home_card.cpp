/*
 * Draws the common card frame behind whatever a subclass puts into body(), and works out how wide
 * a card may be. The layout's margins and the painting both start from the same margin constant,
 * which keeps the content inside the painted card and leaves room for the shadow around it.
 */
#include "home/home_card.h"

#include "constants/colours.h"
#include "utils/responsive.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace plovar {

namespace {
constexpr qreal cornerRadius = 6;
} // namespace

HomeCard::HomeCard(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_body(new QVBoxLayout(this)) {
    setObjectName(objectName);
    m_body->setContentsMargins(margin + 10, margin + 8, margin + 10, margin + 10);
    m_body->setSpacing(0);
}

int HomeCard::cardWidthFor(double windowWidth, int available) {
    // With a desktop window of 1200 and 1000 available, the result is min(420, 500) = 420; with
    // 800 available it is 400, so two cards always fit side by side.
    if (Responsive::isDesktop(windowWidth))
        return std::min(int(windowWidth * 0.35), available / 2);
    return available;
}

void HomeCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // A grey shadow (0.8 opacity at its core) spreading 3 and blurring 4, one pixel down.
    painter.setPen(Qt::NoPen);
    // Six translucent layers are painted from the largest to the smallest. Their opacity rises
    // from 15 at step 6 to 92 at step 1, and they overlap, so the shadow is darkest next to the
    // card. The lowest edge is 6 + 1 = 7 pixels below the card, within the margin of 12.
    for (int step = 6; step >= 1; --step) {
        QColor grey(158, 158, 158, int(204 / (step * 2.2)));
        painter.setBrush(grey);
        painter.drawRoundedRect(card.translated(0, 1).adjusted(-step, -step, step, step),
                                cornerRadius + step, cornerRadius + step);
    }
    // Painted last, to cover the inner part of the shadow layers.
    painter.setBrush(panelBgColor());
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

} // namespace plovar
