/*
 * Renders SVG and bitmap resources into pixmaps at the size and pixel density asked for. Tinted
 * icons go through an icon engine that calls tintedPixmap for each request, and that function
 * keeps its results in the shared QPixmapCache. picture keeps the resource's own colours and is
 * not cached, while drawCover paints straight onto the caller's painter.
 */
#include "utils/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace plovar {

namespace {

// Draws an SVG icon tinted with one colour at whatever size is asked for.
class TintedSvgIconEngine final : public QIconEngine {
public:
    TintedSvgIconEngine(QString resource, QColor colour)
        : m_resource(std::move(resource))
        , m_colour(std::move(colour)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        // The ratio comes from the device being painted on, so the icon stays sharp on a
        // high-density screen.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, tintedPixmap(m_resource, colourFor(mode), rect.size(), ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override {
        return tintedPixmap(m_resource, colourFor(mode), size);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        return tintedPixmap(m_resource, colourFor(mode), size, scale);
    }

    QIconEngine *clone() const override { return new TintedSvgIconEngine(m_resource, m_colour); }

private:
    QColor colourFor(QIcon::Mode mode) const {
        if (mode != QIcon::Disabled)
            return m_colour;
        QColor faded = m_colour;
        // Scales the colour's own alpha, so a tint already at 0.5 fades to 0.19 instead of
        // becoming more opaque.
        faded.setAlphaF(m_colour.alphaF() * 0.38);
        return faded;
    }

    QString m_resource;
    QColor m_colour;
};

// The SVG drawn into the target rectangle of a transparent image of the given size.
QImage renderSvg(QSvgRenderer &renderer, const QSize &pixels, const QRectF &target) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, stray pixels would show around
    // the drawing and be tinted too.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    return image;
}

} // namespace

QString iconPath(const QString &name) {
    return QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
}

QPixmap tintedPixmap(const QString &resource, const QColor &colour, const QSize &size,
                     qreal devicePixelRatio) {
    if (size.isEmpty())
        return {};
    // Painted on every repaint of the menus and boxes: each tint and size is
    // drawn from its SVG once.
    const QString key = QStringLiteral("tinted|%1|%2|%3x%4@%5")
                            .arg(resource, colour.name(QColor::HexArgb))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // A size of 24x24 at ratio 2 is drawn as 48x48 pixels; setting the ratio on the pixmap below
    // makes it show as 24x24 again.
    const QSize pixels = size * devicePixelRatio;
    QSvgRenderer renderer(resource);
    QImage image = renderSvg(renderer, pixels, QRectF(QPointF(), QSizeF(pixels)));
    {
        QPainter painter(&image);
        // SourceIn keeps the drawing's alpha and replaces its colours, so soft edges survive the
        // tint. The painter's block ends before the image is moved from, as a painter must not be
        // active on it then.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon tintedIcon(const QString &name, const QColor &colour) {
    // QIcon takes ownership of the engine.
    return QIcon(new TintedSvgIconEngine(iconPath(name), colour));
}

QPixmap picture(const QString &resource, const QSize &size, qreal devicePixelRatio) {
    if (size.isEmpty())
        return {};
    const QSize pixels = size * devicePixelRatio;
    QPixmap pixmap;
    if (resource.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(resource);
        // The aspect ratio is kept, so the result can be smaller than asked: a 200x100 drawing in
        // 50x50 pixels gives 50x25.
        const QSize target = renderer.defaultSize().scaled(pixels, Qt::KeepAspectRatio);
        pixmap = QPixmap::fromImage(renderSvg(renderer, target, QRectF(QPointF(), QSizeF(target))));
    } else {
        pixmap = QPixmap(resource).scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void drawCover(QPainter &painter, QSvgRenderer &renderer, const QRect &area) {
    if (area.isEmpty() || !renderer.isValid())
        return;
    // Scaled until both sides cover the area, then centred: a 400x200 drawing over 100x100 becomes
    // 200x100 and starts 50 to the left of the area.
    const QSizeF scaled =
        QSizeF(renderer.defaultSize()).scaled(QSizeF(area.size()), Qt::KeepAspectRatioByExpanding);
    const QPointF origin(area.x() + (area.width() - scaled.width()) / 2,
                         area.y() + (area.height() - scaled.height()) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Cuts off the overhang while respecting a clip the caller has already set; restore() brings
    // that clip and the render hints back.
    painter.setClipRect(area, Qt::IntersectClip);
    renderer.render(&painter, QRectF(origin, scaled));
    painter.restore();
}

} // namespace plovar
