#pragma once

#include "models/common/ordered_map.h"
#include "models/rdf/medical_data.h"
#include "screens/health/health_series.h"
#include "shell/signed_in.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <array>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace plovar {

class AudioExplanation;
class ChartsCard;
class TitleAudioIcons;
class WindowSizeWatcher;

// The Charts tab of the medical page: the patient's health charts, drawn from
// the profile details, the clinic's measurement series and the patient's own
// observations. One card per measure with its dial and line chart, and the
// blood-pressure card; desktop cards from the large-desktop width on,
// stacked cards below it. The page is laid out again when the window's size
// or the HbA1c unit changes; the spoken explanations and the charts' views
// last until the window crosses the large-desktop width.
class HealthProgress : public QWidget {
    Q_OBJECT
public:
    HealthProgress(AuthDataPtr authData, QString webId, models::OrderedMap<QString> profileInfo,
                   models::SeriesMap series, models::OrderedMap<QString> observations,
                   QWidget *parent = nullptr);
    // The same with what deriveHealthProgress gives for these inputs, made
    // beforehand (on a worker, with the charts' models): the page derives it
    // again only for the other HbA1c unit.
    HealthProgress(AuthDataPtr authData, QString webId, models::OrderedMap<QString> profileInfo,
                   models::SeriesMap series, models::OrderedMap<QString> observations,
                   std::optional<HealthProgressData> derived, QWidget *parent = nullptr);
    ~HealthProgress() override;

    // What the page shows, as of its last layout.
    const HealthProgressData &data() const { return m_data; }
    // The measure cards, in page order.
    const QList<ChartsCard *> &cards() const { return m_cards; }
    ChartsCard *card(Measure measure) const;
    TitleAudioIcons *title() const { return m_title; }
    // The blood-pressure card, once made (chartsBuilt()).
    QWidget *bloodPressureCard() const { return m_bloodPressure; }
    // The window size the page was last laid out for.
    QSize laidOutFor() const { return m_laidOutFor; }
    // Whether every card of the last layout holds its line chart, and the
    // blood-pressure card is there (bloodPressureCard()): the layout makes
    // the cards, and each chart comes one an event-loop turn after it, the
    // blood-pressure chart last, so that the window never waits for more
    // than one chart.
    bool chartsBuilt() const { return m_pendingCharts.isEmpty(); }
    // The width the cards have, of which their sizes are fractions.
    int areaWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    // Every card of the last layout holds its line chart.
    void allChartsBuilt();

private:
    struct PendingChart {
        ChartsCard *card;         // null: the blood-pressure chart
        qsizetype index;          // in m_data.cards
        QWidget *place = nullptr; // the blood-pressure chart's placeholder
    };
    void scheduleLayout();
    QWidget *makeLineChart(qsizetype index, double W);
    void buildNextChart(int layout);
    void layOut();
    AudioExplanation *audioFor(const QString &asset);

    AuthDataPtr m_authData;
    QString m_webId;
    models::OrderedMap<QString> m_profileInfo;
    models::SeriesMap m_series;
    models::OrderedMap<QString> m_observations;

    // What the inputs give for one HbA1c unit, kept across layouts; the
    // charts' models are kept in it as the charts make them.
    std::optional<HealthProgressData> m_derived;
    HealthProgressData m_data;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    TitleAudioIcons *m_title = nullptr;
    QWidget *m_cardColumn = nullptr;
    QList<ChartsCard *> m_cards;
    QWidget *m_bloodPressure = nullptr;
    WindowSizeWatcher *m_watcher = nullptr;

    // Kept across layouts of one width class: the cards' explanations and
    // whether each chart shows its dots.
    std::optional<bool> m_largeDesktop;
    QMap<QString, AudioExplanation *> m_audio;
    std::array<bool, measureCount> m_showDots{};
    QSize m_laidOutFor;
    int m_laidOutArea = 0;
    QList<PendingChart> m_pendingCharts;
    int m_layoutCount = 0; // which layout the pending charts belong to
    double m_chartWindowWidth = 0;
    bool m_layoutPending = false;
};

} // namespace plovar
