/*
 * Draws a picture as a button, keeping the scaled pixmap between paints and framing it when the
 * keyboard brought the focus.
 */
#include "widgets/image_button.h"

#include "utils/icons.h"

#include <QFocusEvent>
#include <QPainter>

namespace plovar {

ImageButton::ImageButton(const QString &resource, const QSize &box, const QString &accessibleName,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_resource(resource)
    , m_box(box) {
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(box);
}

// The new fixed size differs from m_pixmapSize, which makes the next paint fetch the picture
// again.
void ImageButton::setBox(const QSize &box) {
    m_box = box;
    setFixedSize(box);
}

void ImageButton::focusInEvent(QFocusEvent *event) {
    // Set before the base class handles the event, so that a repaint it causes already sees how
    // the focus came.
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ImageButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // The ratio is compared as well, since moving to a screen of another density can change it
    // while the size stays the same.
    if (m_pixmap.isNull() || m_pixmapSize != size() || m_pixmap.devicePixelRatio() != ratio) {
        m_pixmap = picture(m_resource, size(), ratio);
        m_pixmapSize = size();
    }
    const QSizeF shown = m_pixmap.deviceIndependentSize();
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter.drawPixmap(origin, m_pixmap);
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Drawn 1 inside the edge, so the pen's width of 2 is not cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

} // namespace plovar
