/*
 * Paints a half-circle dial with a coloured band, a needle, texts in the middle, scale labels and
 * a legend below. The constructor works out a fixed widget size from the dial size and the
 * legend's rows, and paintEvent later lays out the same parts with the same fractions of m_size,
 * so the measuring and the painting must change together. Up to the scale labels it paints in the
 * coordinates of dialArea, then it returns to the widget's for the legend. The needle's length
 * depends on the texts in the middle, which needleStart measures so that the needle begins outside
 * them.
 */
#include "widgets/dial_gauge.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plovar {

namespace {

using std::numbers::pi;
constexpr double legendGap = 10;   // between the dial area and the legend
constexpr double legendRowGap = 5; // between two legend rows
// Room around the dial area for the scale labels, as fractions of the size.
constexpr double sideRoom = 0.22;
// The band's pen is 0.2 of the size wide and centred on the area's edge, so 0.1 of this room goes
// to the band and 0.07 is left above it.
constexpr double dialTopRoom = 0.17;

// Degrees for QPainter's arcs: counter-clockwise from 3 o'clock, in 1/16.
int qtAngle(double radians) {
    // Angles come in clockwise, hence the minus: pi becomes -2880, which is 9 o'clock, and a sweep
    // of pi then runs clockwise over the top to 3 o'clock.
    return int(std::lround(-radians * 180 / pi * 16));
}

QFont dialPixelFont(double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    // Qt does not accept a pixel size of 0 or less, so tiny dials stop at 1.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

} // namespace

void ArcPainterNew::paint(QPainter &painter, const QSizeF &size) const {
    const QPointF centre(size.width() / 2, size.height());
    // The centre lies on the bottom edge, so an area of 200 by 100 gives a radius of 100 and the
    // upper half circle just fills it.
    const double r = std::min(size.width(), size.height());
    const QRectF square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    QLinearGradient gradient(square.left(), centre.y(), square.right(), centre.y());
    gradient.setColorAt(0, startColour);
    gradient.setColorAt(1, endColour);
    QPen pen(QBrush(gradient), 0.2 * size.width());
    // A flat cap ends the band exactly at its angle; other caps would run past the ends of the
    // scale.
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(square, qtAngle(startAngle), qtAngle(sweepAngle));
    painter.restore();
}

void DialMarkerPainterNew::paint(QPainter &painter, const QSizeF &size) const {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    // createLine returns an invalid line once all the text is placed. Each line is moved below the
    // one before it, as they would otherwise all be drawn at the top.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, size.width()));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.save();
    painter.setPen(colour);
    layout.draw(&painter, offset);
    painter.restore();
}

// A thin triangle with its tip at the top middle and its foot, a twentieth of the width, at base
// times the height. A smaller base gives a shorter needle that starts farther from the pivot.
QPainterPath DialNeedleClipperNew::getClip(const QSizeF &size, double base) {
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    path.moveTo(0.5 * w, base * h);
    path.lineTo(0.525 * w, base * h);
    path.lineTo(0.5 * w, 0);
    path.lineTo(0.475 * w, base * h);
    path.closeSubpath();
    return path;
}

PrettyDialNew::PrettyDialNew(const DialReading &reading, double size, QWidget *parent)
    : QWidget(parent)
    , m_reading(reading)
    , m_size(std::max(1.0, size)) {
    checkSegments(m_reading.config);
    setObjectName(QStringLiteral("prettyDial"));
    setAttribute(Qt::WA_TranslucentBackground);
    const double s = m_size;
    double width = s * (1 + 2 * sideRoom);
    double height = s * (dialTopRoom + 0.535) + legendGap;
    const QList<QList<int>> rows = legendLines();
    const double rowHeight = std::max(0.03 * s, QFontMetricsF(legendFont()).height());
    for (int row = 0; row < rows.size(); ++row) {
        // legendLines breaks rows at the dial's width, so only a single entry that is wider than
        // the dial can widen the widget here.
        width = std::max(width, legendWidth(rows[row]));
        height += rowHeight + (row > 0 ? legendRowGap : 0);
    }
    m_hint = QSize(int(std::ceil(width)), int(std::ceil(height)));
    setFixedSize(m_hint);
    setToolTip(centreTexts().join(u'\n'));
}

QFont PrettyDialNew::legendFont() const {
    return dialPixelFont(std::max(minLegendPixels, 0.035 * m_size));
}

// The gap after the last label counts too, just as paintEvent advances x. At size 200 an entry
// takes 13 + 3.6 + 3.6 = 20.2 pixels plus its label.
double PrettyDialNew::legendWidth(const QList<int> &row) const {
    const QFontMetricsF metrics(legendFont());
    double width = 0;
    for (int index : row)
        width += 0.065 * m_size + 0.018 * m_size +
                 metrics.horizontalAdvance(m_reading.config.segments[index].label) + 0.018 * m_size;
    return width;
}

QList<QList<int>> PrettyDialNew::legendLines() const {
    // The rows of legendRows, each broken again where it is wider than the dial.
    const double room = m_size * (1 + 2 * sideRoom);
    QList<QList<int>> lines;
    for (const QList<int> &row : legendRows(int(m_reading.config.segments.size()))) {
        QList<int> line;
        for (int index : row) {
            QList<int> longer = line;
            longer.append(index);
            // At size 200 the room is 288: of three entries of 100.2 each, two fit and the third,
            // at 300.6, starts a new line. The check for an empty line lets an entry that is too
            // wide stand alone instead of leaving an empty row before it.
            if (!line.isEmpty() && legendWidth(longer) > room) {
                lines.append(line);
                line = {index};
            } else {
                line = longer;
            }
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

double PrettyDialNew::centreFontPixels(int line) const {
    // The line numbers follow the order of centreTexts: caption, value, then the percentage.
    if (line == 0)
        return m_reading.captionPixelSize;
    return (line == 1 ? 0.05 : 0.03) * m_size;
}

double PrettyDialNew::needleStart() const {
    // The farthest corner of the texts in the middle, seen from the pivot at
    // (s / 2, s / 2) of the dial area, and a gap.
    const double s = m_size;
    // This start and the line heights must match the column of texts in paintEvent, or the needle
    // could run into them.
    double y = (m_reading.config.isHbA1c ? 0.32 : 0.35) * s;
    double reach = 0;
    const QStringList texts = centreTexts();
    for (int line = 0; line < texts.size(); ++line) {
        const QFontMetricsF metrics(dialPixelFont(centreFontPixels(line)));
        const double halfWidth = metrics.horizontalAdvance(texts[line]) / 2;
        const double bottom = y + metrics.height();
        reach = std::max(
            {reach, std::hypot(halfWidth, s / 2 - y), std::hypot(halfWidth, s / 2 - bottom)});
        y = bottom;
    }
    // The upper limit is the band's inner edge, so at least 0.1 s of needle remains up to its tip
    // at 0.5 s. At size 200 a reach of 50 gives 54, between the limits of 30 and 80.
    return std::min(0.4 * s, std::max(0.15 * s, reach + 0.02 * s));
}

QRectF PrettyDialNew::dialArea() const {
    // The pivot is at 0.5 s, so the area goes on for 0.035 s below it before the legend's gap
    // begins.
    return QRectF((width() - m_size) / 2, dialTopRoom * m_size, m_size, 0.535 * m_size);
}

QStringList PrettyDialNew::centreTexts() const {
    QStringList texts{m_reading.caption};
    if (m_reading.currentValue) {
        texts.append(
            dialValueText(*m_reading.currentValue, m_reading.config.currentValueDecimalPlaces) +
            u' ' + m_reading.config.unit);
        if (m_reading.config.isHbA1c)
            texts.append(unitConvertHbA1c(*m_reading.currentValue) + u'%');
    }
    return texts;
}

QSize PrettyDialNew::sizeHint() const {
    return m_hint;
}

void PrettyDialNew::paintEvent(QPaintEvent *) {
    const DialConfig &config = m_reading.config;
    const double s = m_size;
    const QRectF area = dialArea();
    const double span = config.maxValue - config.minValue;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(area.topLeft());
    const QSizeF arcArea(s, s / 2);

    // The band: from the last segment to the first, each ending where the
    // ones before it begin, all in the one gradient of the whole scale.
    if (!config.segments.isEmpty()) {
        const QColor first = QColor::fromRgba(config.segments.first().startColour);
        const QColor last = QColor::fromRgba(config.segments.last().endColour);
        double taken = 0;
        // Each arc starts at the left end and the shorter ones go over the longer. Sizes 30, 20
        // and 50 on a span of 100 give sweeps of pi, 0.5 pi and 0.3 pi.
        for (qsizetype i = config.segments.size() - 1; i >= 0; --i) {
            ArcPainterNew{pi, pi * (span - taken) / span, first, last}.paint(painter, arcArea);
            taken += config.segments[i].size;
        }
    }
    // The separators: thin white arcs at every bound.
    for (double centre : separatorAngles(config)) {
        const QColor white(255, 255, 255, 178);
        ArcPainterNew{centre - 0.003 * pi, 0.006 * pi, white, white}.paint(painter, arcArea);
    }

    // The needle, pivoting on the circle's centre.
    if (m_reading.currentValue) {
        const QSizeF box(0.75 * s, 0.5 * s);
        painter.save();
        // The steps put the bottom middle of the box on the pivot and turn it there. Unturned, the
        // needle points straight up, and a positive angle turns it clockwise.
        painter.translate(s / 2, s / 2);
        painter.rotate(needleRotation(config, *m_reading.currentValue) * 180 / pi);
        painter.translate(-box.width() / 2, -box.height());
        const double base = 1 - needleStart() / box.height();
        painter.fillPath(DialNeedleClipperNew::getClip(box, base), Qt::black);
        painter.restore();
    }

    // The caption and the value, in a column centred in the area.
    double y = (config.isHbA1c ? 0.32 : 0.35) * s;
    // The lambda shares y by reference and moves it down by each text's height, so the order of
    // the calls is the order of the lines.
    const auto centred = [&](const QString &text, const QFont &font) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y, s, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
        y += metrics.height();
    };
    centred(m_reading.caption, dialPixelFont(m_reading.captionPixelSize));
    if (m_reading.currentValue) {
        centred(dialValueText(*m_reading.currentValue, config.currentValueDecimalPlaces) + u' ' +
                    config.unit,
                dialPixelFont(0.05 * s));
    }
    if (config.isHbA1c) {
        centred(m_reading.currentValue ? unitConvertHbA1c(*m_reading.currentValue) + u'%'
                                       : QString(),
                dialPixelFont(0.03 * s));
    }

    for (const DialScaleLabel &label : dialScaleLabels(config, s))
        DialMarkerPainterNew{label.text, dialPixelFont(label.pixelSize), Qt::black, label.offset}
            .paint(painter, QSizeF(s, s));

    // The legend under the area, each row centred.
    painter.resetTransform();
    const QFont font = legendFont();
    const QFontMetricsF metrics(font);
    const double rowHeight = std::max(0.03 * s, metrics.height());
    double rowTop = area.bottom() + legendGap;
    const QList<QList<int>> rows = legendLines();
    painter.setFont(font);
    for (int row = 0; row < rows.size(); ++row) {
        double x = (width() - legendWidth(rows[row])) / 2;
        for (int index : rows[row]) {
            const DialSegment &segment = config.segments[index];
            // The row may be higher than the chip because of the font: a row of 14 with a chip of
            // 6 puts the chip 4 pixels down.
            const QRectF chip(x, rowTop + (rowHeight - 0.03 * s) / 2, 0.065 * s, 0.03 * s);
            QLinearGradient gradient(chip.topLeft(), chip.topRight());
            gradient.setColorAt(0, QColor::fromRgba(segment.startColour));
            gradient.setColorAt(1, QColor::fromRgba(segment.endColour));
            painter.fillRect(chip, gradient);
            x += chip.width() + 0.018 * s;
            const double labelWidth = metrics.horizontalAdvance(segment.label);
            painter.setPen(Qt::black);
            // The extra pixel leaves slack for rounding in the measured width; x moves on without
            // it, in step with legendWidth.
            painter.drawText(QRectF(x, rowTop, labelWidth + 1, rowHeight), Qt::AlignVCenter,
                             segment.label);
            x += labelWidth + 0.018 * s;
        }
        rowTop += rowHeight + legendRowGap;
    }
}

} // namespace plovar
