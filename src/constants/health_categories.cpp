/*
 * Turns health measures into category words and supplies the fixed values, texts and heights that
 * charts need. A category function holds only a table of bounds; categoryOf parses the text
 * through positiveValue and walks the table until a bound fits. The chart heights that take a
 * widget look up its screen width and pass it to the overloads that take a number. Nothing here
 * changes after it is built: tables and axis lists are only read.
 */
#include "constants/health_categories.h"

#include "utils/responsive.h"

#include <plovar/settings.h>

#include <cmath>
#include <optional>

namespace plovar {

namespace {

const QString noRecord = QStringLiteral("No record");

// The value as a positive number, or nothing when it gives "No record".
std::optional<double> positiveValue(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// A table of these must run in ascending order of bound: the search stops at the first match, so a
// smaller bound further down would never be reached.
struct Band {
    double bound;
    const char *word;
};

// First band whose bound the value stays below (or at, when inclusive); else the last word.
template<std::size_t N>
QString categoryOf(const QString &text, const Band (&bands)[N], const char *above,
                   bool inclusive = false) {
    const auto value = positiveValue(text);
    if (!value)
        return noRecord;
    for (const Band &band : bands) {
        if (inclusive ? *value <= band.bound : *value < band.bound)
            return QString::fromUtf8(band.word);
    }
    return QString::fromUtf8(above);
}

} // namespace

// A bound belongs to the lower band here: 25 is "Normal", 25.1 is "Overweight", and the last word
// starts just above 35.
QString bmiCategory(const QString &value) {
    static const Band bands[] = {
        {18.5, "Underweight"}, {25, "Normal"}, {30, "Overweight"}, {35, "Obese"}};
    return categoryOf(value, bands, "Extremely Obese", true);
}

QString waistToHeightRatioMaleCategory(const QString &value) {
    static const Band bands[] = {
        {0.35, "Thin"}, {0.43, "Slim"}, {0.53, "Healthy"}, {0.63, "Overweight"}};
    return categoryOf(value, bands, "Obese");
}

// The bounds from "Slim" on are lower than for men: 0.5 is "Healthy" there and "Overweight" here.
QString waistToHeightRatioFemaleCategory(const QString &value) {
    static const Band bands[] = {
        {0.35, "Thin"}, {0.42, "Slim"}, {0.49, "Healthy"}, {0.58, "Overweight"}};
    return categoryOf(value, bands, "Obese");
}

// A higher value is the better one, so the stages count down: 59 gives "Stage 3a", 60 gives "Stage
// 2", and 90 or more gives "Stage 1".
QString eGFRCategory(const QString &value) {
    static const Band bands[] = {
        {15, "Stage 5"}, {30, "Stage 4"}, {45, "Stage 3b"}, {60, "Stage 3a"}, {90, "Stage 2"}};
    return categoryOf(value, bands, "Stage 1");
}

// In clinical order: below 2.5 mg/mmol is the normal range, from 25 the worst.
QString acrCategory(const QString &value) {
    static const Band bands[] = {{2.5, "Normal buminuria"}, {25, "Microal buminuria"}};
    return categoryOf(value, bands, "Macroal buminuria");
}

QString cholesterolCategory(const QString &value) {
    static const Band bands[] = {{5.2, "Desirable"}, {6.1, "Borderline high"}, {7, "High"}};
    return categoryOf(value, bands, "Very High");
}

double roundDouble(double x) {
    return std::round(x * 100) / 100;
}

QList<double> equationA1CToPercent(const QList<double> &values) {
    QList<double> percent;
    percent.reserve(values.size());
    // For example, 53 gives 53 / 10.929 + 2.15, about 6.9995, which rounds to 7.
    for (double value : values)
        percent.append(roundDouble(value / 10.929 + 2.15));
    return percent;
}

const QList<double> &HbA1cYAxisRange() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<double> range = [] {
        QList<double> values;
        for (int v = 20; v <= 140; v += 10)
            values.append(v);
        return values;
    }();
    return range;
}

const QList<double> &HbA1cPercentYAxisRange() {
    static const QList<double> range = [] {
        QList<double> values;
        for (int v = 4; v <= 15; ++v)
            values.append(v);
        return values;
    }();
    return range;
}

const QList<double> &hba1cChartPercentYLabels() {
    static const QList<double> labels = {15.0, 6.5, 5.7};
    return labels;
}

QString bmiUnit() {
    return QStringLiteral("kg/m") + QChar(0x00B2);
}

QString doubleBloodPressureExplain() {
    return QStringLiteral("Systolic and diastolic blood pressures are two critical\n"
                          "components measured when assessing someone's blood pressure,\n"
                          "a vital sign reflecting the health of the cardiovascular system.");
}

double chartHeightCombinedRow(double screenWidth) {
    return 0.26 * screenWidth;
}

double chartHeightSingleRow(double screenWidth) {
    return (Responsive::isDesktop(screenWidth) ? 0.46 : 0.48) * screenWidth;
}

double chartHeightCombinedRow(const QWidget *context) {
    return chartHeightCombinedRow(screenWidth(context));
}

double chartHeightSingleRow(const QWidget *context) {
    return chartHeightSingleRow(screenWidth(context));
}

// The plural "s" is added here, so the population has to come as a singular word.
QString touchFingerHintString(const QString &population) {
    return QStringLiteral("The classification used here is that commonly suggested for ") +
           population + QStringLiteral("s\n(") + QString::fromUtf8(settings::healthReferencePage) +
           QStringLiteral(").");
}

} // namespace plovar
