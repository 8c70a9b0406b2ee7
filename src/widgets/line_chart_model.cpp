/*
 * Turns readings and their date texts into chart points, axis ranges and axis labels. Date texts
 * go through a quick reader first and through Qt's parser when that declines. The LineChartModel
 * constructor does all the pairing and reading once; its label methods only work on what it
 * stored. Two lengths are kept: m_maxX counts calendar dates and places the points, while
 * m_spanDays counts full 24-hour days and decides the label spacing. From 23:00 to 01:00 the next
 * day they are 1 and 0.
 */
#include "widgets/line_chart_model.h"

#include <models/rdf/iso_date_time.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace plovar {

namespace {

// The date and clock time of the usual form, "yyyy-MM-dd HH:mm:ss" or with a
// "T", read without Qt's parser (a long history has thousands), when both
// are in range; otherwise nothing, and the caller's parse decides.
std::optional<std::pair<QDate, QTime>> plainDateAndTime(const QString &text) {
    const std::optional<models::PlainDateTime> plain = models::readPlainDateTime(text);
    if (!plain || (plain->separator != u' ' && plain->separator != u'T') || plain->year < 1 ||
        plain->hour > 23 || plain->minute > 59 || plain->second > 59)
        return std::nullopt;
    const QDate date(plain->year, plain->month, plain->day);
    if (!date.isValid())
        return std::nullopt;
    return std::pair(date, QTime(plain->hour, plain->minute, plain->second));
}

} // namespace

QDate datePart(const QString &text) {
    if (const auto plain = plainDateAndTime(text))
        return plain->first;
    // Without trimming, a leading blank would count as the separator and leave an empty date.
    const QString trimmed = text.trimmed();
    qsizetype end = trimmed.indexOf(u' ');
    if (end < 0)
        end = trimmed.indexOf(u'T');
    return QDate::fromString(end < 0 ? trimmed : trimmed.left(end), Qt::ISODate);
}

QDateTime dateTimeOf(const QString &text) {
    if (const auto plain = plainDateAndTime(text))
        return QDateTime(plain->first, plain->second, Qt::UTC);
    QString trimmed = text.trimmed();
    trimmed.replace(u' ', u'T');
    // A date and time without a zone, the usual form, is read as UTC
    // straight away: reading it as local time first asks the system's time
    // zone on every call, which a long history pays for thousands of times.
    if (trimmed.size() == 19 && trimmed.at(10) == u'T') {
        const QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(trimmed.mid(11), Qt::ISODate);
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return {};
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    // Relabels the clock time as UTC without converting it, so 08:30 stays 08:30. A text that
    // names its own offset is returned with that offset.
    if (moment.timeSpec() == Qt::LocalTime)
        moment = QDateTime(moment.date(), moment.time(), Qt::UTC);
    return moment;
}

namespace {

// datePart() and dateTimeOf() of a point's time, the usual form read once.
std::pair<QDate, QDateTime> dayAndMoment(const QString &text) {
    if (const auto plain = plainDateAndTime(text))
        return {plain->first, QDateTime(plain->first, plain->second, Qt::UTC)};
    return {datePart(text), dateTimeOf(text)};
}

} // namespace

// Works on runs of neighbouring points that share a column, in one pass, so the points must come
// by ascending x. The first and last of a run keep the joins to the columns beside it, the lowest
// and highest keep its vertical extent. The test on maxX also keeps the division below from a zero
// range.
QList<QPointF> reduceToColumns(const QList<QPointF> &points, double minX, double maxX,
                               int columns) {
    if (columns < 1 || points.size() <= 4 * qsizetype(columns) || !(maxX > minX))
        return points;
    const double perColumn = double(columns) / (maxX - minX);
    const auto columnOf = [&](double x) {
        // With 300 columns over 0 to 600, x = 3 falls in column 1. x = 600 would give column 300,
        // which the clamp brings back to 299.
        return std::clamp(int(std::floor((x - minX) * perColumn)), 0, columns - 1);
    };
    QList<QPointF> reduced;
    reduced.reserve(4 * qsizetype(columns));
    qsizetype start = 0;
    while (start < points.size()) {
        const int column = columnOf(points[start].x());
        qsizetype end = start + 1;
        qsizetype low = start;
        qsizetype high = start;
        while (end < points.size() && columnOf(points[end].x()) == column) {
            if (points[end].y() < points[low].y())
                low = end;
            if (points[end].y() > points[high].y())
                high = end;
            ++end;
        }
        // The four in the order they come, each once.
        qsizetype kept[] = {start, low, high, end - 1};
        std::sort(std::begin(kept), std::end(kept));
        // Sorting puts repeated indices side by side, so comparing with the one before is enough:
        // start 10, low 10, high 13 and end 15 give points 10, 13 and 15.
        for (qsizetype i = 0; i < 4; ++i) {
            if (i == 0 || kept[i] != kept[i - 1])
                reduced.append(points[kept[i]]);
        }
        start = end;
    }
    return reduced;
}

int calculateDayDifference(const QDateTime &a, const QDateTime &b) {
    if (!a.isValid() || !b.isValid())
        return 0;
    // 47 hours are 169200 seconds, which gives 1. An invalid moment gives 0 above, the same as two
    // moments on one day.
    return int(std::llabs(a.secsTo(b)) / 86400);
}

QString standardDecimalText(double value) {
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3". Texts with an
    // exponent, such as "1e+20", and non-finite values get no ".0".
    QString text = QString::number(value, 'g', 15);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

LineChartModel::LineChartModel(const QList<double> &values, const QStringList &dates,
                               const QList<double> &yAxisValues)
    : m_yAxisValues(yAxisValues) {
    QList<QDate> days;
    QList<QDateTime> moments;
    QList<double> ys;
    const qsizetype n = dates.size();
    for (qsizetype i = 0; i < n && !values.isEmpty(); ++i) {
        std::optional<double> value;
        // Five values on three dates pair as values 0, 1 and 4. With fewer values than dates, the
        // dates at the end find none and are skipped below.
        if (i == n - 1 && values.size() >= n)
            value = values.last();
        else if (i < values.size())
            value = values[i];
        const auto [day, moment] = dayAndMoment(dates[i]);
        if (!value || !std::isfinite(*value) || !day.isValid() || !moment.isValid())
            continue;
        // These three lists and m_pointDates grow together, so one index means the same reading in
        // all of them.
        days.append(day);
        moments.append(moment);
        ys.append(*value);
        m_pointDates.append(dates[i]);
    }
    if (!yAxisValues.isEmpty()) {
        // Needs the axis values in ascending order. A lowest value of 4 starts the axis at 3.6,
        // which leaves a little room under its label. Set before the return below, so a chart
        // without usable readings still has this range.
        m_minY = 0.9 * yAxisValues.first();
        m_maxY = yAxisValues.last();
    }
    if (days.isEmpty())
        return;

    const QDate first = days.first();
    const QDate last = days.last();
    m_spanDays = calculateDayDifference(moments.first(), moments.last());
    // Readings from 1 to 4 June give four dates and an m_maxX of 3. Readings of a single day give
    // one date and 0.
    for (QDate day = first; day < last; day = day.addDays(1))
        m_dayList.append(day);
    m_dayList.append(last);
    m_maxX = std::abs(first.daysTo(last));

    // Only dates count, not clock times: readings on 1, 1 and 4 June stand at 0, 0 and 3.
    double x = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        if (i > 0)
            x += days[i - 1].daysTo(days[i]);
        m_points.append(QPointF(x, ys[i]));
    }
}

QList<double> LineChartModel::bottomLabelPositions() const {
    QList<double> positions{0};
    const double interval = bottomInterval();
    // Stops short of m_maxX, which is added once below: an m_maxX of 10 gives 0, 5, 10 and one of
    // 12 gives 0, 5, 10, 12.
    for (double x = interval; x < m_maxX; x += interval)
        positions.append(x);
    if (m_maxX > 0)
        positions.append(m_maxX);
    return positions;
}

// Below a span of 90 days each position on the axis gets its date. On longer spans a date must be
// more than 90 days before the last one, or pass the year mark test. Over 500 days, 0, 365 and 500
// are all written; over 400 days only 0 is, as the last year mark is just 35 days from the end.
std::optional<QString> LineChartModel::bottomTitle(double x) const {
    if (x < 0 || x >= double(m_dayList.size()))
        return std::nullopt;
    const int c = int(std::trunc(x));
    const QDate candidate = m_dayList[c];
    const QDate lastDay = m_dayList.last();
    bool shown = m_spanDays < 90;
    if (!shown) {
        const qint64 toEnd = std::llabs(candidate.daysTo(lastDay));
        if (toEnd > 90 && m_spanDays > 90) {
            shown = true;
        } else {
            const QDate first = m_dayList.first();
            const qint64 years = std::llabs(first.daysTo(lastDay)) / 365;
            // Years are blocks of 365 days here, the same step as bottomInterval(), so this is the
            // last regular label position up to the end.
            const QDate yearMark = first.addDays(365 * years);
            shown = c >= 365 && yearMark.daysTo(lastDay) > 120 && m_spanDays > 90;
        }
    }
    if (!shown)
        return std::nullopt;
    return QStringLiteral("%1-%2-%3")
        .arg(candidate.year())
        .arg(candidate.month())
        .arg(candidate.day());
}

QList<std::pair<double, QString>> LineChartModel::leftLabels(bool isRatio) const {
    QList<std::pair<double, QString>> labels;
    const double interval = isRatio ? 0.1 : 1;
    QList<double> asked{m_minY};
    // Starts at the first multiple above m_minY: 3.6 with an interval of 1 gives 4. Multiplying k
    // avoids the error that adding 0.1 again and again would build up.
    for (qint64 k = qint64(std::floor(m_minY / interval)) + 1; k * interval < m_maxY; ++k)
        asked.append(double(k) * interval);
    if (m_maxY > m_minY)
        asked.append(m_maxY);
    for (double position : asked) {
        bool onAxis = false;
        // The tolerance is needed because 3 * 0.1 is not exactly 0.3. An axis value that is
        // neither a multiple of the interval nor an end of the range gets no label.
        for (double axisValue : m_yAxisValues)
            onAxis = onAxis || std::abs(position - axisValue) < 0.001;
        if (!onAxis)
            continue;
        labels.append({position, isRatio ? QString::number(position, 'f', 1)
                                         : QString::number(qint64(std::trunc(position)))});
    }
    return labels;
}

QColor lerpGradient(const QList<QColor> &colors, const QList<double> &stops, double t) {
    if (colors.isEmpty())
        throw std::invalid_argument("\"colors\" is empty.");
    if (colors.size() == 1)
        return colors.first();
    QList<double> spread = stops;
    if (spread.size() != colors.size()) {
        spread.clear();
        // Three colours get the stops 0, 0.5 and 1. A single colour has returned already, so the
        // divisor is at least 1.
        for (qsizetype k = 0; k < colors.size(); ++k)
            spread.append(double(k) / double(colors.size() - 1));
    }
    for (qsizetype k = 0; k + 1 < spread.size(); ++k) {
        const double left = spread[k];
        const double right = spread[k + 1];
        // A t at or before the first stop gives the first colour, and one past the last stop falls
        // through to the last colour.
        if (t <= left)
            return colors[k];
        if (t < right) {
            // Reached only with left < t < right, so two equal stops never cause a division by
            // zero. For stops 0 and 0.5, t = 0.25 gives f = 0.5, halfway between the two colours.
            const double f = (t - left) / (right - left);
            const QColor &a = colors[k];
            const QColor &b = colors[k + 1];
            return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
                                    float(a.greenF() + (b.greenF() - a.greenF()) * f),
                                    float(a.blueF() + (b.blueF() - a.blueF()) * f),
                                    float(a.alphaF() + (b.alphaF() - a.alphaF()) * f));
        }
    }
    return colors.last();
}

} // namespace plovar
