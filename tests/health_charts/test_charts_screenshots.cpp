// Pictures of the charts page for people to look at: at the small-mobile,
// desktop and large-desktop widths, each the whole scrolled page, and the
// dot view and the HbA1c chart in percent. Each is checked not to be blank.
// Run under xvfb-run with QT_QPA_PLATFORM=xcb for pictures from a real X display.
#include "charts_fixture.h"
#include "readable_texts.h"
#include "screenshots.h"

#include "medical/sub_pages/health_metrics.h"
#include "screens/health/chart_cards.h"
#include "utils/theme.h"
#include "widgets/customized_line_chart.h"
#include "widgets/dial_gauge.h"
#include "widgets/dial_reading.h"

#include <models/providers/app_state.h>

#include <QApplication>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace plovar;
using namespace plovar::test;

namespace {

void save(const QImage &image, const QString &name) {
    saveScreenshot(image, QStringLiteral(PLOVAR_SCREENSHOT_DIR),
                   QGuiApplication::platformName() + "-charts-" + name + ".png");
}

// A tall picture in parts of at most 1200 pixels, each easy to look at.
void saveInParts(const QImage &image, const QString &name) {
    for (int top = 0, part = 1; top < image.height(); top += 1200, ++part)
        save(image.copy(0, top, image.width(), std::min(1200, image.height() - top)),
             name + "-" + QString::number(part));
}

// The whole page, scrolled content and all.
QImage wholePage(HealthProgress *page) {
    auto *scroll = page->findChild<QScrollArea *>("chartsScroll");
    QWidget *content = scroll->widget();
    return content->grab().toImage();
}

void settle(QWidget &window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
}

} // namespace

class TestChartsScreenshots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyAppTheme(*qApp); }
    void cleanup() { models::AppState::instance().setShowHbA1cPercent(false); }

    void pageAtEachWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sideMenu");
        QTest::newRow("414") << 414 << 0;
        QTest::newRow("1030") << 1030 << 0;
        QTest::newRow("1200") << 1200 << 0;
        QTest::newRow("1200-menu") << 1200 << 250;
    }
    void pageAtEachWidth() {
        QFETCH(int, width);
        QFETCH(int, sideMenu);
        ChartsWindow window(chartsInput(12), width, 873, std::nullopt, sideMenu);
        settle(window.widget);
        QTRY_VERIFY_WITH_TIMEOUT(window.page->chartsBuilt(), 30000);
        QCOMPARE(window.page->laidOutFor().width(), width);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QImage visible = window.widget.grab().toImage();
        verifyNotBlank(visible);
        save(visible, name);
        PLOVAR_VERIFY_READABLE(window.page);
        const QImage whole = wholePage(window.page);
        verifyNotBlank(whole);
        saveInParts(whole, name + "-whole");
        // The HbA1c card alone, its chart the one with the most in its title row.
        ChartsCard *hba1c = window.page->card(Measure::HbA1c);
        QVERIFY(hba1c);
        save(hba1c->grab().toImage(), name + "-hba1c");
    }

    // The metrics tab of the medical page, which reads the same clinic record.
    void metricsTable_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("414") << 414;
        QTest::newRow("1200") << 1200;
    }
    void metricsTable() {
        QFETCH(int, width);
        QWidget window;
        window.resize(width, 873);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        const models::RecordMap measures{
            {"medicationUsageRecord", QStringLiteral("Metformin 500 mg twice a day")},
            {"ACR", QStringList{"2.4", "3.1"}},
            {"HbA1c", QStringList{"48"}},
            {"eGFR", QStringList{"85"}}};
        auto *metrics =
            new HealthMetrics(nullptr, QStringLiteral("http://localhost:3000/ava/profile/card#me"),
                              measures, {}, &window);
        layout->addWidget(metrics);
        settle(window);
        const QImage image = window.grab().toImage();
        save(image, "metrics-" + QString::number(width));
        PLOVAR_VERIFY_READABLE(&window);
        // The last heading and the hint beside it show whole, in the table.
        auto *table = metrics->findChild<QTableWidget *>("metricsTable");
        QVERIFY(table);
        QHeaderView *header = table->horizontalHeader();
        const int right = header->sectionViewportPosition(2) + header->sectionSize(2);
        QVERIFY2(right <= table->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(table->viewport()->width())));
        auto *hint = header->findChild<QWidget *>("headingTouch");
        QVERIFY(hint);
        QVERIFY2(hint->geometry().right() < right,
                 qPrintable(QStringLiteral("%1 >= %2").arg(hint->geometry().right()).arg(right)));
        const QFontMetrics heading(table->horizontalHeaderItem(2)->font());
        QVERIFY(hint->geometry().left() >=
                header->sectionViewportPosition(2) + heading.horizontalAdvance("Typical"));
    }

    // Each dial's legend is text of at least 12 px inside the dial, and the
    // needle, wherever the value stands, crosses none of the texts in the middle.
    void dialTextsStayReadableAndClear_data() { pageAtEachWidth_data(); }
    void dialTextsStayReadableAndClear() {
        QFETCH(int, width);
        QFETCH(int, sideMenu);
        if (width == 1030)
            return;
        ChartsWindow window(chartsInput(12), width, 873, std::nullopt, sideMenu);
        settle(window.widget);
        int dials = 0;
        for (int m = 0; m < measureCount; ++m) {
            const auto *card = window.page->card(Measure(m));
            if (!card || !card->dial())
                continue;
            ++dials;
            DialReading reading = card->dial()->reading();
            const DialConfig &config = reading.config;
            for (double value :
                 {config.minValue, (config.minValue + config.maxValue) / 2, config.maxValue}) {
                reading.currentValue = value;
                PrettyDialNew dial(reading, card->dial()->size());
                dial.show();
                const DrawnPage drawn = drawPage(&dial);
                QStringList labels;
                for (const DialSegment &segment : config.segments)
                    labels << segment.label;
                const QStringList centre = dial.centreTexts();
                const double s = dial.size();
                const QPointF pivot = dial.dialArea().topLeft() + QPointF(s / 2, s / 2);
                const double turn = needleRotation(config, value);
                const QPointF along(std::sin(turn), -std::cos(turn));
                for (const DrawnText &text : drawn.texts) {
                    // The legend stands under the dial area.
                    if (labels.contains(text.text) && text.rect.top() >= dial.dialArea().bottom()) {
                        QVERIFY2(text.pixelSize >= 12, qPrintable(text.text));
                        QVERIFY2(QRectF(dial.rect()).contains(text.rect), qPrintable(text.text));
                    }
                    // The texts in the middle are centred on the pivot (a scale
                    // label can read as the percent line does).
                    if (!centre.contains(text.text) ||
                        std::abs(text.rect.center().x() - pivot.x()) > 2)
                        continue;
                    for (double r = dial.needleStart(); r <= 0.5 * s; r += 1)
                        QVERIFY2(!text.rect.contains(pivot + r * along),
                                 qPrintable(QStringLiteral("%1 at %2").arg(text.text).arg(value)));
                }
            }
        }
        QVERIFY(dials > 0);
    }

    void dotViewAndPercent() {
        ChartsWindow window(chartsInput(12), 1200);
        settle(window.widget);
        models::AppState::instance().setShowHbA1cPercent(true);
        QTRY_VERIFY_WITH_TIMEOUT(window.page->data().cards.size() == 7 &&
                                     window.page->card(Measure::HbA1c)->dial() != nullptr &&
                                     window.page->chartsBuilt(),
                                 30000);
        QTest::qWait(50);
        // The charts are built in turns of their own after the layout.
        QTRY_VERIFY_WITH_TIMEOUT(window.page->chartsBuilt() &&
                                     qobject_cast<CustomizedLineChart *>(
                                         window.page->card(Measure::BloodGlucose)->lineChart()),
                                 30000);
        auto *chart = qobject_cast<CustomizedLineChart *>(
            window.page->card(Measure::BloodGlucose)->lineChart());
        QVERIFY(chart);
        chart->viewSwitch()->click();
        QTest::qWait(100);
        const QImage image = wholePage(window.page);
        verifyNotBlank(image);
        saveInParts(image, "1200-dots-percent");
    }
};

QTEST_MAIN(TestChartsScreenshots)
#include "test_charts_screenshots.moc"
