/*
 * Turns a scale and a value into what a dial needs to be drawn: the needle's angle, the placed
 * scale labels, the separator angles and the legend's rows. Each function works from its arguments
 * alone and keeps no state. Needle, labels and separators spread the range from minValue to
 * maxValue evenly over half a turn, left to right, so equal values line up. That holds for the
 * separators only when the segment sizes add up to the range, which checkSegments tests and
 * separatorAngles takes for granted.
 */
#include "widgets/dial_reading.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace plovar {

namespace {
using std::numbers::pi;

double range(const DialConfig &config) {
    return config.maxValue - config.minValue;
}

// Whether step divides the range, allowing for the rounding of decimal steps
// (0.8 by 0.1 leaves a remainder just short of 0.1 in binary).
bool dividesEvenly(double range, double step) {
    // fmod by zero gives NaN, so such steps are answered before it.
    if (step <= 0)
        return true;
    const double rest = std::fmod(range, step);
    // The tolerance grows with the step, so fine and coarse scales are judged alike. The remainder
    // may land just above 0 or just below the step, hence the two tests.
    const double tolerance = 1e-9 * step;
    return rest < tolerance || step - rest < tolerance;
}
} // namespace

void checkSegments(const DialConfig &config) {
    double total = 0;
    for (const DialSegment &segment : config.segments)
        total += segment.size;
    // With a scale of 0 to 10, sizes 4, 3 and 3 pass, while 4, 3 and 2 throw.
    if (std::abs(total - range(config)) > 0.001)
        throw std::invalid_argument("Total segment size must equal (Max Size - Min Size)");
}

double dialFraction(const DialConfig &config, double value) {
    const double span = range(config);
    // Written as a negation so that a NaN span is caught too. It also keeps clamp from getting a
    // minimum above its maximum, which is undefined.
    if (!(span > 0) || !std::isfinite(value))
        return 0;
    const double clamped = std::clamp(value, config.minValue, config.maxValue);
    return (clamped - config.minValue) / span;
}

double needleRotation(const DialConfig &config, double value) {
    // On a scale of 0 to 10, the value 5 gives 3π/2 + π/2 = 2π, and 20 is clamped to 10 and gives
    // 5π/2.
    return 3 * pi / 2 + dialFraction(config, value) * pi;
}

QString dialValueText(double value, int decimals) {
    return QString::number(value, 'f', std::clamp(decimals, 0, 20));
}

QString unitConvertHbA1c(double x) {
    return QString::number(0.0915 * x + 2.15, 'f', 1);
}

QList<DialScaleLabel> dialScaleLabels(const DialConfig &config, double s) {
    QList<DialScaleLabel> labels;
    const double span = range(config);
    // A step of zero or less would keep the loop below from ever reaching maxValue.
    if (!(span > 0) || !(config.stepSize > 0))
        return labels;
    const double pixelSize = 0.045 * s;
    for (double v = config.minValue; v <= config.maxValue; v += config.stepSize) {
        const QString text = config.decimalScale ? QString::number(v, 'f', 1)
                                                 : QString::number(qint64(std::trunc(v)));
        // t runs from 0 at the left end to π at the right. For 5 on a scale of 0 to 10 it is π/2,
        // which puts the label at x = 0.46 s and y = -0.16 s, above the dial area's top.
        const double t = pi * (v - config.minValue) / span;
        const double e = v > config.maxValue / 2 ? 0.455 : 0.46;
        labels.append({text, QPointF(s * (e - 0.66 * std::cos(t)), s * (0.48 - 0.64 * std::sin(t))),
                       pixelSize});
    }
    // When the steps miss the maximum, it gets a label of its own: 0 to 10 by 4 gives 0, 4 and 8,
    // then 10.
    if (!dividesEvenly(span, config.stepSize)) {
        QString text;
        if (config.decimalScale) {
            text = QString::number(config.maxValue);
            // The default number format drops a trailing zero, so 10 comes out as "10" and is made
            // "10.0", while 7.5 stays as it is.
            if (!text.contains(u'.'))
                text += QStringLiteral(".0");
        } else {
            text = QString::number(qint64(std::trunc(config.maxValue)));
        }
        labels.append({text, QPointF(0.825 * s, 0.475 * s), pixelSize});
    }
    if (config.isHbA1c) {
        labels.append(
            {unitConvertHbA1c(config.minValue) + u'%', QPointF(0.115 * s, 0.475 * s), 0.04 * s});
        labels.append(
            {unitConvertHbA1c(config.maxValue) + u'%', QPointF(0.785 * s, 0.475 * s), 0.04 * s});
    }
    return labels;
}

QList<double> separatorAngles(const DialConfig &config) {
    QList<double> angles;
    const double span = range(config);
    double before = 0;
    for (const DialSegment &segment : config.segments) {
        // The sum is taken before this segment's size is added, so the angle marks its start.
        // Sizes 4 and 6 on a range of 10 give π and 1.4π, then 2π for the end.
        angles.append(pi * (1 + (span > 0 ? before / span : 0)));
        before += segment.size;
    }
    angles.append(2 * pi);
    return angles;
}

QList<QList<int>> legendRows(int segmentCount) {
    QList<QList<int>> rows;
    // Seven segments split into 3 and 4. With five, the index never reaches firstRow, so there is
    // no break; with none, no row is returned.
    const int firstRow = segmentCount >= 6 ? segmentCount / 2 : segmentCount;
    QList<int> row;
    for (int i = 0; i < segmentCount; ++i) {
        if (i == firstRow && !row.isEmpty()) {
            rows.append(row);
            row.clear();
        }
        row.append(i);
    }
    if (!row.isEmpty())
        rows.append(row);
    return rows;
}

} // namespace plovar
