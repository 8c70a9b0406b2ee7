// What the charts tests share: a patient's inputs as the medical page hands
// them to the charts page, of any length, and a window to show it in.
#pragma once

#include "screens/health/health_progress.h"

#include <models/rdf/medical_data.h>

#include <QDateTime>
#include <QStringList>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>

namespace plovar::test {

inline const QString chartsWebId = QStringLiteral("http://localhost:3000/ann/profile/card#me");

inline AuthDataPtr chartsAuth() {
    auto auth = std::make_shared<solid_oidc::AuthData>();
    auth->accessToken = QStringLiteral("token");
    auth->logoutUrl = QStringLiteral("null");
    return auth;
}

// A clinic series of the given values, a reading every 30 days from 1 March 2022.
inline models::MeasureSeries clinicSeries(const QList<double> &values, int everyDays = 30) {
    models::MeasureSeries series;
    const QDateTime start(QDate(2022, 3, 1), QTime(9, 30), Qt::UTC);
    for (qsizetype i = 0; i < values.size(); ++i) {
        series.values.append(values[i]);
        series.times.append(start.addDays(i * everyDays).toString("yyyy-MM-dd HH:mm:ss"));
    }
    if (!values.isEmpty())
        series.last = QString::number(values.last());
    return series;
}

// The inputs of the page for a history of n saves and n clinic readings of
// each measure.
struct ChartsInput {
    models::OrderedMap<QString> profile;
    models::SeriesMap series;
    models::OrderedMap<QString> observations;
};

inline ChartsInput chartsInput(int n, const QString &gender = QStringLiteral("Female")) {
    ChartsInput input;
    input.profile.insert(QStringLiteral("gender"), gender);
    QList<double> glucose, cholesterol, hba1c, acr, egfr;
    QStringList heights, weights, waists, stamps;
    const QDateTime firstSave(QDate(2022, 3, 4), QTime(8, 15, 0));
    for (int i = 0; i < n; ++i) {
        const double wave = std::sin(i * 0.7);
        glucose.append(std::round((6 + 2.5 * wave) * 10) / 10);
        cholesterol.append(std::round((5.4 + 1.2 * wave) * 100) / 100);
        hba1c.append(std::round(44 + 8 * wave));
        acr.append(std::round((8 + 6 * wave) * 10) / 10);
        egfr.append(std::round(70 + 15 * wave));
        heights.append(QStringLiteral("168"));
        weights.append(QString::number(std::round((74 + 4 * wave) * 10) / 10));
        waists.append(QString::number(std::round(86 + 3 * wave)));
        stamps.append(firstSave.addDays(i * 21).toString("yyyyMMddTHHmmss"));
    }
    input.series.insert(QStringLiteral("BGO"), clinicSeries(glucose));
    input.series.insert(QStringLiteral("CLO"), clinicSeries(cholesterol, 45));
    input.series.insert(QStringLiteral("HbA1c"), clinicSeries(hba1c, 60));
    input.series.insert(QStringLiteral("ACR"), clinicSeries(acr, 60));
    input.series.insert(QStringLiteral("eGFR"), clinicSeries(egfr, 60));
    input.observations.insert(QStringLiteral("Height"), heights.join(u','));
    input.observations.insert(QStringLiteral("Weight"), weights.join(u','));
    input.observations.insert(QStringLiteral("WaistCircumference"), waists.join(u','));
    input.observations.insert(QStringLiteral("TimeStamp"), stamps.join(u','));
    return input;
}

// A window of the given size holding the charts page.
struct ChartsWindow {
    // derived: what the page is given as made beforehand, or nothing.
    // sideMenu: the width of a side menu the page stands beside (0: none).
    ChartsWindow(const ChartsInput &input, int width, int height = 873,
                 std::optional<HealthProgressData> derived = std::nullopt, int sideMenu = 0) {
        widget.resize(width, height);
        auto *layout = new QHBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (sideMenu > 0) {
            auto *menu = new QWidget(&widget);
            menu->setFixedWidth(sideMenu);
            layout->addWidget(menu);
        }
        page = new HealthProgress(chartsAuth(), chartsWebId, input.profile, input.series,
                                  input.observations, std::move(derived), &widget);
        layout->addWidget(page, 1);
    }
    QWidget widget;
    HealthProgress *page;
};

} // namespace plovar::test
