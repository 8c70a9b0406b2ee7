#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace plovar {

// The soft shadow a rounded rectangle of the given logical size casts: the
// rectangle in the colour, blurred over about blurRadius pixels. The picture
// is larger than the rectangle by blurRadius on every side.
QPixmap roundedShadow(const QSize &size, qreal cornerRadius, int blurRadius, const QColor &colour,
                      qreal devicePixelRatio = 1.0);

// The shadow of the smallest rectangle whose shadow's middle row and column
// neither bend with the corners nor fade with the blur's ends: stretched at
// that row and column, it gives the shadow of any larger rectangle.
QPixmap roundedShadowTile(qreal cornerRadius, int blurRadius, const QColor &colour,
                          qreal devicePixelRatio = 1.0);

// Draws from a tile the shadow that roundedShadow() gives for a rectangle of
// body's size, blurRadius beyond body on every side: pixel for pixel at a
// whole device pixel ratio. False, and nothing drawn, when body is smaller
// than the tile's rectangle.
bool drawRoundedShadow(QPainter &painter, const QRect &body, const QPixmap &tile, int blurRadius);

// A widget that draws a soft shadow beneath one of its children, as a drop
// shadow effect on the child would, but blurred once instead of at every
// repaint of the child and its contents: a child larger than the shadow's
// tile takes the tile stretched, a smaller one a shadow of its own size.
class ShadowBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit ShadowBackdrop(QWidget *parent = nullptr);

    void setShadowed(QWidget *child, qreal cornerRadius, int blurRadius, const QPoint &offset,
                     const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_child;
    qreal m_cornerRadius = 0;
    int m_blurRadius = 0;
    QPoint m_offset;
    QColor m_colour;
    QPixmap m_tile;   // at the pixmap's own ratio
    QPixmap m_shadow; // for m_shadowSize at the pixmap's own ratio
    QSize m_shadowSize;
};

} // namespace plovar
