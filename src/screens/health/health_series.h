#pragma once

// What the health charts page shows, derived from its three inputs: one
// date-ordered series per measure, the latest values, the dials with their
// captions, the line charts and the cards. Plain values, no widget: the
// page (health_progress.h) only lays them out.

#include "models/common/ordered_map.h"
#include "models/rdf/medical_data.h"
#include "widgets/dial_reading.h"
#include "widgets/line_chart_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace plovar {

// A series: (time "yyyy-MM-dd HH:mm:ss", value) pairs by ascending time.
struct SeriesPoint {
    QString time;
    double value = 0;
    friend bool operator==(const SeriesPoint &, const SeriesPoint &) = default;
};
using Series = QList<SeriesPoint>;

QList<double> seriesValues(const Series &series);
QStringList seriesTimes(const Series &series);

// The entries of a comma-joined history, oldest first, one per save: each
// trimmed and read as a decimal number; nothing for an empty entry or one
// that is not a finite number.
QList<std::optional<double>> historyNumbers(const QString &text);
// The numbers of a history, leaving out the entries that are not numbers.
QList<double> stringToListOfDouble(const QString &text);
// The save times of a "TimeStamp" history as "yyyy-MM-dd HH:mm:ss";
// nothing for an entry that is not a date and time.
QList<std::optional<QString>> historyTimes(const QString &text);

// A clinic series: the first n times and values (n the shorter length)
// paired by position; a time that is not a date-time is left out; a time
// met twice keeps its later value.
Series pairSeries(const QStringList &times, const QList<double> &values);
// An observation series: times and values paired from the newest end, so a
// history longer than its time stamps loses its oldest entries and stays
// aligned; a pair whose time or value is missing is left out.
Series pairFromNewest(const QList<std::optional<QString>> &times,
                      const QList<std::optional<double>> &values);

// The seven measures, in page order.
enum class Measure { Bmi, BloodGlucose, WaistToHeight, Cholesterol, HbA1c, Acr, Egfr };
inline constexpr int measureCount = 7;

// The scale and bands of a measure's dial; the waist-to-height bands follow
// the gender word.
DialConfig dialConfig(Measure measure, const QString &genderWord = {});

// The captions that have their own rule.
QString bloodGlucoseCaption(std::optional<double> value);
QString hba1cCaption(std::optional<double> value);

// A card of the page.
struct ChartCard {
    Measure measure;
    QString title;
    QString audioAsset; // file name under "audio/"
    // What the card counts: one entry shows the dial, two the chart too.
    QList<double> values;
    DialReading dial;
    LineChartInput chart;
    bool bmiSummary = false; // the dial panel carries the BMI explanation
};

struct HealthProgressData {
    bool hba1cPercent = false; // the HbA1c card's values and chart in percent
    QString genderWord;
    QString classificationHint;

    QList<double> heights;
    QList<double> weights;
    QList<double> waists;
    std::optional<double> latestHeight;

    QList<double> bmiList;   // one per weight, against the latest height
    Series bmiSeries;        // the BMI of each dated weight
    QList<double> ratioList; // one per waist, against the latest height
    std::optional<QString> latestRatioText;

    Series weightSeries;
    Series ratioSeries;
    Series glucoseSeries;
    Series cholesterolSeries;
    Series hba1cSeries;
    Series acrSeries;
    Series egfrSeries;

    std::optional<double> latestBmi; // unrounded
    std::optional<double> latestGlucose;
    std::optional<double> latestCholesterol;
    std::optional<double> latestHbA1c;
    std::optional<double> latestAcr;
    std::optional<double> latestEgfr;
    // The HbA1c value the caption follows: the last one stored.
    std::optional<double> hba1cCaptionValue;

    // "Date" of the latest dated weight and "BMI" with two decimals.
    models::OrderedMap<QString> bmiSummary;

    // The cards in page order; the waist-to-height card only when there is a
    // waist entry.
    QList<ChartCard> cards;
};

// Everything the page shows. captionPixelSize is the size of the captions
// but HbA1c's, hba1cCaptionPixelSize that of HbA1c's.
HealthProgressData deriveHealthProgress(const models::OrderedMap<QString> &profileInfo,
                                        const models::SeriesMap &series,
                                        const models::OrderedMap<QString> &observations,
                                        bool hba1cPercent, double captionPixelSize = 12,
                                        double hba1cCaptionPixelSize = 12);

// Sets the dials' caption sizes as deriveHealthProgress sets them: HbA1c's
// to hba1cCaptionPixelSize, the others' to captionPixelSize.
void setCaptionPixelSizes(HealthProgressData &data, double captionPixelSize,
                          double hba1cCaptionPixelSize);
// Makes the model of every card's line chart (on any thread), so that the
// charts need not read their readings again when they are built.
void prepareChartModels(HealthProgressData &data);

// The HbA1c value that the caption follows: the last stored value that has
// a date-time.
std::optional<double> lastStoredValue(const QStringList &times, const QList<double> &values);

} // namespace plovar
