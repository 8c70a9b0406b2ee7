#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace plovar {

// Category words of the health measures. Each takes the value as text; an empty
// text, a text that is not a number and any value of 0 or less give "No record".
QString bmiCategory(const QString &value);
QString waistToHeightRatioMaleCategory(const QString &value);
QString waistToHeightRatioFemaleCategory(const QString &value);
QString eGFRCategory(const QString &value);
QString acrCategory(const QString &value);
QString cholesterolCategory(const QString &value);

// x rounded to two decimals, halves away from zero.
double roundDouble(double x);
// HbA1c values in mmol/mol to percent (NGSP), same length and order.
QList<double> equationA1CToPercent(const QList<double> &values);

// Y axis values of the HbA1c chart: 20..140 mmol/mol by 10, 4..15 percent by 1.
const QList<double> &HbA1cYAxisRange();
const QList<double> &HbA1cPercentYAxisRange();
// The percent values that the HbA1c chart labels, in order.
const QList<double> &hba1cChartPercentYLabels();

QString bmiUnit();
QString doubleBloodPressureExplain();

// Chart heights in logical pixels, from the window's width.
double chartHeightCombinedRow(const QWidget *context);
double chartHeightSingleRow(const QWidget *context);
double chartHeightCombinedRow(double screenWidth);
double chartHeightSingleRow(double screenWidth);

// The hint text of the BMI and waist-to-height dials for a population word.
QString touchFingerHintString(const QString &population);

} // namespace plovar
