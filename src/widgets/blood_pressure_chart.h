#pragma once

#include <QChartView>
#include <QList>
#include <QString>

#include <optional>

class QBarSet;

namespace plovar {

// One blood-pressure reading of the chart's fixed samples (mmHg).
struct BloodPressureReading {
    QString date; // shown as written: "2023-1-19"
    int systolic = 0;
    int diastolic = 0;
};

// The eight sample readings the blood-pressure chart shows, in bar order.
const QList<BloodPressureReading> &bloodPressureSamples();

// One floating bar per reading, from its systolic to its diastolic value,
// on a scale from 0 to 160. A tap selects a bar; while one is selected the
// others are drawn faint.
class BloodPressureChart : public QChartView {
    Q_OBJECT
public:
    explicit BloodPressureChart(const QList<BloodPressureReading> &readings,
                                QWidget *parent = nullptr);

    const QList<BloodPressureReading> &readings() const { return m_readings; }
    std::optional<int> selected() const { return m_selected; }
    void select(std::optional<int> index);
    // The bar's tooltip text.
    QString tooltipText(int index) const;
    // The set whose bars span the readings (its values are the spans).
    QBarSet *spanSet() const { return m_span; }

private:
    QList<BloodPressureReading> m_readings;
    QBarSet *m_base = nullptr;
    QBarSet *m_span = nullptr;
    std::optional<int> m_selected;
};

} // namespace plovar
