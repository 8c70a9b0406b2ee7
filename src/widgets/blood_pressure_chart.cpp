/*
 * Draws each reading as a bar floating between its two values, by stacking a coloured bar set on a
 * transparent one. The constructor fills both sets in the order of the readings, so a bar's index
 * is also that of its reading. Taps go through select, which keeps the index and recolours the
 * bars; hovering looks up tooltipText by the same index.
 */
#include "widgets/blood_pressure_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

namespace plovar {

namespace {
constexpr QRgb orange = 0xFFFF9800;
constexpr QRgb lightGrey = 0xFFE8E8E8;

QFont bpPixelFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
} // namespace

const QList<BloodPressureReading> &bloodPressureSamples() {
    static const QList<BloodPressureReading> samples{
        {QStringLiteral("2022-11-16"), 76, 100}, {QStringLiteral("2022-12-15"), 56, 108},
        {QStringLiteral("2023-1-19"), 38, 129},  {QStringLiteral("2023-2-16"), 58, 155},
        {QStringLiteral("2023-3-19"), 45, 120},  {QStringLiteral("2023-4-18"), 23, 99},
        {QStringLiteral("2023-5-19"), 18, 56},   {QStringLiteral("2023-6-08"), 18, 34},
    };
    return samples;
}

BloodPressureChart::BloodPressureChart(const QList<BloodPressureReading> &readings, QWidget *parent)
    : QChartView(parent)
    , m_readings(readings) {
    setObjectName(QStringLiteral("bloodPressureChart"));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    auto *chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(24, 5, 10, 8));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    // Each bar stands on an invisible one that lifts it to its lower value.
    m_base = new QBarSet(QStringLiteral("Systolic"));
    m_span = new QBarSet(QStringLiteral("Diastolic"));
    QStringList dates;
    for (const BloodPressureReading &reading : m_readings) {
        // The two values may come in either order, and sorting them keeps the span from going
        // negative: 76 and 100 give an invisible 76 with a visible 24 on top, so the bar runs from
        // 76 to 100.
        const int low = std::min(reading.systolic, reading.diastolic);
        const int high = std::max(reading.systolic, reading.diastolic);
        m_base->append(low);
        m_span->append(high - low);
        dates.append(reading.date);
    }
    m_base->setColor(Qt::transparent);
    m_base->setBorderColor(Qt::transparent);
    m_span->setColor(QColor::fromRgba(orange));
    m_span->setBorderColor(QColor::fromRgba(orange));
    m_span->setSelectedColor(QColor::fromRgba(orange));
    // The series takes ownership of the two sets and the chart that of the series, so m_base and
    // m_span last as long as the chart does.
    auto *series = new QStackedBarSeries;
    series->append(m_base);
    series->append(m_span);
    series->setBarWidth(0.5);
    chart->addSeries(series);

    auto *dateAxis = new QBarCategoryAxis;
    // The axis drops a repeated category, so the dates must differ for bars and labels to stay in
    // step.
    dateAxis->append(dates);
    dateAxis->setLabelsFont(bpPixelFont(10, QFont::Bold));
    dateAxis->setLabelsColor(Qt::black);
    dateAxis->setLabelsAngle(-29); // -0.5 radians
    dateAxis->setLinePen(QPen(QColor::fromRgba(lightGrey), 1));
    dateAxis->setGridLineVisible(false);
    dateAxis->setTruncateLabels(false);
    auto *valueAxis = new QValueAxis;
    valueAxis->setRange(0, 160);
    valueAxis->setTickCount(9);
    valueAxis->setLabelFormat(QStringLiteral("%d"));
    valueAxis->setLabelsFont(bpPixelFont(10));
    valueAxis->setLabelsColor(Qt::black);
    valueAxis->setGridLinePen(QPen(QColor::fromRgba(lightGrey), 1));
    valueAxis->setLineVisible(false);
    valueAxis->setTruncateLabels(false);
    chart->addAxis(dateAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    series->attachAxis(dateAxis);
    series->attachAxis(valueAxis);
    // The view made a chart of its own, which it does not delete when replaced.
    QChart *own = this->chart();
    // The new chart goes in before the old one is deleted, so that the view does not hold a
    // deleted chart.
    setChart(chart);
    delete own;

    const auto onTap = [this](int index) {
        select(m_selected == index ? std::nullopt : std::optional<int>(index));
    };
    connect(m_span, &QBarSet::clicked, this, onTap);
    // The transparent lower part takes taps too, but hovering over it shows no tooltip.
    connect(m_base, &QBarSet::clicked, this, onTap);
    connect(m_span, &QBarSet::hovered, this, [this](bool status, int index) {
        if (status)
            QToolTip::showText(QCursor::pos(), tooltipText(index), this);
        else
            QToolTip::hideText();
    });
}

void BloodPressureChart::select(std::optional<int> index) {
    if (index && (*index < 0 || *index >= m_readings.size()))
        index.reset();
    m_selected = index;
    m_span->deselectAllBars();
    QColor colour = QColor::fromRgba(orange);
    // The set's own colour fades to alpha 100 of 255, while the selected bar is filled with the
    // selected colour from the constructor, which stays opaque.
    if (m_selected) {
        colour.setAlpha(100);
        m_span->selectBar(*m_selected);
    }
    m_span->setColor(colour);
    m_span->setBorderColor(colour);
}

// The values are given as stored, not sorted as for the bar. An index out of range gives an empty
// text, for which QToolTip shows nothing.
QString BloodPressureChart::tooltipText(int index) const {
    if (index < 0 || index >= m_readings.size())
        return {};
    const BloodPressureReading &reading = m_readings[index];
    return QStringLiteral("%1\nSystolic: %2\nDiastolic: %3")
        .arg(reading.date)
        .arg(reading.systolic)
        .arg(reading.diastolic);
}

} // namespace plovar
