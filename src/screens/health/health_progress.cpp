/*
 * Builds the Charts page in two stages. layOut makes a new column of cards with placeholders and
 * swaps it for the old one, then buildNextChart fills one placeholder per event-loop turn. Size
 * changes and the HbA1c switch go through scheduleLayout, which merges requests that arrive
 * together. The derived data is kept between layouts, and a layout counter makes turns left over
 * from an earlier layout stop without touching the new cards.
 */
#include "screens/health/health_progress.h"

#include "constants/health_categories.h"
#include "screens/health/chart_cards.h"
#include "screens/health/title_audio_icons.h"
#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/responsive.h"
#include "utils/window_size_watcher.h"
#include "widgets/blood_pressure_chart.h"
#include "widgets/customized_line_chart.h"
#include "widgets/shared_controls.h"

#include <models/providers/app_state.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace plovar {

namespace {

// Used for gaps between cards, which may shrink to nothing, hence the lower limit of 0.
int roundPx(double value) {
    return std::max(0, int(std::lround(value)));
}

} // namespace

// With nothing derived beforehand, the first layout derives the data itself.
HealthProgress::HealthProgress(AuthDataPtr authData, QString webId,
                               models::OrderedMap<QString> profileInfo, models::SeriesMap series,
                               models::OrderedMap<QString> observations, QWidget *parent)
    : HealthProgress(std::move(authData), std::move(webId), std::move(profileInfo),
                     std::move(series), std::move(observations), std::nullopt, parent) {}

HealthProgress::HealthProgress(AuthDataPtr authData, QString webId,
                               models::OrderedMap<QString> profileInfo, models::SeriesMap series,
                               models::OrderedMap<QString> observations,
                               std::optional<HealthProgressData> derived, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_profileInfo(std::move(profileInfo))
    , m_series(std::move(series))
    , m_observations(std::move(observations))
    , m_derived(std::move(derived)) {
    setObjectName(QStringLiteral("healthProgress"));
    // Reads the members, since the arguments have been moved from. Nothing is logged without
    // sign-in data or when no log function is set.
    if (m_authData && shellServices().writeLogData) {
        shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Medical"),
                                     QStringLiteral("Charts"), QStringLiteral("goto-new-page"));
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("chartsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("chartsContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#chartsContent { background: white; }"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 10, 0, 0);
    m_column->setSpacing(0);
    m_title = new TitleAudioIcons(content);
    m_column->addWidget(m_title);
    m_column->addSpacing(10);
    auto *heading = new QLabel(content);
    heading->setObjectName(QStringLiteral("chartsHeading"));
    heading->setTextFormat(Qt::MarkdownText);
    heading->setText(QStringLiteral("### Your health charts including your medical history."));
    heading->setWordWrap(true);
    heading->setContentsMargins(16, 0, 16, 0);
    m_column->addWidget(heading);
    m_column->addSpacing(10);
    m_cardColumn = new QWidget(content);
    m_column->addWidget(m_cardColumn);
    m_column->addSpacing(40);
    m_column->addStretch(1);
    m_scroll->setWidget(content);

    connect(&models::AppState::instance(), &models::AppState::showHbA1cPercentChanged, this,
            [this] {
                // The shown cards no longer fit the unit, so the page counts as not laid out until
                // the new layout has run.
                m_laidOutFor = QSize();
                scheduleLayout();
            });
    // Catches window changes, which can alter the width class or the height even when this page
    // keeps its own width.
    m_watcher = new WindowSizeWatcher(this, [this](const QSize &size) {
        if (size != m_laidOutFor)
            scheduleLayout();
    });
    // Run directly and not scheduled, so that the cards and data are there when the constructor
    // returns; the charts follow later.
    layOut();
}

HealthProgress::~HealthProgress() = default;

// Null when the measure has no card, as with the waist-to-height ratio when no waist was recorded.
ChartsCard *HealthProgress::card(Measure measure) const {
    for (ChartsCard *card : m_cards) {
        if (card->card().measure == measure)
            return card;
    }
    return nullptr;
}

void HealthProgress::scheduleLayout() {
    // Several resizes within one turn lead to a single layout, which reads the sizes as they are
    // when it runs.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    // Later, never inside the handler of a control that the layout replaces.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout, so that a request made while it runs gets a turn of its own.
        m_layoutPending = false;
        layOut();
    });
}

AudioExplanation *HealthProgress::audioFor(const QString &asset) {
    // A reference into the map: a new asset first gets a null entry, and the assignment below
    // stores the new object in it. Cards of later layouts then get the same explanation.
    AudioExplanation *&audio = m_audio[asset];
    if (!audio)
        audio = new AudioExplanation(asset, {}, this);
    return audio;
}

int HealthProgress::areaWidth() const {
    // Before the page is laid out its parent (the tab's page, beside the side
    // menu) has the width it will get. The cards' column stands beside the
    // vertical scroll bar.
    const QWidget *box = testAttribute(Qt::WA_Resized) || !parentWidget() ? this : parentWidget();
    // Taken off whether or not the bar is showing, so its coming and going does not change the
    // card sizes and start another layout. A box of 1000 with a bar of 16 leaves 984.
    const int scrollBar =
        m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    return std::max(1, box->width() - scrollBar);
}

void HealthProgress::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Catches changes of the page's width alone, such as when something beside it opens, which
    // leave the window's size as it was.
    if (areaWidth() != m_laidOutArea)
        scheduleLayout();
}

void HealthProgress::layOut() {
    const QSize windowSize = window()->size();
    // Sizes are kept at 1 or more, while m_laidOutFor keeps the window's true size for the watcher
    // to compare.
    const double W = std::max(1, windowSize.width());
    const double H = std::max(1, windowSize.height());
    m_laidOutFor = windowSize;
    m_laidOutArea = areaWidth();
    // The width class follows the window; the sizes are fractions of the area.
    const double A = m_laidOutArea;
    const bool large = Responsive::isLargeDesktop(W);
    // The value is unset before the first layout and so differs from either class; that run only
    // clears what is already empty.
    if (m_largeDesktop != large) {
        // Other cards: their explanations end and their charts start anew.
        qDeleteAll(m_audio);
        // Needed after the deletion, or audioFor would hand out pointers to deleted objects.
        m_audio.clear();
        m_showDots.fill(false);
        m_largeDesktop = large;
    }
    m_title->setWindowWidth(W);

    const bool percent = models::AppState::instance().showHbA1cPercent();
    // Of the inputs only the unit can change. Deriving again also drops the chart models kept so
    // far, as they belong to the other unit's values.
    if (!m_derived || m_derived->hba1cPercent != percent)
        m_derived = deriveHealthProgress(m_profileInfo, m_series, m_observations, percent);
    // The font sizes depend on the window, so they are set on a copy at each layout. A desktop
    // window of 1500 gives 18; one of 600 below that class gives 12, and 7.2 for HbA1c.
    m_data = *m_derived;
    setCaptionPixelSizes(m_data, (Responsive::isDesktop(W) ? 0.012 : 0.02) * W, 0.012 * W);

    // Built apart from the page, so the old cards stay in place until the new column is complete.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("cardColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Kept so that the charts made in later turns use the same width as their cards.
    m_chartWindowWidth = W;
    // Turns still queued for an earlier layout carry the old number and end at once. Their list is
    // emptied because it points to cards that are deleted below.
    const int layoutCount = ++m_layoutCount;
    m_pendingCharts.clear();
    // The layout makes the cards; their charts, each of which takes long to
    // make, come one an event-loop turn after it, in page order, and the
    // blood-pressure chart last, each in the place kept for it: the window
    // never waits for more than one of them.
    QList<ChartsCard *> cards;
    for (qsizetype i = 0; i < m_data.cards.size(); ++i) {
        const ChartCard &card = m_data.cards.at(i);
        // The same test as in ChartsCard, so a chart is pending exactly where the card holds a
        // placeholder. The index stays valid because only layOut replaces m_data, and it empties
        // the list first.
        const bool withChart = card.values.size() > 1;
        auto *widget = new ChartsCard(large ? ChartsCard::Layout::Desktop
                                            : ChartsCard::Layout::Mobile,
                                      card, withChart ? new QWidget : nullptr,
                                      audioFor(card.audioAsset), m_data.bmiSummary, W, H, A,
                                      column);
        if (withChart)
            m_pendingCharts.append({widget, i});
        layout->addWidget(widget);
        layout->addSpacing(roundPx(card.measure == Measure::HbA1c ? 16 : 0.02 * H));
        cards.append(widget);
    }

    // Queued last, with a null card marking it as the blood-pressure chart. Its chart box takes
    // ownership.
    auto *bloodPressurePlace = new QWidget;
    m_pendingCharts.append({nullptr, -1, bloodPressurePlace});
    if (large) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(chartsCombinedRow(bloodPressurePlace, A, column));
        row->addStretch(1);
        // A blank box of the same size keeps the right half of the row free.
        row->addWidget(chartsCombinedRow(new QWidget, A, column));
        row->addStretch(1);
        layout->addLayout(row);
    } else {
        layout->addWidget(chartSingleRow(bloodPressurePlace, W, H, A, column));
        layout->addSpacing(roundPx(0.02 * H));
    }

    // replaceWidget only takes the old column out of the layout and returns its item; the widget
    // still has to be deleted.
    QWidget *old = m_cardColumn;
    delete m_column->replaceWidget(old, column);
    // Layouts run from the constructor or from the event loop, never inside
    // the handler of a control of the column they replace.
    delete old;
    m_cardColumn = column;
    m_cards = cards;
    // The former card went with the old column; this stays null until buildNextChart has made the
    // new one.
    m_bloodPressure = nullptr;
    QTimer::singleShot(0, this, [this, layoutCount] { buildNextChart(layoutCount); });
}

QWidget *HealthProgress::makeLineChart(qsizetype cardIndex, double W) {
    const ChartCard &card = m_data.cards.at(cardIndex);
    LineChartInput input = card.chart;
    // A model made on the worker or by an earlier layout is used as it is.
    if (!input.model) {
        // Made once for the inputs: the layouts after this one use it again.
        input.model =
            std::make_shared<const LineChartModel>(input.values, input.dates, input.yAxisValues);
        // Stored in the kept data and not in m_data, which the next layout overwrites with a copy
        // of it. Both lists have the same order, so the index fits either.
        m_derived->cards[cardIndex].chart.model = input.model;
    }
    // The measure's value is the index into m_showDots, so it must stay below measureCount.
    const auto index = std::size_t(card.measure);
    QWidget *header = nullptr;
    QWidget *infoIcon = nullptr;
    if (card.measure == Measure::HbA1c) {
        // The switch only sets the app state; the change signal then schedules a layout, which
        // replaces this switch after its handler has returned.
        auto *unitSwitch = new HbA1cUnitSwitch(models::AppState::instance().showHbA1cPercent(), W);
        connect(unitSwitch, &HbA1cUnitSwitch::toggled, this,
                [](bool on) { models::AppState::instance().setShowHbA1cPercent(on); });
        header = unitSwitch;
    } else if (card.measure == Measure::WaistToHeight) {
        infoIcon = touchFingerOval(m_data.classificationHint);
    }
    // Starts with the dots as they were last shown and records each change, so the view survives a
    // new layout.
    auto *chart = new CustomizedLineChart(input, W, m_showDots[index], header, infoIcon);
    connect(chart, &CustomizedLineChart::showingDotChanged, this,
            [this, index](bool on) { m_showDots[index] = on; });
    return chart;
}

void HealthProgress::buildNextChart(int layout) {
    // A layout made since replaced the cards these charts were for.
    if (layout != m_layoutCount || m_pendingCharts.isEmpty())
        return;
    // Taken off the list first, so chartsBuilt() is already true while the last chart is being
    // placed.
    const PendingChart next = m_pendingCharts.takeFirst();
    if (next.card) {
        next.card->setLineChart(makeLineChart(next.index, m_chartWindowWidth));
    } else {
        auto *bloodPressure = new UpperLowerBarChart(
            QStringLiteral("Systolic/Diastolic Blood Pressure (mmHg)"),
            audioFor(QStringLiteral("systolic_diastolic_blood_pressure.mp3")),
            new BloodPressureChart(bloodPressureSamples()), m_chartWindowWidth);
        // On failure the new card has been deleted, so the member is left null.
        if (replaceInChartBox(next.place, bloodPressure))
            m_bloodPressure = bloodPressure;
    }
    // Reached once per completed layout, as the blood-pressure entry is always queued. A layout
    // that is replaced midway does not emit.
    if (m_pendingCharts.isEmpty())
        emit allChartsBuilt();
    else
        QTimer::singleShot(0, this, [this, layout] { buildNextChart(layout); });
}

} // namespace plovar
