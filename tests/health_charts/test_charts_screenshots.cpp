// Pictures of the charts page for people to look at: at the small-mobile,
// desktop and large-desktop widths, each the whole scrolled page, and the
// dot view and the HbA1c chart in percent. Each is checked not to be blank.
// Run under xvfb-run with QT_QPA_PLATFORM=xcb for pictures from a real X display.
#include "charts_fixture.h"
#include "screenshots.h"

#include "screens/health/chart_cards.h"
#include "utils/theme.h"
#include "widgets/customized_line_chart.h"

#include <models/providers/app_state.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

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
        QTest::newRow("414") << 414;
        QTest::newRow("1030") << 1030;
        QTest::newRow("1200") << 1200;
    }
    void pageAtEachWidth() {
        QFETCH(int, width);
        ChartsWindow window(chartsInput(12), width);
        settle(window.widget);
        QTRY_VERIFY(window.page->chartsBuilt());
        QCOMPARE(window.page->laidOutFor().width(), width);
        const QImage visible = window.widget.grab().toImage();
        verifyNotBlank(visible);
        save(visible, QString::number(width));
        const QImage whole = wholePage(window.page);
        verifyNotBlank(whole);
        saveInParts(whole, QString::number(width) + "-whole");
    }

    void dotViewAndPercent() {
        ChartsWindow window(chartsInput(12), 1200);
        settle(window.widget);
        models::AppState::instance().setShowHbA1cPercent(true);
        QTRY_VERIFY(window.page->data().cards.size() == 7 &&
                    window.page->card(Measure::HbA1c)->dial() != nullptr &&
                    window.page->chartsBuilt());
        QTest::qWait(50);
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
