#pragma once

// The numbers behind a health measure's line chart: where each reading
// stands, the ranges, which dates and values the axes write, where the
// category names go, and the colour of a gradient at a point. No widget.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace plovar {

class LineChartModel;

// What one line chart draws.
struct LineChartInput {
    QList<double> values;      // the readings, oldest first
    QStringList dates;         // the date-time text of each reading
    QList<double> thresholds;  // category bounds, highest first
    QList<double> yAxisValues; // the values labelled on the left, ascending
    QStringList categoryNames; // one per threshold
    bool isRatio = false;      // left labels with one decimal
    // The model of these readings, when it was made beforehand (on a worker):
    // the chart then uses it and reads none of them again.
    std::shared_ptr<const LineChartModel> model;
};

// The calendar date of a date-time text: the part before its first blank,
// or before its first "T" when it has none. Invalid when it is not a date.
QDate datePart(const QString &text);
// The whole text as a date-time (read as UTC, so that no day is 23 hours
// long); a date alone is its midnight. Invalid when it is neither.
QDateTime dateTimeOf(const QString &text);
// The whole number of days between two moments, truncated, never negative.
int calculateDayDifference(const QDateTime &a, const QDateTime &b);

// A reading's value as a standard decimal text: at least one decimal, so 7
// gives "7.0" and 6.54 gives "6.54".
QString standardDecimalText(double value);

class LineChartModel {
public:
    // Pairs the readings with their dates by position: one point per date,
    // the last with the last value (a value list longer than its dates
    // loses the values between). A date without a value, or one that is not
    // a date, is left out; no list is ever read past its end.
    LineChartModel(const QList<double> &values, const QStringList &dates,
                   const QList<double> &yAxisValues);

    bool isEmpty() const { return m_points.isEmpty(); }
    // x in days from the first reading, y the value.
    const QList<QPointF> &points() const { return m_points; }
    // The date text of each point, as given.
    const QStringList &pointDates() const { return m_pointDates; }
    // The dates along the axis: the first reading's day, one per day up to
    // the last reading's.
    const QList<QDate> &dayList() const { return m_dayList; }
    // Whole days between the first and the last reading's full date-times.
    int spanDays() const { return m_spanDays; }

    double minX() const { return 0; }
    double maxX() const { return m_maxX; }
    double minY() const { return m_minY; }
    double maxY() const { return m_maxY; }

    // The spacing of the bottom labels: a year from a span of 90 days, else 5 days.
    double bottomInterval() const { return m_spanDays >= 90 ? 365 : 5; }
    // Where bottom labels are asked for: the start, every interval, the end.
    QList<double> bottomLabelPositions() const;
    // The date written at x, as "2023-6-8", or nothing.
    std::optional<QString> bottomTitle(double x) const;

    // The left labels: position and text, at the asked positions that are
    // one of the axis values.
    QList<std::pair<double, QString>> leftLabels(bool isRatio) const;

private:
    QList<QPointF> m_points;
    QStringList m_pointDates;
    QList<QDate> m_dayList;
    QList<double> m_yAxisValues;
    int m_spanDays = 0;
    double m_maxX = 0;
    double m_minY = 0;
    double m_maxY = 1;
};

// The points that draw the same line across `columns` pixel columns: of the
// points (by ascending x) that fall in one column, the first, the lowest, the
// highest and the last, in x order. Fewer points than four a column come back
// as they are.
QList<QPointF> reduceToColumns(const QList<QPointF> &points, double minX, double maxX, int columns);

// The colour of a gradient at t (0 to 1). Stops that do not match the
// colours in number are spread evenly. Throws std::invalid_argument
// ("\"colors\" is empty.") for no colours.
QColor lerpGradient(const QList<QColor> &colors, const QList<double> &stops, double t);

} // namespace plovar
