#pragma once

// What a dial gauge shows, and the geometry it is drawn with: plain values
// and functions, no widget, so that they can be checked on their own.

#include <QList>
#include <QPointF>
#include <QRgb>
#include <QString>

#include <optional>

namespace plovar {

// One band of a dial: its legend label, its span in value units and the
// colours of its legend chip.
struct DialSegment {
    QString label;
    double size = 0;
    QRgb startColour = 0;
    QRgb endColour = 0;
};

// The scale of a dial and how its value is written.
struct DialConfig {
    double minValue = 0;
    double maxValue = 1;
    double stepSize = 1;
    bool decimalScale = false; // scale labels with one decimal
    QString unit;
    int currentValueDecimalPlaces = 1;
    bool isHbA1c = false; // also the value and the ends in percent
    QList<DialSegment> segments;
};

// A dial as the page hands it to a card: the scale, the value (none when
// the measure has no record) and the caption under it.
struct DialReading {
    DialConfig config;
    std::optional<double> currentValue;
    QString caption;
    double captionPixelSize = 12;
};

// Throws std::invalid_argument("Total segment size must equal (Max Size - Min
// Size)") when the segments do not cover the scale within 0.001.
void checkSegments(const DialConfig &config);

// Where the value stands on the scale, clamped to 0..1.
double dialFraction(const DialConfig &config, double value);
// The needle's rotation from pointing up, clockwise, in radians:
// 3π/2 at the minimum (pointing left), 2π in the middle, 5π/2 at the maximum.
double needleRotation(const DialConfig &config, double value);

// The value with the given decimals (kept within 0..20).
QString dialValueText(double value, int decimals);
// HbA1c in mmol/mol as percent, one decimal: 48 gives "6.5".
QString unitConvertHbA1c(double x);

// One scale label: its text, where its top-left corner goes on a canvas
// s × s anchored at the dial area's top-left, and its pixel size.
struct DialScaleLabel {
    QString text;
    QPointF offset;
    double pixelSize = 0;
};
QList<DialScaleLabel> dialScaleLabels(const DialConfig &config, double s);

// The angles (radians, clockwise from pointing right) at which the white
// separators are centred: one at each segment's start and one at the end.
QList<double> separatorAngles(const DialConfig &config);

// The legend's rows: segment indexes, all in one row up to five segments,
// else the first half (rounded down) and the rest.
QList<QList<int>> legendRows(int segmentCount);

} // namespace plovar
