#include "widgets/shadow_backdrop.h"

#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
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

// The blur's margin and the half-width of each of its three box blurs, in
// pixels.
int blurMargin(int blurRadius, qreal devicePixelRatio) {
    return int(blurRadius * devicePixelRatio);
}

int boxRadius(int margin) {
    return std::max(1, margin / 3);
}

// How far in from a side of the rectangle the middle line of a tile lies, in
// pixels: past the corner's curve and its antialiased edge, and past what the
// three box blurs carry from there.
int tileReach(qreal cornerRadius, int blurRadius, qreal devicePixelRatio) {
    const int corner = int(std::ceil(cornerRadius * devicePixelRatio)) + 2;
    return corner + 3 * boxRadius(blurMargin(blurRadius, devicePixelRatio));
}

} // namespace

QPixmap roundedShadow(const QSize &size, qreal cornerRadius, int blurRadius, const QColor &colour,
                      qreal devicePixelRatio) {
    if (size.isEmpty())
        return {};
    const int margin = blurMargin(blurRadius, devicePixelRatio);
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
    const int radius = boxRadius(margin);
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

QPixmap roundedShadowTile(qreal cornerRadius, int blurRadius, const QColor &colour,
                          qreal devicePixelRatio) {
    const int pixels = 2 * tileReach(cornerRadius, blurRadius, devicePixelRatio) + 1;
    const int side = int(std::ceil(pixels / devicePixelRatio));
    return roundedShadow(QSize(side, side), cornerRadius, blurRadius, colour, devicePixelRatio);
}

bool drawRoundedShadow(QPainter &painter, const QRect &body, const QPixmap &tile, int blurRadius) {
    if (tile.isNull())
        return false;
    const qreal ratio = tile.devicePixelRatio();
    const int margin = blurMargin(blurRadius, ratio);
    const QSize tileBody = tile.size() - QSize(2 * margin, 2 * margin);
    const QSize bodyPixels = body.size() * ratio;
    if (bodyPixels.width() < tileBody.width() || bodyPixels.height() < tileBody.height())
        return false;
    // Each axis in three parts: the tile's start up to its middle line, that
    // line stretched over what the body has more than the tile, and the rest
    // of the tile. The blur sees no difference along the middle lines, so
    // this is the larger rectangle's own shadow.
    struct Part {
        int from, length, to, stretched;
    };
    const auto parts = [](int tileLength, int middle, int extra) {
        return std::array<Part, 3>{Part{0, middle, 0, middle},
                                   Part{middle, 1, middle, extra + 1},
                                   Part{middle + 1, tileLength - middle - 1, middle + extra + 1,
                                        tileLength - middle - 1}};
    };
    const auto columns = parts(tile.width(), margin + tileBody.width() / 2,
                               bodyPixels.width() - tileBody.width());
    const auto rows = parts(tile.height(), margin + tileBody.height() / 2,
                            bodyPixels.height() - tileBody.height());
    // The targets in the painter's units, the sources in the tile's pixels.
    const QPointF origin = QPointF(body.topLeft()) - QPointF(blurRadius, blurRadius);
    for (const Part &row : rows) {
        for (const Part &column : columns) {
            if (row.length <= 0 || column.length <= 0)
                continue;
            painter.drawPixmap(QRectF(origin.x() + column.to / ratio, origin.y() + row.to / ratio,
                                      column.stretched / ratio, row.stretched / ratio),
                               tile, QRectF(column.from, row.from, column.length, row.length));
        }
    }
    return true;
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
    m_tile = QPixmap();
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
    QPainter painter(this);
    if (m_tile.isNull() || m_tile.devicePixelRatio() != ratio)
        m_tile = roundedShadowTile(m_cornerRadius, m_blurRadius, m_colour, ratio);
    if (drawRoundedShadow(painter, area.translated(m_offset), m_tile, m_blurRadius)) {
        m_shadow = QPixmap();
        return;
    }
    if (m_shadow.isNull() || m_shadowSize != area.size() || m_shadow.devicePixelRatio() != ratio) {
        m_shadow = roundedShadow(area.size(), m_cornerRadius, m_blurRadius, m_colour, ratio);
        m_shadowSize = area.size();
    }
    painter.drawPixmap(area.topLeft() + m_offset - QPoint(m_blurRadius, m_blurRadius), m_shadow);
}

} // namespace plovar
