// The charts page's controls, drawn offscreen: the dial's band, needle and
// legend read from its pixels, the cards' three states, the line chart's
// view switch and category names, the blood-pressure card, and the page's
// layouts, unit switch and spoken explanations.
#include "charts_fixture.h"
#include "fake_audio.h"

#include "medical/medical_loader.h"

#include "screens/health/chart_cards.h"
#include "screens/health/title_audio_icons.h"
#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/theme.h"
#include "utils/touch_finger_markdown.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/blood_pressure_chart.h"
#include "widgets/customized_line_chart.h"
#include "widgets/dial_gauge.h"

#include <models/providers/app_state.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QLabel>
#include <QXYSeries>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>

using namespace plovar;
using namespace plovar::test;

namespace {

constexpr double pi = std::numbers::pi;

QImage render(QWidget &widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// A point of the dial at an angle (clockwise from pointing right) and a
// distance from the circle's centre, in the widget's pixels.
QPoint onDial(const PrettyDialNew &dial, double angle, double radius) {
    const QRectF area = dial.dialArea();
    const QPointF centre(area.left() + dial.size() / 2, area.top() + dial.size() / 2);
    return (centre + radius * QPointF(std::cos(angle), std::sin(angle))).toPoint();
}

bool greenish(QRgb pixel) {
    return qGreen(pixel) > 180 && qRed(pixel) < 190;
}
bool reddish(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 110;
}
bool blackish(QRgb pixel) {
    return qGray(pixel) < 60;
}

DialReading readingOf(Measure measure, std::optional<double> value, const QString &caption = "x") {
    return {dialConfig(measure), value, caption, 12};
}

ChartCard cardWith(int count) {
    ChartCard card;
    card.measure = Measure::BloodGlucose;
    card.title = "Blood Glucose (mmol/L)";
    card.audioAsset = "blood_glucose_chart.mp3";
    for (int i = 0; i < count; ++i) {
        card.values.append(5 + i);
        card.chart.values.append(5 + i);
        card.chart.dates.append(QDate(2023, 1, 1 + i).toString(Qt::ISODate));
    }
    card.chart.thresholds = {25, 7, 5.5, 4.4};
    card.chart.yAxisValues = {0, 5, 10, 15, 20, 25};
    card.chart.categoryNames = {"Diabetic", "Early Diabetes", "Normal", "Low"};
    card.dial = readingOf(Measure::BloodGlucose, count ? std::optional(5.0 + count) : std::nullopt);
    return card;
}

// What of a chart's data line a text at `rect` (in the chart's coordinates)
// covers: a dot, or a piece of the line between two, as the line is drawn;
// empty when it covers none.
QString coveredOfTheLine(const CustomizedLineChart *chart, const QRect &rect) {
    QList<QPointF> line;
    for (const QPointF &point : chart->view()->drawnPoints())
        line.append(chart->view()->positionOf(point) + chart->view()->pos());
    const QRectF text(rect);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (QRectF(line[i] - QPointF(6, 6), QSizeF(12, 12)).intersects(text))
            return QStringLiteral("the dot at %1, %2").arg(line[i].x()).arg(line[i].y());
        if (i + 1 == line.size())
            break;
        const QLineF piece(line[i], line[i + 1]);
        for (double t = 0; t <= 1; t += 0.5 / std::max(1.0, piece.length())) {
            if (text.contains(piece.pointAt(t)))
                return QStringLiteral("the line at %1, %2")
                    .arg(piece.pointAt(t).x())
                    .arg(piece.pointAt(t).y());
        }
    }
    return {};
}

struct LogRecorder {
    LogRecorder() {
        saved = shellServices();
        shellServices().writeLogData = [this](const QString &, const solid_oidc::AuthData &,
                                              const QString &category, const QString &subject,
                                              const QString &activity) {
            entries.append(category + "|" + subject + "|" + activity);
        };
    }
    ~LogRecorder() { shellServices() = saved; }
    ShellServices saved;
    QStringList entries;
};

} // namespace

class TestChartsWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyAppTheme(*qApp); }
    void cleanup() {
        models::AppState::instance().setShowHbA1cPercent(false);
        setAnyAudioPlaying(false);
    }

    // ---- Dial ----------------------------------------------------------------

    // The band's colour at both ends: green at the minimum and red at the
    // maximum, the other way round for eGFR, whose low values are the bad end.
    void bandColourAtBothEnds_data() {
        QTest::addColumn<int>("measure");
        QTest::addColumn<bool>("greenFirst");
        QTest::newRow("bmi") << int(Measure::Bmi) << true;
        QTest::newRow("acr") << int(Measure::Acr) << true;
        QTest::newRow("hba1c") << int(Measure::HbA1c) << true;
        QTest::newRow("egfr") << int(Measure::Egfr) << false;
    }
    void bandColourAtBothEnds() {
        QFETCH(int, measure);
        QFETCH(bool, greenFirst);
        PrettyDialNew dial(readingOf(Measure(measure), std::nullopt), 300);
        const QImage image = render(dial);
        const QRgb left = image.pixel(onDial(dial, 1.03 * pi, 150));
        const QRgb right = image.pixel(onDial(dial, 1.97 * pi, 150));
        QVERIFY2(greenFirst ? greenish(left) : reddish(left), qPrintable(QColor(left).name()));
        QVERIFY2(greenFirst ? reddish(right) : greenish(right), qPrintable(QColor(right).name()));
    }

    // The needle points along its angle from the circle's centre: left at
    // the minimum, up in the middle, right at the maximum, and clamped.
    void needleAngle_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("angle");
        QTest::newRow("min") << 10.0 << pi;
        QTest::newRow("middle") << 30.0 << 1.5 * pi;
        QTest::newRow("max") << 50.0 << 2 * pi;
        QTest::newRow("quarter") << 20.0 << 1.25 * pi;
        QTest::newRow("clamped") << 95.0 << 2 * pi;
    }
    void needleAngle() {
        QFETCH(double, value);
        QFETCH(double, angle);
        PrettyDialNew dial(readingOf(Measure::Bmi, value, QString()), 300);
        const QImage image = render(dial);
        QVERIFY(blackish(image.pixel(onDial(dial, angle, 0.3 * 300))));
        // A quarter turn away, over the band, there is no needle.
        const double away = angle < 1.75 * pi ? angle + 0.25 * pi : angle - 0.25 * pi;
        QVERIFY(!blackish(image.pixel(onDial(dial, away, 0.3 * 300))));
    }

    // The ACR dial runs in clinical order: a normal value stands at the green
    // end, a high one at the red end, each with its word.
    void acrInClinicalOrder() {
        const HealthProgressData low =
            deriveHealthProgress({}, {{"ACR", {{1.0}, {"2023-01-01 09:00:00"}, "1"}}}, {}, false);
        const HealthProgressData high =
            deriveHealthProgress({}, {{"ACR", {{30.0}, {"2023-01-01 09:00:00"}, "30"}}}, {}, false);
        for (const auto &[data, green, word] : {std::tuple{low, true, "Normal buminuria"},
                                                std::tuple{high, false, "Macroal buminuria"}}) {
            const DialReading reading = data.cards[4].dial;
            QCOMPARE(reading.caption, QString(word));
            PrettyDialNew dial(reading, 300);
            const QImage image = render(dial);
            const double angle = needleRotation(reading.config, *reading.currentValue) - pi / 2;
            const QRgb band = image.pixel(onDial(dial, angle, 150));
            QVERIFY2(green ? greenish(band) : reddish(band), qPrintable(QColor(band).name()));
        }
    }

    void dialTexts() {
        PrettyDialNew bmi(readingOf(Measure::Bmi, 24.571, "Normal"), 200);
        QCOMPARE(bmi.centreTexts(), (QStringList{"Normal", "24.57 kg/m\u00B2"}));
        PrettyDialNew hba1c(readingOf(Measure::HbA1c, 48, "Diabetes"), 200);
        QCOMPARE(hba1c.centreTexts(), (QStringList{"Diabetes", "48.0 mmol/mol", "6.5%"}));
        PrettyDialNew empty(readingOf(Measure::Acr, std::nullopt, "No record"), 200);
        QCOMPARE(empty.centreTexts(), QStringList{"No record"});
        DialReading broken = readingOf(Measure::Bmi, 20);
        broken.config.segments.removeLast();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PrettyDialNew(broken, 200));
    }

    // ---- Cards ----------------------------------------------------------------

    void cardShowsWhatItsValuesAllow_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("desktop");
        for (int count : {0, 1, 2}) {
            QTest::addRow("%d mobile", count) << count << false;
            QTest::addRow("%d desktop", count) << count << true;
        }
    }
    void cardShowsWhatItsValuesAllow() {
        QFETCH(int, count);
        QFETCH(bool, desktop);
        const ChartCard card = cardWith(count);
        QPointer<CustomizedLineChart> chart = new CustomizedLineChart(card.chart, 1200);
        AudioExplanation audio(card.audioAsset);
        ChartsCard widget(desktop ? ChartsCard::Layout::Desktop : ChartsCard::Layout::Mobile, card,
                          chart, &audio, {}, desktop ? 1200 : 414, 873);
        QCOMPARE(widget.findChild<QLabel *>("cardTitle")->text(), card.title);
        QVERIFY(widget.findChild<AudioIconWithTooltip *>());
        QCOMPARE(widget.dial() != nullptr, count >= 1);
        QCOMPARE(widget.findChildren<PrettyDialNew *>().size(), count >= 1 ? 1 : 0);
        QCOMPARE(widget.lineChart() != nullptr, count >= 2);
        QCOMPARE(chart.isNull(), count < 2);
        QVERIFY(!widget.findChild<TouchFingerOvalMarkdown *>());
        if (count >= 1)
            QCOMPARE(widget.dial()->size(), (desktop ? 0.24 * 1200 : 0.43 * 414));
    }

    void onlyTheBmiCardExplainsCurrent() {
        ChartCard card = cardWith(1);
        card.bmiSummary = true;
        ChartsCard widget(ChartsCard::Layout::Mobile, card, nullptr, nullptr,
                          {{"Date", "2024-02-02"}, {"BMI", "25.00"}}, 414, 873);
        QVERIFY(widget.findChild<TouchFingerOvalMarkdown *>());
    }

    void mobileBoxesFollowTheWindow() {
        const ChartCard card = cardWith(2);
        for (const auto &[w, h] :
             {std::pair{1029, 873}, std::pair{1030, 873}, std::pair{1100, 480}}) {
            ChartsCard widget(ChartsCard::Layout::Mobile, card,
                              new CustomizedLineChart(card.chart, w), nullptr, {}, w, h);
            QCOMPARE(widget.findChild<QWidget *>("dialPanel")->width(),
                     int(std::lround(dialSingleRowSize(w, h).width())));
            QCOMPARE(widget.findChild<QWidget *>("chartBox")->size(),
                     QSize(int(std::lround(chartSingleRowSize(w, h).width())),
                           int(std::lround(chartSingleRowSize(w, h).height()))));
        }
    }

    // ---- Line chart ------------------------------------------------------------

    void lineChartViewSwitchAndNames() {
        const ChartCard card = cardWith(3);
        CustomizedLineChart chart(card.chart, 1200);
        chart.resize(369, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QVERIFY(!chart.isShowingDot());
        // The line and, while the dots show, its shadow hold the points drawn.
        const QList<QAbstractSeries *> series = chart.view()->chart()->series();
        auto *shadow = qobject_cast<QXYSeries *>(series.at(0));
        auto *line = qobject_cast<QXYSeries *>(series.at(1));
        const auto drawn = [&] { return chart.view()->drawnPoints(); };
        QVERIFY(!drawn().isEmpty());
        QCOMPARE(line->points(), drawn());
        QCOMPARE(shadow->count(), 0);
        QSignalSpy toggled(&chart, &CustomizedLineChart::showingDotChanged);
        chart.viewSwitch()->click();
        QVERIFY(chart.isShowingDot());
        QVERIFY(shadow->isVisible());
        QCOMPARE(shadow->points(), drawn());
        chart.resize(300, 260);
        QTRY_COMPARE_WITH_TIMEOUT(line->points(), drawn(), 30000);
        QCOMPARE(shadow->points(), drawn());
        chart.viewSwitch()->click();
        QVERIFY(!chart.isShowingDot());
        QCOMPARE(shadow->count(), 0);
        QCOMPARE(line->points(), drawn());
        QCOMPARE(toggled.size(), 2);
        chart.resize(369, 300);
        QCOMPARE(chart.viewSwitch()->toolTip(), QStringLiteral("Toggle dot/line chart"));

        // The names stand 60 px from the left, those the line would cross
        // further along their bounds; none covers the line.
        QCOMPARE(chart.categoryLabels().size(), 4);
        QStringList names;
        QList<int> lefts;
        for (QLabel *label : chart.categoryLabels()) {
            names.append(label->text());
            lefts.append(label->x());
            QVERIFY2(coveredOfTheLine(&chart, label->geometry()).isEmpty(),
                     qPrintable(label->text()));
        }
        QCOMPARE(names, card.chart.categoryNames);
        QCOMPARE(lefts.first(), 60);

        // The tooltip of a point: its value and, under it, its date.
        QCOMPARE(chart.view()->tooltipText(1), QStringLiteral("6.0 \n (2023-01-02)"));
        const QPointF at = chart.view()->positionOf(chart.view()->model().points()[1]);
        QTest::mouseMove(chart.view()->viewport(), (at + QPointF(6, 0)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(chart.view()->hoveredPoint(), std::optional<int>(1), 30000);
    }

    // The dots of the first and the last reading, at the plot's left and
    // right edges, are drawn whole: white inside to their outer half, not
    // cut off by the plot.
    void theDotsAtThePlotsEdgesAreWhole() {
        // The first value between two of the values on the left, clear of their texts.
        LineChartInput input = cardWith(3).chart;
        input.values = {7.5, 6, 8.5};
        CustomizedLineChart chart(input, 1200);
        chart.resize(369, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QImage image = chart.view()->grab().toImage();
        const QList<QPointF> &points = chart.view()->model().points();
        for (const auto &[point, outwards] :
             {std::pair(points.first(), -3.0), std::pair(points.last(), 3.0)}) {
            const QPointF at = chart.view()->positionOf(point) + QPointF(outwards, 0);
            const QRgb pixel = image.pixel((at * image.devicePixelRatio()).toPoint());
            QVERIFY2(qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240,
                     qPrintable(QStringLiteral("%1 of the dot at %2: %3")
                                    .arg(outwards < 0 ? "left" : "right")
                                    .arg(point.x())
                                    .arg(QColor(pixel).name())));
        }
    }

    // However small the chart, its parts keep apart: the view switch from
    // the title row, each category name inside the plot from the others
    // and just above its bound where there is room, the values on the left
    // a line from each other.
    void chartPartsStandApart_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sideMenu");
        QTest::addColumn<bool>("percent");
        QTest::newRow("414") << 414 << 0 << false;
        QTest::newRow("1200") << 1200 << 0 << false;
        QTest::newRow("1200 beside the menu") << 1200 << 250 << false;
        QTest::newRow("1200 beside the menu, HbA1c in %") << 1200 << 250 << true;
    }
    void chartPartsStandApart() {
        QFETCH(int, width);
        QFETCH(int, sideMenu);
        QFETCH(bool, percent);
        models::AppState::instance().setShowHbA1cPercent(percent);
        ChartsWindow window(chartsInput(12), width, 873, std::nullopt, sideMenu);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QTRY_VERIFY_WITH_TIMEOUT(window.page->chartsBuilt(), 30000);
        QCoreApplication::processEvents();
        int charts = 0;
        for (ChartsCard *card : window.page->cards()) {
            auto *chart = qobject_cast<CustomizedLineChart *>(card->lineChart());
            if (!chart)
                continue;
            ++charts;
            const QString measure = card->card().title;
            const auto in = [chart](const QWidget *part) {
                return QRect(part->mapTo(chart, QPoint()), part->size());
            };
            // The title row: the title, the unit switch, the information icon.
            QList<QRect> titleRow;
            for (QWidget *part : chart->findChildren<QWidget *>()) {
                if (part->isVisible() && part->parentWidget() == chart && part != chart->view() &&
                    part != chart->viewSwitch() && part->objectName() != "categoryName")
                    titleRow.append(in(part));
            }
            QVERIFY2(!titleRow.isEmpty(), qPrintable(measure));
            const QRect switchRect = in(chart->viewSwitch());
            const QRectF plot = chart->view()->plotArea().translated(chart->view()->pos());
            for (qsizetype i = 0; i < titleRow.size(); ++i) {
                QVERIFY2(!titleRow[i].intersects(switchRect), qPrintable(measure));
                QVERIFY2(chart->rect().contains(titleRow[i]), qPrintable(measure));
                for (qsizetype j = i + 1; j < titleRow.size(); ++j)
                    QVERIFY2(!titleRow[i].intersects(titleRow[j]), qPrintable(measure));
            }
            // Every text of the row fits its label: none is squeezed.
            for (QLabel *label : chart->findChildren<QLabel *>()) {
                if (!label->isVisible() || label->objectName() == "categoryName" ||
                    label->text().isEmpty())
                    continue;
                const int advance = label->fontMetrics().horizontalAdvance(label->text());
                QVERIFY2(advance <= label->contentsRect().width(),
                         qPrintable(measure + QStringLiteral(": \"%1\" %2 in %3")
                                                  .arg(label->text())
                                                  .arg(advance)
                                                  .arg(label->contentsRect().width())));
            }
            const QList<QLabel *> &names = chart->categoryLabels();
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QRect name = in(names[i]);
                const QString which = measure + ": " + names[i]->text();
                QVERIFY2(name.top() > plot.top() && name.bottom() < plot.bottom(),
                         qPrintable(which));
                for (const QRect &part : titleRow)
                    QVERIFY2(!name.intersects(part), qPrintable(which));
                // A pixel of space at least between two names.
                for (qsizetype j = i + 1; j < names.size(); ++j)
                    QVERIFY2(!name.adjusted(0, -1, 0, 1).intersects(in(names[j])),
                             qPrintable(which + " / " + names[j]->text()));
                // The lowest bound's name stands right on it, where all the
                // names fit above it.
                const double line =
                    chart->view()->positionOf(QPointF(0, card->card().chart.thresholds[i])).y() +
                    chart->view()->y();
                int stacked = 0;
                for (const QLabel *other : names)
                    stacked += other->height() + 2;
                if (i + 1 == names.size() && line - stacked > plot.top() + 1 &&
                    line < plot.bottom() - 1)
                    QVERIFY2(std::abs(name.bottom() + 1 - line) <= 2 ||
                                 std::abs(name.top() - 1 - line) <= 2,
                             qPrintable(which));
                // The HbA1c chart's bands leave its names room off the line.
                const QString covered = card->card().measure == Measure::HbA1c
                                            ? coveredOfTheLine(chart, name)
                                            : QString();
                QVERIFY2(covered.isEmpty(), qPrintable(which + ": " + covered));
            }
            const double lineHeight = QFontMetricsF(LineChartView::leftLabelFont()).height();
            const auto shown = chart->view()->leftLabelsShown();
            QVERIFY2(shown.size() >= 2, qPrintable(measure));
            for (qsizetype i = 1; i < shown.size(); ++i) {
                QChart *plotted = chart->view()->chart();
                const double apart = plotted->mapToPosition(QPointF(0, shown[i - 1].first)).y() -
                                     plotted->mapToPosition(QPointF(0, shown[i].first)).y();
                QVERIFY2(apart >= lineHeight, qPrintable(measure + ": " + shown[i].second));
            }
        }
        QCOMPARE(charts, 7);
        models::AppState::instance().setShowHbA1cPercent(false);
    }

    // ---- Blood pressure ----------------------------------------------------------

    void bloodPressureCard() {
        QCOMPARE(bloodPressureSamples().size(), 8);
        QCOMPARE(bloodPressureSamples()[2].date, QStringLiteral("2023-1-19"));
        auto *chart = new BloodPressureChart(bloodPressureSamples());
        AudioExplanation audio("systolic_diastolic_blood_pressure.mp3");
        UpperLowerBarChart card("Systolic/Diastolic Blood Pressure (mmHg)", &audio, chart, 414);
        auto *caption = card.findChild<QLabel *>("sampleDataCaption");
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("Sample data"));
        QVERIFY(card.findChild<TouchFingerOvalMarkdown *>());
        QVERIFY(card.findChild<AudioIconWithTooltip *>());

        // Each bar spans from the systolic to the diastolic value.
        QBarSet *span = chart->spanSet();
        QCOMPARE(span->count(), 8);
        QCOMPARE(span->at(3), 155.0 - 58);
        QCOMPARE(chart->tooltipText(7), QStringLiteral("2023-6-08\nSystolic: 18\nDiastolic: 34"));
        chart->select(2);
        QCOMPARE(span->color().alpha(), 100);
        QVERIFY(span->isBarSelected(2));
        chart->select(std::nullopt);
        QCOMPARE(span->color().alpha(), 255);
    }

    // ---- The page ----------------------------------------------------------------

    void pageLayoutByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("1199") << 1199 << false;
        QTest::newRow("1200") << 1200 << true;
    }
    void pageLayoutByWidth() {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        LogRecorder log;
        FakeAudio audio;
        ChartsWindow window(chartsInput(3), width);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        QCOMPARE(log.entries, QStringList{"Medical|Charts|goto-new-page"});
        QTRY_COMPARE_WITH_TIMEOUT(window.page->laidOutFor().width(), width, 30000);
        QCOMPARE(window.page->cards().size(), 7);
        // The charts come in the turns after the layout, the blood-pressure card's last.
        QTRY_VERIFY_WITH_TIMEOUT(window.page->chartsBuilt(), 30000);
        for (ChartsCard *card : window.page->cards()) {
            QCOMPARE(card->layout(),
                     desktop ? ChartsCard::Layout::Desktop : ChartsCard::Layout::Mobile);
            QVERIFY(card->dial());
            QVERIFY(qobject_cast<CustomizedLineChart *>(card->lineChart()));
        }
        QWidget *row = window.page->bloodPressureCard()->parentWidget()->parentWidget();
        QCOMPARE(row->objectName(),
                 desktop ? QStringLiteral("chartsCombinedRow") : QStringLiteral("chartSingleRow"));
        QCOMPARE(window.page->title()->title()->font().pixelSize(), 30);
    }

    void noWaistNoRatioCard() {
        ChartsInput input = chartsInput(2);
        input.observations.insert("WaistCircumference", "");
        ChartsWindow window(input, 414);
        QCOMPARE(window.page->cards().size(), 6);
        QVERIFY(!window.page->card(Measure::WaistToHeight));
        QCOMPARE(window.page->title()->title()->font().pixelSize(), 25);
    }

    // The unit switch turns the HbA1c chart to percent and back; the dial
    // stays in mmol/mol, and the choice outlives the page.
    void hba1cUnitSwitch() {
        ChartsInput input;
        input.series.insert("HbA1c", clinicSeries({48, 53}));
        auto window = std::make_unique<ChartsWindow>(input, 414);
        window->widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window->widget));
        ChartsCard *card = window->page->card(Measure::HbA1c);
        auto *unitSwitch = card->findChild<QAbstractButton *>("hba1cSwitch");
        QVERIFY(unitSwitch);
        QVERIFY(!unitSwitch->isChecked());
        QCOMPARE(card->findChild<QLabel *>("unitMmol")->font().weight(), QFont::Bold);
        unitSwitch->click();
        QVERIFY(models::AppState::instance().showHbA1cPercent());
        QTRY_VERIFY_WITH_TIMEOUT(window->page->card(Measure::HbA1c) != card, 30000);
        // The charts come after the cards, each in a turn of its own.
        QTRY_VERIFY_WITH_TIMEOUT(window->page->chartsBuilt(), 30000);
        card = window->page->card(Measure::HbA1c);
        QCOMPARE(card->card().values, (QList<double>{6.54, 7.0}));
        auto *chart = qobject_cast<CustomizedLineChart *>(card->lineChart());
        QCOMPARE(chart->input().thresholds, (QList<double>{15, 6.5, 5.7}));
        QCOMPARE(card->dial()->centreTexts()[1], QStringLiteral("53.0 mmol/mol"));
        QCOMPARE(card->findChild<QLabel *>("unitPercent")->font().weight(), QFont::Bold);
        QVERIFY(card->findChild<QAbstractButton *>("hba1cSwitch")->isChecked());

        window = std::make_unique<ChartsWindow>(input, 414);
        QCOMPARE(window->page->card(Measure::HbA1c)->card().values, (QList<double>{6.54, 7.0}));
    }

    // Given the derivation made beforehand (as the medical page's worker
    // makes it, charts' models included) the page shows what it derives
    // itself, at both width classes: the same cards, captions and dials, and
    // every chart the same readings and the same points drawn.
    void derivedBeforehandShowsTheSame() {
        const ChartsInput input = chartsInput(2000);
        for (int width : {414, 1300}) {
            HealthProgressData derived =
                deriveHealthProgress(input.profile, input.series, input.observations, false);
            prepareChartModels(derived);
            ChartsWindow own(input, width);
            ChartsWindow given(input, width, 873, derived);
            for (ChartsWindow *window : {&own, &given}) {
                window->widget.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window->widget));
                QTRY_VERIFY_WITH_TIMEOUT(window->page->chartsBuilt(), 30000);
            }
            QCOMPARE(given.page->cards().size(), own.page->cards().size());
            for (qsizetype i = 0; i < own.page->cards().size(); ++i) {
                const ChartsCard *mine = own.page->cards().at(i);
                const ChartsCard *theirs = given.page->cards().at(i);
                QCOMPARE(theirs->card().values, mine->card().values);
                QCOMPARE(theirs->dial()->reading().caption, mine->dial()->reading().caption);
                QCOMPARE(theirs->dial()->reading().captionPixelSize,
                         mine->dial()->reading().captionPixelSize);
                const auto *a = qobject_cast<CustomizedLineChart *>(mine->lineChart());
                const auto *b = qobject_cast<CustomizedLineChart *>(theirs->lineChart());
                QVERIFY(a && b);
                QCOMPARE(b->view()->model().points(), a->view()->model().points());
                QCOMPARE(b->view()->model().pointDates(), a->view()->model().pointDates());
                QCOMPARE(b->view()->model().dayList(), a->view()->model().dayList());
                QCOMPARE(b->view()->size(), a->view()->size());
                QVERIFY(a->view()->drawnPoints().size() < a->view()->model().points().size());
                QCOMPARE(b->view()->drawnPoints(), a->view()->drawnPoints());
            }
        }
    }

    // The medical page hands the charts it derived on the worker to the tab
    // only when they were derived from the clinic series the tab is given.
    void chartsDerivedFromOtherSeriesAreDropped() {
        const ChartsInput input = chartsInput(5);
        const auto parts = [&input] {
            MedicalPageParts parts;
            parts.profileInfo = input.profile;
            parts.observations = input.observations;
            parts.medicalInfo = models::MedicalInfo{{}, {}, input.series};
            parts.chartsSeries = input.series;
            parts.charts =
                deriveHealthProgress(input.profile, input.series, input.observations, false);
            return parts;
        };
        models::AppState &state = models::AppState::instance();
        state.setMedicalDataInfo({});
        MedicalPageData data = completeMedicalPageData(parts(), state);
        QVERIFY(data.charts);
        QCOMPARE(data.charts->cards.size(), 7);

        // Another page filled the list meanwhile, from another record.
        models::SeriesMap other = input.series;
        other.insert(QStringLiteral("BGO"), clinicSeries({4, 5}));
        state.setMedicalDataInfo({});
        models::appendMedicalInfo(models::MedicalInfo{{}, {}, other}, state);
        data = completeMedicalPageData(parts(), state);
        QCOMPARE(data.series, other);
        QVERIFY(!data.charts);
        state.setMedicalDataInfo({});
    }

    // A card's explanation plays through the app's one-at-a-time toggle; it
    // goes on while the window is resized within its width class, and ends
    // when the window crosses into the other class, whose cards start anew.
    void explanationsAcrossLayouts() {
        FakeAudio audio;
        ChartsWindow window(chartsInput(3), 1300);
        window.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
        auto *button = window.page->card(Measure::Bmi)->findChild<AudioIconWithTooltip *>();
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(audio.played, QStringList{"audio/bmi_chart.mp3"}, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(anyAudioPlaying(), 30000);
        QVERIFY(button->playing());

        // Another explanation does not start meanwhile.
        window.page->card(Measure::Acr)->findChild<AudioIconWithTooltip *>()->click();
        QTest::qWait(20);
        QCOMPARE(audio.played.size(), 1);

        window.widget.resize(1250, 873);
        QTRY_COMPARE_WITH_TIMEOUT(window.page->laidOutFor().width(), 1250, 30000);
        QVERIFY(anyAudioPlaying());
        QVERIFY(window.page->card(Measure::Bmi)->findChild<AudioIconWithTooltip *>()->playing());

        window.widget.resize(1100, 873);
        QTRY_COMPARE_WITH_TIMEOUT(window.page->laidOutFor().width(), 1100, 30000);
        QVERIFY(!anyAudioPlaying());
        QVERIFY(audio.releases > 0);
        QVERIFY(!window.page->card(Measure::Bmi)->findChild<AudioIconWithTooltip *>()->playing());

        // The title's explanation plays on through the change.
        window.page->title()->findChild<AudioIconWithTooltip *>()->click();
        QTRY_VERIFY_WITH_TIMEOUT(audio.playing("audio/overall_chart.m4a"), 30000);
        window.widget.resize(1300, 873);
        QTRY_COMPARE_WITH_TIMEOUT(window.page->laidOutFor().width(), 1300, 30000);
        QVERIFY(audio.playing("audio/overall_chart.m4a"));
        QVERIFY(anyAudioPlaying());
    }
};

QTEST_MAIN(TestChartsWidgets)
#include "test_charts_widgets.moc"
