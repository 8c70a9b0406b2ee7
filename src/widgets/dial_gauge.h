#pragma once

#include "widgets/dial_reading.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QWidget>

class QPainter;

namespace plovar {

// One band of a dial's half ring: the arc of the circle centred at the
// bottom centre of a w × h area, radius min(w, h), stroked 0.2 w wide with
// butt ends, coloured by a gradient running left to right across the whole
// circle, so a point's colour depends only on where it stands across.
// Angles in radians, clockwise from pointing right.
struct ArcPainterNew {
    double startAngle = 0;
    double sweepAngle = 0;
    QColor startColour;
    QColor endColour;

    void paint(QPainter &painter, const QSizeF &size) const;
};

// A scale label laid out left to right, wrapping at the area's width, with
// its top-left corner at the offset.
struct DialMarkerPainterNew {
    QString text;
    QFont font;
    QColor colour = Qt::black;
    QPointF offset;

    void paint(QPainter &painter, const QSizeF &size) const;
};

// The needle's outline in a w × h box: a thin triangle pointing up, its base
// at base × h from the top.
struct DialNeedleClipperNew {
    static QPainterPath getClip(const QSizeF &size, double base = 0.7);
};

// The half-circle gauge of a measure's latest value: the coloured band with
// white separators at the band bounds, a black needle, the scale labels, the
// caption and the value with its unit in the middle, and the legend below.
// Every length is a fraction of the dial's size, its width, except that the
// legend's text is never smaller than minLegendPixels and its rows wrap to
// the widget's width. The needle starts outside the texts in the middle, so
// it never crosses them. The scale labels reach past the band's ends and top,
// so the widget keeps room for them around the dial area.
class PrettyDialNew : public QWidget {
    Q_OBJECT
public:
    // Throws std::invalid_argument when the segments do not cover the scale.
    PrettyDialNew(const DialReading &reading, double size, QWidget *parent = nullptr);

    const DialReading &reading() const { return m_reading; }
    double size() const { return m_size; }
    // Where the dial area (size × 0.535 size) stands in the widget.
    QRectF dialArea() const;
    // The texts in the middle: the caption, the value line and, for HbA1c,
    // the percent line.
    QStringList centreTexts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double minLegendPixels = 12;
    // The legend's rows of segment indexes, as drawn.
    QList<QList<int>> legendLines() const;
    // How far from the pivot the needle starts.
    double needleStart() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double legendWidth(const QList<int> &row) const;
    QFont legendFont() const;
    double centreFontPixels(int line) const;

    DialReading m_reading;
    double m_size;
    QSize m_hint;
};

} // namespace plovar
