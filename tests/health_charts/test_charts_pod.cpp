// The charts page on a real pod, inside the medical page: observations saved
// by the medical page's save show in the BMI and waist-to-height charts once
// the Charts tab has read the pod again.
#include "road_fixture.h"
#include "screenshots.h"

#include "medical/medical_screen.h"
#include "medical/medical_tabs.h"
#include "screens/health/chart_cards.h"
#include "screens/health/health_progress.h"
#include "utils/theme.h"
#include "widgets/customized_line_chart.h"
#include "widgets/dial_gauge.h"

#include <models/common/enc_requests.h>
#include <models/common/medical_saves.h>
#include <models/main/ontology.h>
#include <models/providers/app_state.h>
#include <models/rdf/medical_data.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

using namespace plovar;
using namespace plovar::test;

class TestChartsPod : public QObject {
    Q_OBJECT

    std::unique_ptr<RoadHarness> road;
    Account account;
    FormInput input;
    MainScreenArgs signedIn;
    QStringList visits; // "category|subject|activity" of this run
    bool clinicHistoryWritten = false;

    QString url(const QString &name) const {
        return models::layout::podUrl(account.webId, QStringLiteral("solid-health/") +
                                                         models::layout::dataFilePath(name));
    }
    // Replaces the plain record of a data file, as the app writes it.
    void setRecord(const QString &name, const QString &text) {
        QCOMPARE(valueOf(models::updatePrivateEncFile(*road->store, text, *signedIn.authData,
                                                      account.webId, url(name), name, {})),
                 QStringLiteral("ok"));
    }

    // The Charts tab of a new medical page, once it has read the pod.
    HealthProgress *openCharts(int width = 414) {
        models::AppState::instance().setMedicalTabIndex(
            int(MedicalTabs::tabKeys().indexOf(QStringLiteral("charts"))));
        road->app->window()->resize(width, 873);
        road->navigator()->resetAll(new MainScreen(signedIn.on("healthdata")));
        HealthProgress *charts = nullptr;
        runEventsUntil(
            [&] {
                auto *main = topAs<MainScreen>(road->navigator());
                auto *tabs = main ? qobject_cast<MedicalTabs *>(main->pageScreen()) : nullptr;
                MedicalScreen *page = tabs ? tabs->currentPage() : nullptr;
                charts = page ? qobject_cast<HealthProgress *>(page->content()) : nullptr;
                return (charts && charts->chartsBuilt()) || (page && page->errorLabel());
            },
            30000);
        return charts;
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        QVERIFY(SolidServer::shared().isRunning() || SolidServer::shared().start());
        account = SolidServer::shared().createAccount("charts");
        QVERIFY(!account.webId.isEmpty());
        road = std::make_unique<RoadHarness>();
        signedIn = road->setUpPod(account, input);
        QVERIFY(signedIn.authData);
        // The page's visit entries are recorded here, so that no log write is
        // still on its way when the test ends.
        shellServices().writeLogData = [this](const QString &, const solid_oidc::AuthData &,
                                              const QString &category, const QString &subject,
                                              const QString &activity) {
            visits.append(category + '|' + subject + '|' + activity);
        };
    }
    void cleanupTestCase() { road.reset(); }

    void savedObservationsShowAfterAReload() {
        // The Charts tab needs a clinic record with a series of its own.
        setRecord("communicare.ttl",
                  "@prefix c: <https://clinic.example/data#>.\n"
                  "@prefix o: <https://clinic.example/onto#>.\n"
                  "c:HbA1c-1 o:value \"48\"; o:observedTime \"2023-06-01T00:00:00\".\n");
        const models::OrderedMap<QString> first{{"Height", "170"},
                                                {"Weight", "81"},
                                                {"WaistCircumference", "90"},
                                                {"SmokingStatus", ""},
                                                {"TimeStamp", "20240101T101010"}};
        setRecord("observations.ttl", models::genMyCollectiveObsBody({}, first, input.name));
        models::AppState::instance().setMedicalDataInfo({});
        {
            HealthProgress *before = openCharts();
            QVERIFY(before);
            ChartsCard *bmi = before->card(Measure::Bmi);
            QCOMPARE(bmi->card().values, QList<double>{28.03}); // 81 kg at 170 cm
            QVERIFY(bmi->dial());
            QVERIFY(!bmi->lineChart());
            QCOMPARE(before->card(Measure::WaistToHeight)->card().values, QList<double>{0.53});
            QCOMPARE(before->card(Measure::HbA1c)->card().values, QList<double>{48});
        }

        // The medical page's save of the observation edit.
        const models::OrderedMap<QString> newValues{{"Height", "180"},
                                                    {"Weight", "70"},
                                                    {"WaistCircumference", "92"},
                                                    {"SmokingStatus", "No"},
                                                    {"TimeStamp", "20240302T093000"}};
        const models::OrderedMap<QString> written = valueOf(models::appendObservation(
            *road->store, account.webId, *signedIn.authData, {{"name", input.name}}, newValues,
            first, models::SecureKey{input.key}));
        QCOMPARE(written.value("Weight"), QStringLiteral("81,70"));

        visits.clear();
        HealthProgress *after = openCharts();
        QVERIFY(after);
        QVERIFY(visits.contains("Medical|Charts|goto-new-page"));
        // Both saves now stand against the latest height, 180 cm.
        ChartsCard *bmi = after->card(Measure::Bmi);
        QCOMPARE(bmi->card().values, (QList<double>{25.0, 21.6}));
        QCOMPARE(bmi->dial()->centreTexts(), (QStringList{"Normal", "21.60 kg/m\u00B2"}));
        auto *bmiChart = qobject_cast<CustomizedLineChart *>(bmi->lineChart());
        QVERIFY(bmiChart);
        QCOMPARE(bmiChart->input().values, (QList<double>{25.0, 21.6}));
        QCOMPARE(bmiChart->input().dates,
                 (QStringList{"2024-01-01 10:10:10", "2024-03-02 09:30:00"}));
        QCOMPARE(bmiChart->view()->model().points().last(), QPointF(61, 21.6));
        QCOMPARE(after->data().bmiSummary.value("Date"), QStringLiteral("2024-03-02"));

        ChartsCard *ratio = after->card(Measure::WaistToHeight);
        QCOMPARE(ratio->card().values, (QList<double>{0.5, 0.51}));
        QCOMPARE(ratio->dial()->centreTexts().first(), QStringLiteral("Overweight"));
        auto *ratioChart = qobject_cast<CustomizedLineChart *>(ratio->lineChart());
        QVERIFY(ratioChart);
        QCOMPARE(ratioChart->input().values, (QList<double>{0.5, 0.51}));
    }

    // The cards fit the area beside the side menu (or the whole width where
    // there is none): no sideways scrolling, no card cut at its right edge.
    void chartsFitTheirArea_data() {
        QTest::addColumn<int>("width");
        for (int width : {414, 1029, 1030, 1200, 1600})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void chartsFitTheirArea() {
        QFETCH(int, width);
        if (!clinicHistoryWritten) {
            // Two readings of every clinic measure: every card holds a chart.
            QString record = QStringLiteral("@prefix c: <https://clinic.example/data#>.\n"
                                            "@prefix o: <https://clinic.example/onto#>.\n");
            const QList<std::pair<QString, QStringList>> readings{
                {"BloodGlucose", {"6.1", "7.4"}}, {"CholesterolLevel", {"5.2", "4.8"}},
                {"HbA1c", {"48", "52"}},          {"ACR", {"2.4", "3.1"}},
                {"eGFR", {"85", "80"}}};
            for (const auto &[measure, values] : readings) {
                for (qsizetype i = 0; i < values.size(); ++i)
                    record += QStringLiteral("c:%1-%2 a o:%1; o:value \"%3\"; "
                                             "o:observedTime \"2023-0%4-01T09:00:00\".\n")
                                  .arg(measure)
                                  .arg(i)
                                  .arg(values.at(i))
                                  .arg(3 + 3 * i);
            }
            setRecord("communicare.ttl", record);
            models::AppState::instance().setMedicalDataInfo({}); // read the record anew
            clinicHistoryWritten = true;
        }
        road->app->window()->show();
        HealthProgress *page = openCharts(width);
        QVERIFY(page);
        auto *scroll = page->findChild<QScrollArea *>("chartsScroll");
        QVERIFY(scroll);
        // Laid out for the area it was given, once that is known.
        QTRY_COMPARE_WITH_TIMEOUT(page->laidOutFor().width(), width, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page->areaWidth(), scroll->viewport()->width(), 30000);
        // A layout for the area comes with charts of its own: the picture
        // waits for them.
        QTRY_VERIFY_WITH_TIMEOUT(page->chartsBuilt(), 30000);
        QTest::qWait(100);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(page->cards().size(), 7);
        for (ChartsCard *card : page->cards())
            QVERIFY2(qobject_cast<CustomizedLineChart *>(card->lineChart()),
                     qPrintable(card->card().title));
        for (QWidget *card : page->cards()) {
            const QRect box(card->mapTo(scroll->viewport(), QPoint()), card->size());
            QVERIFY2(box.right() < scroll->viewport()->width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(box.right()).arg(
                         scroll->viewport()->width())));
        }
        saveScreenshot(road->app->window()->grab().toImage(), PLOVAR_SCREENSHOT_DIR,
                       QStringLiteral("charts-tab-%1.png").arg(width));
    }
};

QTEST_MAIN(TestChartsPod)
#include "test_charts_pod.moc"
