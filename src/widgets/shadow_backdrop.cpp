#include "widgets/shadow_backdrop.h"

#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace plovar {

namespace {

// One box blur of the given half-width along the rows (step 1) or the
// columns (step the line length) of an 8-bit alpha image; outside is clear.
void boxBlur(uchar *bits, int lines, int length, qsizetype lineStep, qsizetype pixelStep,
             int radius) {
    const int window = 2 * radius + 1;
    std::vector<uchar> line(size_t(length), 0);
    for (int l = 0; l < lines; ++l) {
        uchar *start = bits + l * lineStep;
        for (int i = 0; i < length; ++i)
            line[i] = start[i * pixelStep];
        int sum = 0;
        for (int i = 0; i < std::min(radius, length); ++i)
            sum += line[i];
        for (int i = 0; i < length; ++i) {
            if (i + radius < length)
                sum += line[i + radius];
            if (i - radius - 1 >= 0)
                sum -= line[i - radius - 1];
            start[i * pixelStep] = uchar(sum / window);
        }
    }
}

} // namespace

QPixmap roundedShadow(const QSize &size, qreal cornerRadius, int blurRadius, const QColor &colour,
                      qreal devicePixelRatio) {
    if (size.isEmpty())
        return {};
    const int margin = int(blurRadius * devicePixelRatio);
    const QSize body = size * devicePixelRatio;
    QImage alpha(body + QSize(2 * margin, 2 * margin), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, colour.alpha()));
        painter.drawRoundedRect(QRectF(QPointF(margin, margin), QSizeF(body)),
                                cornerRadius * devicePixelRatio, cornerRadius * devicePixelRatio);
    }
    // Three box blurs each way come close to a Gaussian one that fades out
    // over the margin.
    const int radius = std::max(1, margin / 3);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha.bits(), alpha.height(), alpha.width(), alpha.bytesPerLine(), 1, radius);
        boxBlur(alpha.bits(), alpha.width(), alpha.height(), 1, alpha.bytesPerLine(), radius);
    }
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(QColor(colour.red(), colour.green(), colour.blue()));
    {
        QPainter painter(&shadow);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(shadow));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

ShadowBackdrop::ShadowBackdrop(QWidget *parent)
    : QWidget(parent) {}

void ShadowBackdrop::setShadowed(QWidget *child, qreal cornerRadius, int blurRadius,
                                 const QPoint &offset, const QColor &colour) {
    if (m_child)
        m_child->removeEventFilter(this);
    m_child = child;
    if (child)
        child->installEventFilter(this);
    m_cornerRadius = cornerRadius;
    m_blurRadius = blurRadius;
    m_offset = offset;
    m_colour = colour;
    m_shadow = QPixmap();
    update();
}

bool ShadowBackdrop::eventFilter(QObject *watched, QEvent *event) {
    // The shadow reaches beyond the child: where it was and where it goes
    // are drawn again.
    if (watched == m_child && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Show || event->type() == QEvent::Hide))
        update();
    return QWidget::eventFilter(watched, event);
}

void ShadowBackdrop::paintEvent(QPaintEvent *) {
    if (!m_child || !m_child->isVisible() || m_child->parentWidget() != this)
        return;
    const QRect area = m_child->geometry();
    const qreal ratio = devicePixelRatioF();
    if (m_shadow.isNull() || m_shadowSize != area.size() || m_shadow.devicePixelRatio() != ratio) {
        m_shadow = roundedShadow(area.size(), m_cornerRadius, m_blurRadius, m_colour, ratio);
        m_shadowSize = area.size();
    }
    QPainter painter(this);
    painter.drawPixmap(area.topLeft() + m_offset - QPoint(m_blurRadius, m_blurRadius), m_shadow);
}

} // namespace plovar
