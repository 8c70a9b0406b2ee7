// The numbers behind the charts page: the series of every measure, the
// derived BMI and waist-to-height values, the dials' scales, captions and
// geometry, the line chart's positions and labels, and the card boxes.
#include "screens/health/chart_cards.h"
#include "screens/health/health_series.h"
#include "widgets/dial_reading.h"
#include "widgets/line_chart_model.h"

#include <QTest>

#include <numbers>
#include <stdexcept>

using namespace plovar;

namespace {

constexpr double pi = std::numbers::pi;

// Each argument is a comma-separated history, oldest first in the rows used here, and the stamps
// use the compact form 20240101T101010. An empty string leaves the key in the map with nothing in
// its list, which is not the same as passing an empty map.
models::OrderedMap<QString> observations(const QString &heights, const QString &weights,
                                         const QString &waists, const QString &stamps) {
    return {{"Height", heights},
            {"Weight", weights},
            {"WaistCircumference", waists},
            {"TimeStamp", stamps}};
}

// Times come first here but values come first in MeasureSeries, so the braces swap them. The two
// lists may differ in length, and some tests rely on that.
models::MeasureSeries measure(const QStringList &times, const QList<double> &values) {
    return {values, times, QString()};
}

// Returns a pointer into data.cards, so it is valid only while that data lives and its list is
// unchanged. The result is null when there is no card for the measure, as happens to the
// waist-to-height card without a waist entry. Most callers dereference it unchecked, so their
// inputs must produce the card.
const ChartCard *cardOf(const HealthProgressData &data, Measure measure) {
    for (const ChartCard &card : data.cards) {
        if (card.measure == measure)
            return &card;
    }
    return nullptr;
}

// A short name for the tests below. Where QFETCH declares a local variable called times, that
// variable hides this function, and the test has to call seriesTimes itself.
QStringList times(const Series &series) {
    return seriesTimes(series);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills a table for
// the slot of the same name, which then runs once per row. QFETCH reads a column by its name and
// exact type, so a column and its QFETCH must change together. The slots share no state, and each
// builds its own input.
class TestHealthSeries : public QObject {
    Q_OBJECT
private slots:
    // ---- Series ----------------------------------------------------------------

    // The dials' caption sizes set on a derivation made without them are
    // those the derivation would have set: HbA1c's its own, the others' one.
    void captionSizesSetAfterwards() {
        models::SeriesMap series;
        series.insert("HbA1c", measure({"2024-01-01 10:00:00", "2024-02-01 10:00:00"}, {48, 50}));
        series.insert("BGO", measure({"2024-01-01 10:00:00", "2024-02-01 10:00:00"}, {5, 6}));
        // The waist entries matter here: they bring in the waist-to-height card, so the comparison
        // below covers that one too.
        const auto inputs =
            observations("170,171", "70,71", "80,81", "20240101T101010,20240202T101010");
        const HealthProgressData sized =
            deriveHealthProgress({{"gender", "Female"}}, series, inputs, false, 9, 14);
        // Same input as above with the last two arguments left out, so caption sizes are the only
        // thing that can differ between the two results.
        HealthProgressData later =
            deriveHealthProgress({{"gender", "Female"}}, series, inputs, false);
        setCaptionPixelSizes(later, 9, 14);
        // Comparing the counts first stops the test on a mismatch, before the loop could index
        // past the end of later.cards.
        QCOMPARE(later.cards.size(), sized.cards.size());
        for (qsizetype i = 0; i < sized.cards.size(); ++i)
            QCOMPARE(later.cards[i].dial.captionPixelSize, sized.cards[i].dial.captionPixelSize);
        // The loop alone would also pass if both results held the same wrong sizes. These two
        // lines pin the argument order: 9 is the general size and 14 is the one for HbA1c.
        QCOMPARE(cardOf(later, Measure::HbA1c)->dial.captionPixelSize, 14.0);
        QCOMPARE(cardOf(later, Measure::Bmi)->dial.captionPixelSize, 9.0);
    }

    void bmiAndRatioFromTheObservations() {
        // The latest height, 180, serves both saves: 70 / 1.8² is 21.605, listed as 21.6, and 81 /
        // 1.8² is 25. With the first height of 170 the first BMI would be about 24.2. The blank
        // before 180 in the input must not spoil the number.
        const HealthProgressData data = deriveHealthProgress(
            {{"gender", "Male"}}, {},
            observations("170, 180", "70,81", "88,90", "20240101T101010,20240202T101010"), false);
        QCOMPARE(data.latestHeight, std::optional<double>(180));
        QCOMPARE(data.bmiList, (QList<double>{21.6, 25.0}));
        // The latest BMI is kept unrounded, unlike the entries of bmiList. The optional is tested
        // first because dereferencing an empty one is undefined.
        QVERIFY(data.latestBmi && qFuzzyCompare(*data.latestBmi, 81 / (1.8 * 1.8)));
        // 88 / 180 is 0.4889 and is listed as 0.49; 90 / 180 is exactly 0.5.
        QCOMPARE(data.ratioList, (QList<double>{0.49, 0.5}));
        QCOMPARE(data.latestRatioText, std::optional<QString>("0.50"));
        QCOMPARE(times(data.weightSeries),
                 (QStringList{"2024-01-01 10:10:10", "2024-02-02 10:10:10"}));
        // The summary holds texts ready to show: the day without its time, and the BMI with two
        // decimals even when it is a whole number.
        QCOMPARE(data.bmiSummary.value("Date"), QStringLiteral("2024-02-02"));
        QCOMPARE(data.bmiSummary.value("BMI"), QStringLiteral("25.00"));

        const ChartCard *bmi = cardOf(data, Measure::Bmi);
        QCOMPARE(bmi->dial.caption, QStringLiteral("Normal")); // 25 is not above 25
        QCOMPARE(dialValueText(*bmi->dial.currentValue, bmi->dial.config.currentValueDecimalPlaces),
                 QStringLiteral("25.00"));
        QCOMPARE(bmi->chart.values, (QList<double>{21.6, 25.0}));
        QCOMPARE(bmi->chart.dates, times(data.weightSeries));
        const ChartCard *ratio = cardOf(data, Measure::WaistToHeight);
        QCOMPARE(ratio->values, (QList<double>{0.49, 0.5}));
        QCOMPARE(*ratio->dial.currentValue, 0.5);
        QCOMPARE(ratio->dial.caption, QStringLiteral("Healthy"));
    }

    void singleWaistGivesTheRatioText() {
        // One save is enough for a ratio, and no gender is needed for it: 90 / 180 gives 0.5 in
        // the list and "0.50" as text.
        const HealthProgressData data =
            deriveHealthProgress({}, {}, observations("180", "80", "90", "20240101T101010"), false);
        QCOMPARE(data.ratioList, QList<double>{0.5});
        QCOMPARE(data.latestRatioText, std::optional<QString>("0.50"));
    }

    // Pairs from the clinic: the first n of each list, later duplicates
    // winning, in time order; a time that is not a date-time is left out.
    void clinicPairing_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QStringList>("expectedTimes");
        QTest::addColumn<QList<double>>("expectedValues");
        const QString a = "2023-01-01 09:00:00", b = "2023-02-01 09:00:00",
                      c = "2023-03-01 09:00:00", d = "2023-04-01 09:00:00";
        // The third time has no value, so c is dropped. In the next row it is the fifth value that
        // has no time.
        QTest::newRow("more times") << QStringList{a, b, c} << QList<double>{1, 2}
                                    << QStringList{a, b} << QList<double>{1, 2};
        QTest::newRow("more values") << QStringList{a, b, c, d} << QList<double>{1, 2, 3, 4, 5}
                                     << QStringList{a, b, c, d} << QList<double>{1, 2, 3, 4};
        QTest::newRow("unsorted") << QStringList{c, a, b} << QList<double>{3, 1, 2}
                                  << QStringList{a, b, c} << QList<double>{1, 2, 3};
        // Time a comes twice, with 1 and then with 7. The 7 replaces the 1 and stands at a's place
        // in time order, ahead of b's 2.
        QTest::newRow("duplicate") << QStringList{a, b, a} << QList<double>{1, 2, 7}
                                   << QStringList{a, b} << QList<double>{7, 2};
        // The unreadable time takes its own value, 2, out with it. Filtering the times before
        // pairing would wrongly give b the 2.
        QTest::newRow("bad time") << QStringList{a, "soon", b} << QList<double>{1, 2, 3}
                                  << QStringList{a, b} << QList<double>{1, 3};
        QTest::newRow("empty") << QStringList{} << QList<double>{} << QStringList{}
                               << QList<double>{};
    }
    void clinicPairing() {
        QFETCH(QStringList, times);
        QFETCH(QList<double>, values);
        QFETCH(QStringList, expectedTimes);
        QFETCH(QList<double>, expectedValues);
        const Series series = pairSeries(times, values);
        // The times and the values are read back separately, so both must come out in the same
        // order for a row to pass.
        QCOMPARE(seriesTimes(series), expectedTimes);
        QCOMPARE(seriesValues(series), expectedValues);
    }

    // The observation histories pair from the newest end: a weight history
    // that starts with the clinic's weight loses that one, and an entry that
    // is empty or not a number drops only its own save.
    void observationPairing_data() {
        QTest::addColumn<QString>("weights");
        QTest::addColumn<QString>("stamps");
        QTest::addColumn<QStringList>("expectedTimes");
        QTest::addColumn<QList<double>>("expectedValues");
        const QString s1 = "20240101T080000", s2 = "20240102T080000", s3 = "20240103T080000";
        const QString t1 = "2024-01-01 08:00:00", t2 = "2024-01-02 08:00:00",
                      t3 = "2024-01-03 08:00:00";
        // Three weights meet two stamps. Counting from the newest end pairs 71 with s2 and 70 with
        // s1, and 90 is left over. pairSeries, tested above, counts from the front and would keep
        // the 90.
        QTest::newRow("longer history")
            << "90,70,71" << s1 + "," + s2 << QStringList{t1, t2} << QList<double>{70, 71};
        // The empty entry must hold its place when the text is split. Were it skipped, 70 and 72
        // would be matched from the newest end with s2 and s3, and 70 would land on the wrong day.
        QTest::newRow("empty entry")
            << "70,,72" << s1 + "," + s2 + "," + s3 << QStringList{t1, t3} << QList<double>{70, 72};
        QTest::newRow("not a number") << "70,heavy,72" << s1 + "," + s2 + "," + s3
                                      << QStringList{t1, t3} << QList<double>{70, 72};
        QTest::newRow("bad stamp")
            << "70,71,72" << s1 + ",never," + s3 << QStringList{t1, t3} << QList<double>{70, 72};
        // Two saves with one stamp leave a single point, and the later value, 71, wins, as with
        // duplicates in the clinic lists.
        QTest::newRow("same second")
            << "70,71" << s1 + "," + s1 << QStringList{t1} << QList<double>{71};
        QTest::newRow("no stamps") << "70,71"
                                   << "" << QStringList{} << QList<double>{};
    }
    void observationPairing() {
        QFETCH(QString, weights);
        QFETCH(QString, stamps);
        QFETCH(QStringList, expectedTimes);
        QFETCH(QList<double>, expectedValues);
        // A valid height is given so that a BMI can be computed for each weight that survives the
        // pairing; without one, the last check would have no BMI times to compare.
        const HealthProgressData data =
            deriveHealthProgress({}, {}, observations("180", weights, "", stamps), false);
        QCOMPARE(seriesTimes(data.weightSeries), expectedTimes);
        QCOMPARE(seriesValues(data.weightSeries), expectedValues);
        // The BMI series takes its times from the paired weights, so a save dropped from one is
        // dropped from the other.
        QCOMPARE(seriesTimes(data.bmiSeries), expectedTimes);
    }

    void hba1cCaptionFollowsTheLastStoredValue() {
        models::SeriesMap series;
        // The newer value is stored first on purpose. Latest by time is then 50, from February
        // 2023, while last in the stored list is 44, from December 2022, and the two rules give
        // different answers.
        series.insert("HbA1c", measure({"2023-02-01 10:00:00", "2022-12-01 09:00:00"}, {50, 44}));
        const HealthProgressData data = deriveHealthProgress({}, series, {}, false);
        QCOMPARE(seriesTimes(data.hba1cSeries).first(), QStringLiteral("2022-12-01 09:00:00"));
        QCOMPARE(data.latestHbA1c, std::optional<double>(50));
        QCOMPARE(data.hba1cCaptionValue, std::optional<double>(44));
        const ChartCard *card = cardOf(data, Measure::HbA1c);
        QCOMPARE(*card->dial.currentValue, 50.0);                    // the needle shows the latest
        QCOMPARE(card->dial.caption, QStringLiteral("Prediabetes")); // 44, not 50's "Diabetes"

        // A last value without a time is not the one the caption follows.
        series.insert("HbA1c", measure({"2023-02-01 10:00:00"}, {50, 44}));
        // Two values share one time, so only 50 has a partner. The caption value is the last one
        // that could be paired, not simply the last in the list.
        QCOMPARE(deriveHealthProgress({}, series, {}, false).hba1cCaptionValue,
                 std::optional<double>(50));
    }

    void captions_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("caption");
        // A value equal to a band's upper limit still belongs to that band, so 42 is Normal and 47
        // is Prediabetes. The fractions just above, 42.5 and 47.1, already fall in the next band
        // and are not rounded down first.
        QTest::newRow("hba1c 42") << "hba1c" << 42.0 << "Normal";
        QTest::newRow("hba1c 42.5") << "hba1c" << 42.5 << "Prediabetes";
        QTest::newRow("hba1c 47") << "hba1c" << 47.0 << "Prediabetes";
        QTest::newRow("hba1c 47.1") << "hba1c" << 47.1 << "Diabetes";
        // Zero is treated as an absent measurement and not as a very low one. The glucose row with
        // -1 checks the same for a negative value.
        QTest::newRow("hba1c 0") << "hba1c" << 0.0 << "No record";
        QTest::newRow("glucose 4.4") << "glucose" << 4.4 << "Low";
        QTest::newRow("glucose 5.5") << "glucose" << 5.5 << "Normal";
        QTest::newRow("glucose 7") << "glucose" << 7.0 << "Early Diabetes";
        QTest::newRow("glucose 7.1") << "glucose" << 7.1 << "Diabetic";
        QTest::newRow("glucose -1") << "glucose" << -1.0 << "No record";
    }
    void captions() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, caption);
        // The kind column chooses the function under test, and anything other than "hba1c" goes to
        // the glucose captions.
        QCOMPARE(kind == "hba1c" ? hba1cCaption(value) : bloodGlucoseCaption(value), caption);
    }

    // The needle stands in its band while the caption follows its own rule.
    void captionsOfTheLatestClinicValues() {
        models::SeriesMap series;
        series.insert("BGO", measure({"2023-01-01 09:00:00"}, {8.0}));
        series.insert("CLO", measure({"2023-01-01 09:00:00"}, {6.95}));
        series.insert("ACR", measure({"2023-01-01 09:00:00"}, {1.2}));
        series.insert("eGFR", measure({"2023-01-01 09:00:00"}, {89.9}));
        const HealthProgressData data = deriveHealthProgress({}, series, {}, false);
        QCOMPARE(cardOf(data, Measure::BloodGlucose)->dial.caption, QStringLiteral("Diabetic"));
        QCOMPARE(cardOf(data, Measure::Cholesterol)->dial.caption, QStringLiteral("High"));
        QCOMPARE(cardOf(data, Measure::Acr)->dial.caption, QStringLiteral("Normal buminuria"));
        QCOMPARE(cardOf(data, Measure::Egfr)->dial.caption, QStringLiteral("Stage 2"));
        // No observations were passed, so there is nothing to compute a BMI from, yet its card is
        // still present and says so.
        QCOMPARE(cardOf(data, Measure::Bmi)->dial.caption, QStringLiteral("No record"));
    }

    void hba1cInPercent() {
        models::SeriesMap series;
        series.insert("HbA1c", measure({"2023-01-01 09:00:00", "2023-02-01 09:00:00"}, {48, 53}));
        // The card is copied out within this statement. cardOf points into the temporary result,
        // which is destroyed at the end of the full expression, so keeping the pointer would leave
        // it dangling.
        const ChartCard percent =
            *cardOf(deriveHealthProgress({}, series, {}, true), Measure::HbA1c);
        // The usual conversion, about 0.0915 × value + 2.15, turns 48 into 6.54 and 53 into 7.0
        // after rounding to two decimals. The card's own values and its chart's values must both
        // be converted.
        QCOMPARE(percent.values, (QList<double>{6.54, 7.0}));
        QCOMPARE(percent.chart.values, (QList<double>{6.54, 7.0}));
        // The percent thresholds are a list of their own, in the same descending order as the
        // mmol/mol ones below. They are not those numbers converted: 42 would come to about 6.0,
        // while the list has 5.7.
        QCOMPARE(percent.chart.thresholds, (QList<double>{15, 6.5, 5.7}));
        QCOMPARE(percent.chart.yAxisValues.first(), 4.0);
        QCOMPARE(percent.chart.yAxisValues.last(), 15.0);
        QCOMPARE(percent.title, QStringLiteral("HbA1c (mmol/mol)"));
        QCOMPARE(*percent.dial.currentValue, 53.0); // the dial stays in mmol/mol
        const ChartCard mmol = *cardOf(deriveHealthProgress({}, series, {}, false), Measure::HbA1c);
        QCOMPARE(mmol.values, (QList<double>{48, 53}));
        QCOMPARE(mmol.chart.thresholds, (QList<double>{140, 48, 42}));
        QCOMPARE(mmol.chart.yAxisValues.first(), 20.0);
    }

    // No height, a height of 0 or entries that are not numbers: nothing is
    // computed against them, and the dials read "No record".
    void missingOrZeroHeight_data() {
        QTest::addColumn<QString>("heights");
        QTest::newRow("none") << "";
        // The last height decides even when it is unusable. The earlier 170 is not used in its
        // place, and a division by zero must not reach the lists.
        QTest::newRow("zero") << "170,0";
        QTest::newRow("not a number") << "tall";
    }
    void missingOrZeroHeight() {
        QFETCH(QString, heights);
        const HealthProgressData data = deriveHealthProgress(
            {}, {}, observations(heights, "70,72", "90", "20240101T101010,20240102T101010"), false);
        // The weights and the waist are valid in each row, so the height alone must empty the
        // lists and leave the optionals unset.
        QVERIFY(data.bmiList.isEmpty());
        QVERIFY(data.ratioList.isEmpty());
        QVERIFY(!data.latestBmi);
        QVERIFY(!data.latestRatioText);
        // The summary still has its BMI entry, filled with the words the dial shows, so a reader
        // of the map need not handle a missing key.
        QCOMPARE(data.bmiSummary.value("BMI"), QStringLiteral("No record"));
        const ChartCard *bmi = cardOf(data, Measure::Bmi);
        QVERIFY(bmi->values.isEmpty());
        QCOMPARE(bmi->dial.caption, QStringLiteral("No record"));
        // With a waist entry the ratio card stays, with nothing to show.
        const ChartCard *ratio = cardOf(data, Measure::WaistToHeight);
        QVERIFY(ratio);
        QVERIFY(ratio->values.isEmpty());
        QCOMPARE(ratio->dial.caption, QStringLiteral("No record"));
    }

    void cardsInPageOrder() {
        // With no input at all the page still has its six cards, each with an empty value list, so
        // the layout does not depend on there being data.
        const HealthProgressData data = deriveHealthProgress({}, {}, {}, false);
        QStringList titles, assets;
        for (const ChartCard &card : data.cards) {
            titles.append(card.title);
            assets.append(card.audioAsset);
            QVERIFY(card.values.isEmpty());
        }
        // Without a waist entry there is no waist-to-height card.
        QCOMPARE(titles, (QStringList{"Body Mass Index (kg/m\u00B2)", "Blood Glucose (mmol/L)",
                                      "Total Cholesterol (mmol/L)", "HbA1c (mmol/mol)",
                                      "ACR (mg/mmol)", "eGFR mL/min/1.73m\u00B2"}));
        // Titles and assets are gathered in the same loop, so position i in both lists is the same
        // card. Moving a card means moving its entry in both.
        QCOMPARE(assets, (QStringList{"bmi_chart.mp3", "blood_glucose_chart.mp3",
                                      "total_cholesterol_chart.m4a", "HbA1c_chart.m4a",
                                      "ACR_chart.m4a", "eGFR_chart.m4a"}));
        QVERIFY(data.cards.first().bmiSummary);
    }

    void genderPicksTheRatioBounds_data() {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("innerBound");
        QTest::newRow("Female") << "Female"
                                << "Female" << 0.58;
        // The text before the hyphen is stripped: "gender-Female" gives the word "Female" and the
        // same bounds as the plain form.
        QTest::newRow("prefixed") << "gender-Female"
                                  << "Female" << 0.58;
        QTest::newRow("Male") << "Male"
                              << "Male" << 0.63;
        // Without a gender the word stays empty, while the bounds are those used for "Male".
        QTest::newRow("empty") << ""
                               << "" << 0.63;
    }
    void genderPicksTheRatioBounds() {
        QFETCH(QString, gender);
        QFETCH(QString, word);
        QFETCH(double, innerBound);
        const HealthProgressData data = deriveHealthProgress(
            {{"gender", gender}}, {}, observations("180", "80", "90", "20240101T101010"), false);
        QCOMPARE(data.genderWord, word);
        QVERIFY(data.classificationHint.contains(word + "s\n("));
        const ChartCard *ratio = cardOf(data, Measure::WaistToHeight);
        QCOMPARE(ratio->chart.thresholds[1], innerBound);
        QVERIFY(ratio->chart.isRatio);
        // The ratio scale starts at 0, so the sizes of the first four dial segments add up to the
        // value where the fourth ends. That must equal the chart's second threshold, or dial and
        // chart would draw the boundary in different places. The comparison is approximate because
        // the sum of such fractions is not exact in binary.
        double bound = 0;
        for (qsizetype i = 0; i < 4; ++i)
            bound += ratio->dial.config.segments[i].size;
        QVERIFY(qFuzzyCompare(bound, innerBound));
    }

    // ---- Dials ----------------------------------------------------------------

    void everyDialCoversItsScale_data() {
        QTest::addColumn<int>("measure");
        QTest::addColumn<QString>("gender");
        // The measures are walked as the numbers 0 to measureCount - 1 and cast back in the test,
        // so the enumerators must stay contiguous from 0 and the count must follow them.
        for (int m = 0; m < measureCount; ++m)
            QTest::addRow("%d", m) << m << "Male";
        // The loop uses "Male" throughout. The ratio dial has other segment sizes for "Female", so
        // those need a row of their own to be checked.
        QTest::newRow("ratio female") << int(Measure::WaistToHeight) << "Female";
    }
    void everyDialCoversItsScale() {
        QFETCH(int, measure);
        QFETCH(QString, gender);
        const DialConfig config = dialConfig(Measure(measure), gender);
        // Throws when the sizes do not add up to the scale, so reaching the next line is the
        // check.
        checkSegments(config);
        // Each segment must begin in the colour the previous one ended with, or the dial's arc
        // would show a jump at the boundary.
        for (qsizetype i = 1; i < config.segments.size(); ++i)
            QCOMPARE(config.segments[i].startColour, config.segments[i - 1].endColour);
        // On the other dials the arc runs from green at the low end to red at the high end. For
        // eGFR a high value is the good one, so the two end colours change places.
        const bool egfr = Measure(measure) == Measure::Egfr;
        QCOMPARE(config.segments.first().startColour, egfr ? 0xFFE64949u : 0xFF9FE649u);
        QCOMPARE(config.segments.last().endColour, egfr ? 0xFF9FE649u : 0xFFE64949u);
    }

    void acrBandsInClinicalOrder() {
        QStringList labels;
        for (const DialSegment &segment : dialConfig(Measure::Acr).segments)
            labels.append(segment.label);
        QCOMPARE(labels,
                 (QStringList{"Normoal buminuria", "Microal buminuria", "Macroal buminuria"}));
    }

    void segmentCheck() {
        DialConfig config = dialConfig(Measure::Bmi);
        // The BMI scale runs from 10 to 50, so the sizes must total 40. With 9.99 in place of 10
        // they total 39.99, which is 0.01 short and outside the tolerance.
        config.segments.last().size = 9.99;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, checkSegments(config));
        // The macro above checks only the type of the exception. The second call is there to read
        // its message, and it is known to throw because the macro has just passed with the same
        // config.
        try {
            checkSegments(config);
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Total segment size must equal (Max Size - Min Size)"));
        }
        config.segments.last().size = 10.0009; // within 0.001
        // The total is now 40.0009, and the test passes if nothing is thrown.
        checkSegments(config);
    }

    void needlePositions_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rotation");
        // The scale covers half a turn, from 1.5 pi to 2.5 pi: rotation = 1.5 pi + (value - 10) /
        // 40 × pi. For 30 that is 1.5 pi + 0.5 pi = 2 pi.
        QTest::newRow("min") << 10.0 << 1.5 * pi;
        QTest::newRow("middle") << 30.0 << 2 * pi;
        QTest::newRow("max") << 50.0 << 2.5 * pi;
        // Values outside the scale are held at its ends, so -4 points where 10 does and 80 where
        // 50 does, and the needle does not leave the arc.
        QTest::newRow("below") << -4.0 << 1.5 * pi;
        QTest::newRow("above") << 80.0 << 2.5 * pi;
    }
    void needlePositions() {
        QFETCH(double, value);
        QFETCH(double, rotation);
        QVERIFY(qFuzzyCompare(needleRotation(dialConfig(Measure::Bmi), value), rotation));
    }

    void valueTexts() {
        QCOMPARE(dialValueText(24.571, 2), QStringLiteral("24.57"));
        // The number of decimals is kept within 0 to 20. Here -3 becomes 0, which rounds 24.571 to
        // "25"; the next line asks for 25 decimals and gets 20.
        QCOMPARE(dialValueText(24.571, -3), QStringLiteral("25"));
        QCOMPARE(dialValueText(1.5, 25).size(), 22); // "1." and 20 decimals
        // This text has one decimal, while the chart values made from the same 48 keep two, 6.54.
        QCOMPARE(unitConvertHbA1c(48), QStringLiteral("6.5"));
    }

    void scaleLabels() {
        const double s = 200;
        const QList<DialScaleLabel> bmi = dialScaleLabels(dialConfig(Measure::Bmi), s);
        QStringList texts;
        for (const DialScaleLabel &label : bmi)
            texts.append(label.text);
        QCOMPARE(texts, (QStringList{"10", "15", "20", "25", "30", "35", "40", "45", "50"}));
        // 25 and below stand on the 0.46 column, 30 and above on 0.455.
        QVERIFY(qFuzzyCompare(bmi[3].offset.x(), s * (0.46 - 0.66 * std::cos(pi * 15 / 40))));
        QVERIFY(qFuzzyCompare(bmi[4].offset.x(), s * (0.455 - 0.66 * std::cos(pi * 20 / 40))));
        QVERIFY(qFuzzyCompare(bmi[0].offset.y(), s * 0.48));

        texts.clear();
        // Steps of 0.1 are not exact in binary, so adding them up may end slightly beside 0.8. The
        // last label must still appear, once, and each text must show a single decimal.
        for (const DialScaleLabel &label : dialScaleLabels(dialConfig(Measure::WaistToHeight), s))
            texts.append(label.text);
        QCOMPARE(texts,
                 (QStringList{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}));

        const QList<DialScaleLabel> hba1c = dialScaleLabels(dialConfig(Measure::HbA1c), s);
        // Thirteen labels for 20 to 140 in steps of 10, followed by two percent labels for the
        // ends of the scale. The percent labels come last, at indexes 13 and 14, and have fixed
        // places.
        QCOMPARE(hba1c.size(), 15);
        QCOMPARE(hba1c[13].text, QStringLiteral("4.0%"));
        QCOMPARE(hba1c[13].offset, QPointF(0.115 * s, 0.475 * s));
        QCOMPARE(hba1c[14].text, QStringLiteral("15.0%"));

        // A scale the step does not divide gets its maximum as well.
        DialConfig odd{0, 7, 2, false, {}, 1, false, {{"a", 7, 0, 0}}};
        const QList<DialScaleLabel> labels = dialScaleLabels(odd, s);
        QCOMPARE(labels.size(), 5);
        QCOMPARE(labels.last().text, QStringLiteral("7"));
        QCOMPARE(labels.last().offset, QPointF(0.825 * s, 0.475 * s));
    }

    void separatorsAndLegendRows() {
        const QList<double> angles = separatorAngles(dialConfig(Measure::HbA1c));
        QCOMPARE(angles.size(), 4);
        // The second separator is the boundary at 42: (42 - 20) / 120 = 22 / 120 of the half turn.
        // These angles run from pi to 2 pi, a quarter turn behind the needle's rotations for the
        // same values, so the two cannot be mixed.
        QVERIFY(qFuzzyCompare(angles[1], pi * (1 + 22.0 / 120)));
        QVERIFY(qFuzzyCompare(angles.last(), 2 * pi));
        // Four or five entries stay on one row. With six or seven the first three make a row and
        // the rest go below, so seven splits into three and four.
        QCOMPARE(legendRows(6), (QList<QList<int>>{{0, 1, 2}, {3, 4, 5}}));
        QCOMPARE(legendRows(7), (QList<QList<int>>{{0, 1, 2}, {3, 4, 5, 6}}));
        QCOMPARE(legendRows(5), (QList<QList<int>>{{0, 1, 2, 3, 4}}));
        QCOMPARE(legendRows(4), (QList<QList<int>>{{0, 1, 2, 3}}));
    }

    // ---- Line chart --------------------------------------------------------------

    void xPositionsFromDates() {
        const LineChartModel model(
            {5, 6, 7}, {"2023-01-01 23:30:00", "2023-01-03", "2023-01-10T23:00:00"}, {0, 5, 10});
        // An x is the number of calendar days since the first date, with the time of day ignored.
        // From 23:30 on 1 January to 3 January is therefore 2, although less than 48 hours pass.
        // The three accepted ways of writing a date are mixed on purpose.
        QCOMPARE(model.points(), (QList<QPointF>{{0, 5}, {2, 6}, {9, 7}}));
        QCOMPARE(model.maxX(), 9.0);
        QCOMPARE(model.dayList().size(), 10);
        QCOMPARE(model.bottomInterval(), 5.0);
        // Labels stand at multiples of the interval, and the last day gets one even though 9 is
        // not a multiple of 5.
        QCOMPARE(model.bottomLabelPositions(), (QList<double>{0, 5, 9}));
        QCOMPARE(model.bottomTitle(0), std::optional<QString>("2023-1-1"));
        QCOMPARE(model.bottomTitle(5), std::optional<QString>("2023-1-6"));
        QCOMPARE(model.bottomTitle(9), std::optional<QString>("2023-1-10"));
        // The day list has indexes 0 to 9. A position outside it yields no title instead of a read
        // past the end.
        QCOMPARE(model.bottomTitle(10), std::nullopt);
        QCOMPARE(model.bottomTitle(-1), std::nullopt);
        // The span counts the full times: 8 days and 23.5 hours.
        QCOMPARE(model.spanDays(), 8);
    }

    // The times of a chart's points: the usual forms are read as written, in
    // UTC; a day that is not in the calendar is no time.
    void pointTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDate>("day");
        // The expected moment is fixed in UTC, so the result does not depend on the time zone of
        // the machine running the test.
        const QDateTime morning(QDate(2023, 4, 12), QTime(9, 30, 15), Qt::UTC);
        QTest::newRow("blank") << "2023-04-12 09:30:15" << morning << QDate(2023, 4, 12);
        QTest::newRow("T") << "2023-04-12T09:30:15" << morning << QDate(2023, 4, 12);
        QTest::newRow("blanks around") << " 2023-04-12 09:30:15 " << morning << QDate(2023, 4, 12);
        QTest::newRow("date alone") << "2023-04-12"
                                    << QDateTime(QDate(2023, 4, 12), QTime(0, 0), Qt::UTC)
                                    << QDate(2023, 4, 12);
        QTest::newRow("last second of a leap day")
            << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC)
            << QDate(2024, 2, 29);
        // Default-constructed values stand for "no time". The time of day in this text is valid,
        // so the calendar check alone must reject it, and the day must not roll over into March.
        QTest::newRow("day 30 of February") << "2023-02-30 09:30:15" << QDateTime() << QDate();
        QTest::newRow("month 13") << "2023-13-01 09:30:15" << QDateTime() << QDate();
    }
    void pointTimes() {
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        QFETCH(QDate, day);
        QCOMPARE(dateTimeOf(text), moment);
        QCOMPARE(datePart(text), day);
    }

    // Which bottom labels show, for spans of 10, 90, 400 and 500 days.
    void bottomLabels_data() {
        QTest::addColumn<int>("span");
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("10") << 10 << QList<double>{0, 5, 10}
                            << QStringList{"2022-1-1", "2022-1-6", "2022-1-11"};
        // Some positions carry a blank label. At 90 days both are blank, and at 400 only the first
        // shows, while at 500 each one shows. Day 500 after 2022-01-01 is 2023-05-16, that is 365
        // days and then 135 more.
        QTest::newRow("90") << 90 << QList<double>{0, 90} << QStringList{"", ""};
        QTest::newRow("400") << 400 << QList<double>{0, 365, 400}
                             << QStringList{"2022-1-1", "", ""};
        QTest::newRow("500") << 500 << QList<double>{0, 365, 500}
                             << QStringList{"2022-1-1", "2023-1-1", "2023-5-16"};
    }
    void bottomLabels() {
        QFETCH(int, span);
        QFETCH(QList<double>, positions);
        QFETCH(QStringList, shown);
        const QDate first(2022, 1, 1);
        // Both points are at noon, so the time between them is a whole number of days and
        // spanDays, which counts full times, equals the span.
        const LineChartModel model({1, 2},
                                   {first.toString(Qt::ISODate) + " 12:00:00",
                                    first.addDays(span).toString(Qt::ISODate) + " 12:00:00"},
                                   {0, 10});
        QCOMPARE(model.spanDays(), span);
        QCOMPARE(model.bottomLabelPositions(), positions);
        QStringList texts;
        // A missing title and an empty one both become "" here, so the test does not tell them
        // apart.
        for (double x : positions)
            texts.append(model.bottomTitle(x).value_or(QString()));
        QCOMPARE(texts, shown);
    }

    // Values and dates that differ in number: one point per date, the last
    // with the last value; a date without a value or that is not a date is
    // left out. Nothing is read past a list's end.
    void unequalLists_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<QPointF>>("points");
        const QStringList three{"2023-01-01", "2023-01-02", "2023-01-04"};
        // The third date takes the fourth value, 4, and the 3 is not drawn.
        QTest::newRow("more values")
            << QList<double>{1, 2, 3, 4} << three << QList<QPointF>{{0, 1}, {1, 2}, {3, 4}};
        // The last date takes the last value only when there are enough values to reach it. Here
        // dates two and three have none, and the 1 is not repeated for them.
        QTest::newRow("fewer values") << QList<double>{1} << three << QList<QPointF>{{0, 1}};
        QTest::newRow("no values") << QList<double>{} << three << QList<QPointF>{};
        QTest::newRow("no dates") << QList<double>{1, 2} << QStringList{} << QList<QPointF>{};
        // The value 2 goes out with its unreadable date, and 3 keeps its own date at x = 3.
        QTest::newRow("bad date") << QList<double>{1, 2, 3}
                                  << QStringList{"2023-01-01", "later", "2023-01-04"}
                                  << QList<QPointF>{{0, 1}, {3, 3}};
    }
    void unequalLists() {
        QFETCH(QList<double>, values);
        QFETCH(QStringList, dates);
        QFETCH(QList<QPointF>, points);
        const LineChartModel model(values, dates, {0, 10});
        QCOMPARE(model.points(), points);
        // pointDates runs parallel to points, so entries that were left out must be missing from
        // both.
        QCOMPARE(model.pointDates().size(), points.size());
        // The titles are thrown away: asking for each one checks that no label position leads
        // outside the lists, even in a model without points.
        for (double x : model.bottomLabelPositions())
            (void)model.bottomTitle(x);
    }

    void leftLabels() {
        const LineChartModel ratio({0.5}, {"2023-01-01"},
                                   {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
        QStringList texts;
        for (const auto &[value, text] : ratio.leftLabels(true))
            texts.append(text);
        QCOMPARE(texts,
                 (QStringList{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}));
        const LineChartModel bmi({25}, {"2023-01-01"}, {10, 15, 20, 25, 30, 35, 40, 45, 50});
        // The axis starts 1 below its lowest value, 10, and ends exactly at its highest, without a
        // margin there.
        QCOMPARE(bmi.minY(), 9.0);
        QCOMPARE(bmi.maxY(), 50.0);
        texts.clear();
        for (const auto &[value, text] : bmi.leftLabels(false))
            texts.append(text);
        QCOMPARE(texts, (QStringList{"10", "15", "20", "25", "30", "35", "40", "45", "50"}));
        // A whole number keeps one decimal, "7.0", while other values show the digits they have,
        // without padding.
        QCOMPARE(standardDecimalText(7), QStringLiteral("7.0"));
        QCOMPARE(standardDecimalText(6.54), QStringLiteral("6.54"));
    }

    void gradientColours() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lerpGradient({}, {}, 0.5));
        try {
            lerpGradient({}, {}, 0.5);
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("\"colors\" is empty."));
        }
        // With a single colour there is nothing to blend, so it is returned for any position, even
        // one beyond its stop.
        QCOMPARE(lerpGradient({Qt::red}, {0.3}, 0.9), QColor(Qt::red));
        const QList<QColor> colours{QColor(0, 0, 0), QColor(200, 100, 0), QColor(0, 0, 200)};
        const QList<double> stops{0.1, 0.4, 0.9};
        QCOMPARE(lerpGradient(colours, stops, 0.05), colours[0]);
        // 0.25 is halfway between the stops 0.1 and 0.4, so each channel is the mean of the two
        // colours: (100, 50, 0). The comparison uses the 8-bit rgb() because QColor stores 16 bits
        // a channel, and a blended value may differ in the lower ones.
        QCOMPARE(lerpGradient(colours, stops, 0.25).rgb(), QColor(100, 50, 0).rgb());
        QCOMPARE(lerpGradient(colours, stops, 0.95), colours[2]);
        // Stops that do not match are spread evenly: 0, 0.5, 1.
        QCOMPARE(lerpGradient(colours, {0.2}, 0.75).rgb(), QColor(100, 50, 100).rgb());
    }

    // ---- Card boxes ----------------------------------------------------------------

    void cardBoxes_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSizeF>("dialPanel");
        QTest::addColumn<QSizeF>("chartBox");
        // The heights of the boxes are fractions of the width too. The window's height only helps
        // to choose the class: at a width of 1100, a height of 480 gives 0.57 where 600 gives
        // 0.63.
        QTest::newRow("499") << 499.0 << 873.0 << QSizeF(0.85 * 499, 0.52 * 499)
                             << QSizeF(0.85 * 499, 0.58 * 499);
        QTest::newRow("1029") << 1029.0 << 873.0 << QSizeF(0.85 * 1029, 0.52 * 1029)
                              << QSizeF(0.85 * 1029, 0.48 * 1029);
        // The wide class begins at exactly 1030. One pixel less, in the row above, still gives the
        // 0.85 panels.
        QTest::newRow("1030") << 1030.0 << 873.0 << QSizeF(0.63 * 1030, 0.46 * 1030)
                              << QSizeF(0.63 * 1030, 0.46 * 1030);
        QTest::newRow("1100x480") << 1100.0 << 480.0 << QSizeF(0.57 * 1100, 0.46 * 1100)
                                  << QSizeF(0.57 * 1100, 0.46 * 1100);
        QTest::newRow("1100x600") << 1100.0 << 600.0 << QSizeF(0.63 * 1100, 0.46 * 1100)
                                  << QSizeF(0.63 * 1100, 0.46 * 1100);
    }
    void cardBoxes() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSizeF, dialPanel);
        QFETCH(QSizeF, chartBox);
        QCOMPARE(dialSingleRowSize(width, height), dialPanel);
        QCOMPARE(chartSingleRowSize(width, height), chartBox);
        QCOMPARE(chartsCombinedRowSize(width), QSizeF(0.385 * width, 0.26 * width));
        QCOMPARE(dialPartialRowSize(width), QSizeF(0.39 * width, 0.26 * width));
        // Beside the side menu the class stays the window's and the sizes
        // are fractions of the area.
        const double area = width - 265;
        // For a window of 1030 the area is 765, and the panel is 0.63 × 765 wide; choosing the
        // class by the area would give 0.85 × 765. Dividing by the width recovers the fraction
        // from the row, and QSizeF compares approximately, which absorbs the rounding.
        QCOMPARE(dialSingleRowSize(width, height, area),
                 QSizeF(dialPanel.width() / width * area, dialPanel.height() / width * area));
        QCOMPARE(chartSingleRowSize(width, height, area),
                 QSizeF(chartBox.width() / width * area, chartBox.height() / width * area));
    }

    // ---- Points drawn ----------------------------------------------------------------

    // A line of many points is drawn with at most four a pixel column: the
    // first, the lowest, the highest and the last of each, in order.
    void pointsReducedToColumns_data() {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QPointF>>("drawn");
        // Five points are within the limit of 4 × 2, so they come back unchanged.
        const QList<QPointF> few{{0, 1}, {1, 2}, {2, 3}, {3, 1}, {9, 5}};
        QTest::newRow("no more than four a column") << few << 2 << few;
        QList<QPointF> crowded;
        // The y values 7i mod 10 run through 0 to 9 once each in mixed order, so the column has
        // one clear lowest and one clear highest point, and neither is where a sorted list would
        // put it.
        for (int i = 0; i < 10; ++i)
            crowded.append({i * 0.1, double((i * 7) % 10)});
        crowded.append({1, 4});
        crowded.append({10, 3});
        // Two columns of 5 days: the first holds x 0 to 1 with y 0 7 4 1 8 5 2
        // 9 6 3 4: first and lowest (0, 0), highest (0.7, 9), last (1, 4).
        QTest::newRow("crowded column")
            << crowded << 2 << QList<QPointF>{{0, 0}, {0.7, 9}, {1, 4}, {10, 3}};
        // A flat line of 1001 points with one peak in the middle. Simple thinning, such as keeping
        // every tenth point from an unlucky start, could lose that peak.
        QList<QPointF> steady;
        for (int i = 0; i <= 1000; ++i)
            steady.append({double(i), i == 500 ? 50.0 : 1.0});
        // Only the bounds below are asked: at most four a column, ends and
        // peak kept.
        QTest::newRow("peak kept") << steady << 100 << QList<QPointF>{};
    }
    void pointsReducedToColumns() {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, columns);
        QFETCH(QList<QPointF>, drawn);
        // The range ends at the last point's x, and the fallback of 1 keeps last() from being
        // called on an empty list.
        const QList<QPointF> reduced =
            reduceToColumns(points, 0, points.isEmpty() ? 1 : points.last().x(), columns);
        // An empty expectation means that the row has no exact list to compare and only the
        // general checks apply.
        if (!drawn.isEmpty())
            QCOMPARE(reduced, drawn);
        QVERIFY(reduced.size() <= std::max(points.size(), 4 * qsizetype(columns)));
        // Points must stay in time order, or the drawn line would run backwards. Equal x values
        // are allowed.
        QVERIFY(std::is_sorted(reduced.begin(), reduced.end(),
                               [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }));
        if (!points.isEmpty()) {
            QCOMPARE(reduced.first(), points.first());
            QCOMPARE(reduced.last(), points.last());
            const auto byY = [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); };
            // Only the heights are compared, because the same extreme can occur at several x: in
            // the steady row the lowest value, 1, is shared by all points but the peak.
            QCOMPARE(std::max_element(reduced.begin(), reduced.end(), byY)->y(),
                     std::max_element(points.begin(), points.end(), byY)->y());
            QCOMPARE(std::min_element(reduced.begin(), reduced.end(), byY)->y(),
                     std::min_element(points.begin(), points.end(), byY)->y());
        }
    }
};

// Starts the tests without creating an application object, so the slots must keep to code that
// needs none, such as the data and geometry functions, and must not create widgets. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestHealthSeries)
#include "test_health_series.moc"
