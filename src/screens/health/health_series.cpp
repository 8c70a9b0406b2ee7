/*
 * Turns the profile details, the clinic's series and the patient's stored observations into the
 * data behind the health cards. Comma-separated histories are split into numbers and times, with
 * unreadable entries kept as gaps. They are then paired into series with one value per time,
 * sorted by that time. deriveHealthProgress runs these steps, picks the latest values for the
 * dials and appends the cards in page order. The results depend on the arguments alone; the
 * caption sizes and the chart models can be set afterwards by separate calls.
 */
#include "screens/health/health_series.h"

#include "constants/health_categories.h"
#include "utils/text_helpers.h"

#include <QMap>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace plovar {

namespace {

// The default ends of a dial's colour band; eGFR passes them the other way round.
constexpr QRgb green = 0xFF9FE649;
constexpr QRgb red = 0xFFE64949;

// Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 becomes 0.3, and 24
// stays 24 without decimals.
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

// A series is sorted by time, so its last point is the latest. An empty one gives no value.
std::optional<double> lastOf(const Series &series) {
    if (series.isEmpty())
        return std::nullopt;
    return series.last().value;
}

// Segments from labels, sizes and the colour at each inner boundary.
QList<DialSegment> segments(const QStringList &labels, const QList<double> &sizes,
                            const QList<QRgb> &boundaries, QRgb first = green, QRgb last = red) {
    // There must be a size for each label, and one boundary fewer than labels. Three labels with
    // boundaries a and b run from first to a, from a to b and from b to last.
    QList<DialSegment> result;
    QRgb start = first;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QRgb end = i < boundaries.size() ? boundaries[i] : last;
        result.append({labels[i], sizes[i], start, end});
        // Each segment starts in the colour where the one before it ended, so the band has no
        // jumps.
        start = end;
    }
    return result;
}

QList<double> steps(double from, double to, double step) {
    QList<double> values;
    // Rounded so that a quotient a hair below a whole number does not lose the last step. Both
    // ends are included: 10 to 50 by 5 gives nine values.
    const int count = int(std::lround((to - from) / step));
    for (int i = 0; i <= count; ++i)
        values.append(from + i * step);
    return values;
}

// Thresholds run from the highest down, and each is the top of the band whose name has the same
// index. The model is left null, to be made by prepareChartModels or when the chart is first
// drawn.
LineChartInput chartOf(const Series &series, QList<double> thresholds, QList<double> yAxisValues,
                       QStringList categoryNames, bool isRatio = false) {
    return {seriesValues(series),
            seriesTimes(series),
            std::move(thresholds),
            std::move(yAxisValues),
            std::move(categoryNames),
            isRatio,
            nullptr};
}

QString superscriptTwo() {
    // Given by its code point, so the sign does not depend on how the source is encoded.
    return QString(QChar(0x00B2));
}

} // namespace

// Gives one value per point in the series' order, so each index matches that of seriesTimes.
QList<double> seriesValues(const Series &series) {
    QList<double> values;
    values.reserve(series.size());
    for (const SeriesPoint &point : series)
        values.append(point.value);
    return values;
}

QStringList seriesTimes(const Series &series) {
    QStringList times;
    times.reserve(series.size());
    for (const SeriesPoint &point : series)
        times.append(point.time);
    return times;
}

// An entry that is no number stays in the list as a gap, so the others keep their places for
// pairing with the save times: "70, ,72.5" gives 70, a gap and 72.5.
QList<std::optional<double>> historyNumbers(const QString &text) {
    QList<std::optional<double>> numbers;
    // Splitting a blank text would give one empty entry, and so a gap where there is no history at
    // all.
    if (text.trimmed().isEmpty())
        return numbers;
    for (const QStringView entry : QStringView(text).split(u',')) {
        bool ok = false;
        const double value = entry.trimmed().toDouble(&ok);
        // The parser also accepts words such as "nan" and "inf", which no chart can place, so they
        // count as gaps too.
        numbers.append(ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt);
    }
    return numbers;
}

namespace {

// The entries that are numbers, in order.
QList<double> presentNumbers(const QList<std::optional<double>> &entries) {
    // With the gaps gone, positions no longer match the save times; use the result for plain lists
    // and last values, not for pairing.
    QList<double> numbers;
    numbers.reserve(entries.size());
    for (const std::optional<double> &entry : entries) {
        if (entry)
            numbers.append(*entry);
    }
    return numbers;
}

} // namespace

// For histories whose times do not matter: "170,,x,171" gives 170 and 171.
QList<double> stringToListOfDouble(const QString &text) {
    return presentNumbers(historyNumbers(text));
}

QList<std::optional<QString>> historyTimes(const QString &text) {
    QList<std::optional<QString>> times;
    if (text.trimmed().isEmpty())
        return times;
    for (const QString &entry : text.split(u',')) {
        try {
            // Each entry is converted on its own: a blank or unreadable time becomes a gap and the
            // rest of the history is kept.
            times.append(entry.trimmed().isEmpty()
                             ? std::nullopt
                             : std::optional<QString>(convertToDateTime(entry.trimmed())));
        } catch (const std::invalid_argument &) {
            times.append(std::nullopt);
        }
    }
    return times;
}

Series pairSeries(const QStringList &times, const QList<double> &values) {
    // The map both sorts by time and keeps one value per time. It sorts the times as text, so they
    // are in true order only if their format sorts that way, such as year first with padded
    // fields.
    QMap<QString, double> ordered;
    // Pairs from the front, so a surplus at the end of the longer list is ignored.
    const qsizetype n = std::min(times.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        // insert overwrites, so when a time occurs twice the value stored later wins.
        if (dateTimeOf(times[i]).isValid() && std::isfinite(values[i]))
            ordered.insert(times[i], values[i]);
    }
    Series series;
    series.reserve(ordered.size());
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
        series.append({it.key(), it.value()});
    return series;
}

// Lines the two lists up at their ends, for histories where one may have started later than the
// other. Times a, b, c with values 70, 72 give b 70 and c 72, while a gets none.
Series pairFromNewest(const QList<std::optional<QString>> &times,
                      const QList<std::optional<double>> &values) {
    QMap<QString, double> ordered;
    const qsizetype n = std::min(times.size(), values.size());
    for (qsizetype k = 0; k < n; ++k) {
        // k counts back from the newest entry of each list by its own length.
        const std::optional<QString> &time = times[times.size() - 1 - k];
        const std::optional<double> &value = values[values.size() - 1 - k];
        // Newest first: a time met again belongs to an older save.
        if (time && value && !ordered.contains(*time))
            ordered.insert(*time, *value);
    }
    Series series;
    series.reserve(ordered.size());
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
        series.append({it.key(), it.value()});
    return series;
}

// Goes by the order of storage, not of time. If a later time with 50 is stored before an earlier
// one with 45, this gives 45, while lastOf on the sorted series gives 50.
std::optional<double> lastStoredValue(const QStringList &times, const QList<double> &values) {
    // With an empty list the index starts at -1 and the loop does not run; the type is signed, so
    // it cannot wrap.
    for (qsizetype i = std::min(times.size(), values.size()) - 1; i >= 0; --i) {
        if (dateTimeOf(times[i]).isValid() && std::isfinite(values[i]))
            return values[i];
    }
    return std::nullopt;
}

// In each config the segment sizes add up to the distance between the first two numbers, the ends
// of the scale. Change a band together with its neighbour or the ends, or the segments no longer
// fill the dial.
DialConfig dialConfig(Measure measure, const QString &genderWord) {
    switch (measure) {
    case Measure::Bmi:
        // The sizes are widths, not limits: from 10 on, 8.5 ends Underweight at 18.5 and 6.5 ends
        // Normal at 25, and all six add up to 40.
        return {10,
                50,
                5,
                false,
                bmiUnit(),
                2,
                false,
                segments({"Underweight", "Normal", "Overweight", "Obese Class I", "Class II",
                          "Class III"},
                         {8.5, 6.5, 5, 5, 5, 10},
                         {0xFFAEC549, 0xFFBAAB49, 0xFFC39849, 0xFFCB8449, 0xFFD47049})};
    case Measure::BloodGlucose:
        return {0,
                20,
                1,
                false,
                QStringLiteral("mmol/L"),
                1,
                false,
                segments({"Low", "Normal", "Early diabetes", "Diabetic"}, {4.4, 1.1, 11.5, 3},
                         {0xFFBEA149, 0xFFC69049, 0xFFD17849})};
    case Measure::WaistToHeight:
        // Only this exact word picks the narrower bands, where Healthy ends at 0.49. Any other
        // word, an empty one included, gets the bands below, where it ends at 0.53.
        if (genderWord == QLatin1String("Female"))
            return {0,
                    0.8,
                    0.1,
                    true,
                    QString(),
                    2,
                    false,
                    segments({"Thin", "Slim", "Healthy", "Overweight", "Obese"},
                             {0.35, 0.07, 0.07, 0.09, 0.22},
                             {0xFFC18F49, 0xFFC88149, 0xFFD07349, 0xFFDF5749})};
        return {0,
                0.8,
                0.1,
                true,
                QString(),
                2,
                false,
                segments({"Thin", "Slim", "Healthy", "Overweight", "Obese"},
                         {0.35, 0.08, 0.1, 0.1, 0.17},
                         {0xFFBDA149, 0xFFC59249, 0xFFCD7E49, 0xFFD66A49})};
    case Measure::Cholesterol:
        return {0,
                10,
                1,
                false,
                QStringLiteral("mmol/L"),
                2,
                false,
                segments({"Desirable", "Borderline high", "High", "Very high"},
                         {5.2, 0.9, 0.8, 3.1}, {0xFFC49449, 0xFFCA8649, 0xFFD07A49})};
    case Measure::HbA1c:
        // Stays in mmol/mol whichever unit the chart shows. The scale starts at 20, so a width of
        // 22 ends Normal at 42 and 5 more end Prediabetes at 47.
        return {
            20,
            140,
            10,
            false,
            QStringLiteral("mmol/mol"),
            1,
            true,
            segments({"Normal", "Prediabetes", "Diabetes"}, {22, 5, 93}, {0xFFACC949, 0xFFAFC349})};
    case Measure::Acr:
        // Clinical order: the normal range is the lowest band.
        return {0,
                35,
                5,
                false,
                QStringLiteral("mg/mmol"),
                2,
                false,
                segments({"Normoal buminuria", "Microal buminuria", "Macroal buminuria"},
                         {2.5, 22.5, 10}, {0xFFA4DB49, 0xFFD27649})};
    case Measure::Egfr: {
        // Low eGFR is the bad end: the band runs from red at Stage 5 to green
        // at Stage 1, each chip taking the band's colour at its bounds.
        const QList<double> bounds{15, 30, 45, 60, 90};
        // Each bound is taken as a share of the scale of 100: 15 lies at 0.15, still near red, and
        // 90 at 0.9, almost green. The five bounds must match the inner edges of the six segments.
        QList<QRgb> boundaries;
        for (double bound : bounds)
            boundaries.append(
                lerpGradient({QColor::fromRgba(red), QColor::fromRgba(green)}, {}, bound / 100)
                    .rgba());
        return {0,
                100,
                10,
                false,
                QStringLiteral("mL/min/1.73m") + superscriptTwo(),
                2,
                false,
                segments({"Stage 5", "Stage 4", "Stage 3b", "Stage 3a", "Stage 2", "Stage 1"},
                         {15, 15, 15, 15, 30, 10}, boundaries, red, green)};
    }
    }
    // Every case returns, so this serves only a value that none of them names.
    return {};
}

// Zero and below count as no reading. Upper limits belong to the lower band: 4.4 is Low, 5.5 is
// Normal and 7 is Early Diabetes.
QString bloodGlucoseCaption(std::optional<double> value) {
    if (!value || *value <= 0)
        return QStringLiteral("No record");
    if (*value <= 4.4)
        return QStringLiteral("Low");
    if (*value <= 5.5)
        return QStringLiteral("Normal");
    if (*value <= 7)
        return QStringLiteral("Early Diabetes");
    return QStringLiteral("Diabetic");
}

// Expects mmol/mol, also when the chart shows percent. 42 is Normal, 42.5 is already Prediabetes,
// and anything above 47 is Diabetes.
QString hba1cCaption(std::optional<double> value) {
    if (!value || *value <= 0)
        return QStringLiteral("No record");
    if (*value <= 42)
        return QStringLiteral("Normal");
    if (*value <= 47)
        return QStringLiteral("Prediabetes");
    return QStringLiteral("Diabetes");
}

HealthProgressData deriveHealthProgress(const models::OrderedMap<QString> &profileInfo,
                                        const models::SeriesMap &series,
                                        const models::OrderedMap<QString> &observations,
                                        bool hba1cPercent, double captionPixelSize,
                                        double hba1cCaptionPixelSize) {
    HealthProgressData data;
    data.hba1cPercent = hba1cPercent;
    const QString gender = profileInfo.value(QStringLiteral("gender"));
    // Keeps what follows the last hyphen. Without one lastIndexOf gives -1, so the text is taken
    // whole from position 0.
    data.genderWord = gender.mid(gender.lastIndexOf(u'-') + 1);
    data.classificationHint = touchFingerHintString(data.genderWord);

    // Weights and waists are kept with their gaps for pairing with the save times, and also
    // without them for the plain lists.
    const auto weightEntries = historyNumbers(observations.value(QStringLiteral("Weight")));
    const auto waistEntries =
        historyNumbers(observations.value(QStringLiteral("WaistCircumference")));
    const auto saveTimes = historyTimes(observations.value(QStringLiteral("TimeStamp")));
    data.heights = stringToListOfDouble(observations.value(QStringLiteral("Height")));
    data.weights = presentNumbers(weightEntries);
    data.waists = presentNumbers(waistEntries);
    // The last height serves for all weights and waists, older ones included.
    if (!data.heights.isEmpty())
        data.latestHeight = data.heights.last();

    // Nothing is computed against a height that is not above zero.
    const std::optional<double> metres = data.latestHeight && *data.latestHeight > 0
                                             ? std::optional(*data.latestHeight / 100)
                                             : std::nullopt;
    // These run parallel to the weight and waist entries, gaps included, so they pair with the
    // same save times. Without a usable height they stay empty, and so do the series made from
    // them.
    QList<std::optional<double>> bmiEntries;
    QList<std::optional<double>> ratioEntries;
    if (metres) {
        for (const auto &weight : weightEntries)
            bmiEntries.append(weight ? std::optional(roundDouble(*weight / (*metres * *metres)))
                                     : std::nullopt);
        for (const auto &waist : waistEntries)
            ratioEntries.append(waist ? std::optional(roundDouble(*waist / *data.latestHeight))
                                      : std::nullopt);
        // Height is stored in centimetres: 65 at 170 gives 65 / 2.89, about 22.49. The ratio
        // divides waist by height in the same unit, so 85 at 170 gives 0.5.
        for (double weight : data.weights)
            data.bmiList.append(roundDouble(weight / (*metres * *metres)));
        for (double waist : data.waists)
            data.ratioList.append(roundDouble(waist / *data.latestHeight));
        // Not rounded, unlike the list, so the dial and the category work from the exact value.
        if (!data.weights.isEmpty())
            data.latestBmi = data.weights.last() / (*metres * *metres);
    }
    if (!data.ratioList.isEmpty())
        data.latestRatioText = QString::number(data.ratioList.last(), 'f', 2);

    // Clinic times and values are paired from the front, while the patient's own histories below
    // are paired from the newest entry back.
    const auto clinic = [&series](const char *code) {
        const models::MeasureSeries measure = series.value(QString::fromLatin1(code));
        return pairSeries(measure.times, measure.values);
    };
    data.hba1cSeries = clinic("HbA1c");
    data.acrSeries = clinic("ACR");
    data.ratioSeries = pairFromNewest(saveTimes, ratioEntries);
    data.egfrSeries = clinic("eGFR");
    data.glucoseSeries = clinic("BGO");
    data.cholesterolSeries = clinic("CLO");
    data.weightSeries = pairFromNewest(saveTimes, weightEntries);
    data.bmiSeries = pairFromNewest(saveTimes, bmiEntries);

    data.latestGlucose = lastOf(data.glucoseSeries);
    data.latestCholesterol = lastOf(data.cholesterolSeries);
    data.latestAcr = lastOf(data.acrSeries);
    data.latestHbA1c = lastOf(data.hba1cSeries);
    data.latestEgfr = lastOf(data.egfrSeries);
    const models::MeasureSeries hba1c = series.value(QStringLiteral("HbA1c"));
    // The caption takes the value stored last and the dial the latest by time; the two differ when
    // the clinic's list is not in time order.
    data.hba1cCaptionValue = lastStoredValue(hba1c.times, hba1c.values);

    // The date comes from the weights and not the BMI series, so it is there even when no height
    // is known. Only the part before the first space is kept.
    const QString lastWeightTime =
        data.weightSeries.isEmpty() ? QString() : data.weightSeries.last().time;
    data.bmiSummary.insert(QStringLiteral("Date"), lastWeightTime.isEmpty()
                                                       ? QStringLiteral("N/A")
                                                       : lastWeightTime.section(u' ', 0, 0));
    data.bmiSummary.insert(QStringLiteral("BMI"), data.latestBmi
                                                      ? QString::number(*data.latestBmi, 'f', 2)
                                                      : QStringLiteral("No record"));

    // A missing value is passed on as empty text, and the category function decides what to call
    // it.
    const auto caption = [](std::optional<double> value, QString (*category)(const QString &)) {
        return category(value ? numberText(*value) : QString());
    };
    const auto dial = [&](Measure measure, std::optional<double> value, const QString &text,
                          double size) {
        return DialReading{dialConfig(measure, data.genderWord), value, text, size};
    };
    const bool female = data.genderWord == QLatin1String("Female");
    // Read back from the text with two decimals, so the dial shows and the caption judges the same
    // rounded number.
    const std::optional<double> ratioValue =
        data.latestRatioText ? std::optional(data.latestRatioText->toDouble()) : std::nullopt;
    const QString ratioCaption =
        female ? waistToHeightRatioFemaleCategory(data.latestRatioText.value_or(QString()))
               : waistToHeightRatioMaleCategory(data.latestRatioText.value_or(QString()));

    const QList<double> hba1cValues = seriesValues(data.hba1cSeries);
    LineChartInput hba1cChart = chartOf(data.hba1cSeries, {140, 48, 42}, HbA1cYAxisRange(),
                                        {"Diabetic", "Prediabetes", "Normal"});
    // Values, thresholds and axis change unit together, or the line and its bands would no longer
    // match the axis. The dates stay, so the conversion has to return one value per reading.
    if (hba1cPercent) {
        hba1cChart.values = equationA1CToPercent(hba1cValues);
        hba1cChart.thresholds = hba1cChartPercentYLabels();
        hba1cChart.yAxisValues = HbA1cPercentYAxisRange();
    }

    // The card's values are the whole BMI list, not the paired series, so a weight with an
    // unreadable save time still brings up the dial. The closing flag gives this card the BMI
    // explanation.
    data.cards.append(
        {Measure::Bmi, QStringLiteral("Body Mass Index (kg/m") + superscriptTwo() + u')',
         QStringLiteral("bmi_chart.mp3"), data.bmiList,
         dial(Measure::Bmi, data.latestBmi, caption(data.latestBmi, bmiCategory), captionPixelSize),
         chartOf(data.bmiSeries, {50, 40, 35, 30, 25, 18.5}, steps(10, 50, 5),
                 {"Obese III", "Obese II", "Obese I", "Overweight", "Normal", "Underweight"}),
         true});
    // The order of these appends is the page order.
    data.cards.append({Measure::BloodGlucose, QStringLiteral("Blood Glucose (mmol/L)"),
                       QStringLiteral("blood_glucose_chart.mp3"), seriesValues(data.glucoseSeries),
                       dial(Measure::BloodGlucose, data.latestGlucose,
                            bloodGlucoseCaption(data.latestGlucose), captionPixelSize),
                       chartOf(data.glucoseSeries, {25, 7, 5.5, 4.4}, steps(0, 25, 5),
                               {"Diabetic", "Early Diabetes", "Normal", "Low"})});
    // The only card that can be absent. It depends on the waists and not the ratios: with waists
    // but no usable height it appears with its title alone.
    if (!data.waists.isEmpty()) {
        data.cards.append({Measure::WaistToHeight, QStringLiteral("Waist Height Ratio"),
                           QStringLiteral("waist_to_height_ratio_chart.m4a"),
                           seriesValues(data.ratioSeries),
                           dial(Measure::WaistToHeight, ratioValue, ratioCaption, captionPixelSize),
                           chartOf(data.ratioSeries,
                                   female ? QList<double>{0.8, 0.58, 0.49, 0.42, 0.35}
                                          : QList<double>{0.8, 0.63, 0.53, 0.43, 0.35},
                                   steps(0, 0.8, 0.1),
                                   {"Obese", "Overweight", "Healthy", "Slim", "Thin"}, true)});
    }
    data.cards.append({Measure::Cholesterol, QStringLiteral("Total Cholesterol (mmol/L)"),
                       QStringLiteral("total_cholesterol_chart.m4a"),
                       seriesValues(data.cholesterolSeries),
                       dial(Measure::Cholesterol, data.latestCholesterol,
                            caption(data.latestCholesterol, cholesterolCategory), captionPixelSize),
                       chartOf(data.cholesterolSeries, {10, 7, 6.1, 5.2}, steps(0, 10, 1),
                               {"Very High", "High", "Borderline high", "Desirable"})});
    // The unit switch converts the chart and the card's values, while the title and the dial stay
    // in mmol/mol.
    data.cards.append({Measure::HbA1c, QStringLiteral("HbA1c (mmol/mol)"),
                       QStringLiteral("HbA1c_chart.m4a"),
                       hba1cPercent ? equationA1CToPercent(hba1cValues) : hba1cValues,
                       dial(Measure::HbA1c, data.latestHbA1c, hba1cCaption(data.hba1cCaptionValue),
                            hba1cCaptionPixelSize),
                       hba1cChart});
    data.cards.append(
        {Measure::Acr, QStringLiteral("ACR (mg/mmol)"), QStringLiteral("ACR_chart.m4a"),
         seriesValues(data.acrSeries),
         dial(Measure::Acr, data.latestAcr, caption(data.latestAcr, acrCategory), captionPixelSize),
         chartOf(data.acrSeries, {35, 25, 2.5}, steps(0, 35, 5),
                 {"Macroal buminuria", "Microal buminuria", "Normoal buminuria"})});
    // Stage 1 is the highest band here, so the names run opposite to the dial's segments, which
    // start at Stage 5.
    data.cards.append(
        {Measure::Egfr, QStringLiteral("eGFR mL/min/1.73m") + superscriptTwo(),
         QStringLiteral("eGFR_chart.m4a"), seriesValues(data.egfrSeries),
         dial(Measure::Egfr, data.latestEgfr, caption(data.latestEgfr, eGFRCategory),
              captionPixelSize),
         chartOf(data.egfrSeries, {100, 90, 60, 45, 30, 15}, steps(0, 100, 10),
                 {"Stage 1", "Stage 2", "Stage 3a", "Stage 3b", "Stage 4", "Stage 5"})});
    return data;
}

// Changes font sizes only, so the page can fit a copy of the data to a new window width without
// deriving it again.
void setCaptionPixelSizes(HealthProgressData &data, double captionPixelSize,
                          double hba1cCaptionPixelSize) {
    for (ChartCard &card : data.cards)
        card.dial.captionPixelSize =
            card.measure == Measure::HbA1c ? hba1cCaptionPixelSize : captionPixelSize;
}

// Makes the models ahead of time, so that drawing need not. Call it once the values are final: a
// model does not follow later changes to them. Copies of the data share the same constant model.
void prepareChartModels(HealthProgressData &data) {
    for (ChartCard &card : data.cards) {
        LineChartInput &chart = card.chart;
        chart.model =
            std::make_shared<const LineChartModel>(chart.values, chart.dates, chart.yAxisValues);
    }
}

} // namespace plovar
