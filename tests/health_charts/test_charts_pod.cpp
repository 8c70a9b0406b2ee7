// The charts page on a real pod: observations saved into the encrypted
// observations file show in the BMI and waist-to-height charts once the
// file is read again, as the medical page reads it.
#include "charts_fixture.h"
#include "pod_fixture.h"

#include "screens/health/chart_cards.h"
#include "shell/shell_services.h"
#include "utils/theme.h"
#include "widgets/customized_line_chart.h"
#include "widgets/dial_gauge.h"

#include <models/common/enc_requests.h>
#include <models/common/key_store.h>
#include <models/common/profile_requests.h>
#include <models/rdf/readers.h>

#include <QApplication>
#include <QTest>

using namespace plovar;
using namespace plovar::test;

namespace {
const QString key = QStringLiteral("charts on the pod, key of the test");
} // namespace

class TestChartsPod : public QObject {
    Q_OBJECT

    PodOwner owner;
    SeededPod pod;
    models::MemoryKeyStore store;
    QStringList visits;

    // The observations as the medical page reads them.
    models::OrderedMap<QString> readObservations() {
        const QString fileName = QStringLiteral("observations.ttl");
        const QString text =
            valueOf(models::readIndEncFile(store, owner.url(SeededPod::pathOf(fileName)), fileName,
                                           owner.auth, owner.webId(), models::SecureKey{key}));
        return models::HealthData(text).getVcardInfo();
    }

    std::unique_ptr<HealthProgress> page(const models::OrderedMap<QString> &observations) {
        auto page = std::make_unique<HealthProgress>(
            std::make_shared<solid_oidc::AuthData>(owner.auth), owner.webId(),
            models::OrderedMap<QString>{{"gender", "Female"}}, models::SeriesMap(), observations);
        page->resize(414, 873);
        return page;
    }

private slots:
    void initTestCase() {
        applyAppTheme(*qApp);
        // The page's visit entries are recorded here, so that no log write is
        // still on its way when the test ends.
        shellServices().writeLogData = [this](const QString &, const solid_oidc::AuthData &,
                                              const QString &category, const QString &subject,
                                              const QString &activity) {
            visits.append(category + "|" + subject + "|" + activity);
        };
        QVERIFY(owner.logIn(QStringLiteral("charts")));
        pod = seedPod(owner, key);
    }

    void savedObservationsShowAfterAReload() {
        const models::OrderedMap<QString> first = readObservations();
        QCOMPARE(first.value("Weight"), QStringLiteral("81"));
        {
            const auto before = page(first);
            ChartsCard *bmi = before->card(Measure::Bmi);
            QCOMPARE(bmi->card().values, QList<double>{28.03}); // 81 kg at 170 cm
            QVERIFY(bmi->dial());
            QVERIFY(!bmi->lineChart());
            QCOMPARE(before->card(Measure::WaistToHeight)->card().values, QList<double>{0.53});
        }

        const models::OrderedMap<QString> newValues{{"Height", "180"},
                                                    {"Weight", "70"},
                                                    {"WaistCircumference", "92"},
                                                    {"SmokingStatus", "No"},
                                                    {"TimeStamp", "20240302T093000"}};
        QCOMPARE(valueOf(models::updateObservation(store, owner.webId(), owner.auth,
                                                   {{"name", "Ann Example"}}, newValues, first,
                                                   models::SecureKey{key})),
                 QStringLiteral("ok"));

        const auto after = page(readObservations());
        QCOMPARE(visits.size(), 2);
        QCOMPARE(visits.last(), QStringLiteral("Medical|Charts|goto-new-page"));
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
};

QTEST_MAIN(TestChartsPod)
#include "test_charts_pod.moc"
