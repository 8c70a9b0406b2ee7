/*
 * Works out the box sizes of the chart rows and builds the framed cards that hold a title, a dial
 * and a chart. The window's width picks the factors and font sizes, while the boxes are fractions
 * of the page's area. A chart always sits in a fixed box made by chartBox, inside a row that
 * centres it. That nesting is what lets replaceInChartBox find the box through the old chart's
 * parent and put a later chart in its place at the same size.
 */
#include "screens/health/chart_cards.h"

#include "constants/colours.h"
#include "constants/health_categories.h"
#include "utils/responsive.h"
#include "utils/touch_finger_markdown.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/blood_pressure_chart.h"
#include "widgets/dial_gauge.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace plovar {

namespace {

// Rounds to the nearest whole pixel but never below 1, so a very small window gives neither a zero
// font size nor an empty box.
int px(double value) {
    return std::max(1, int(std::lround(value)));
}

QSize rounded(const QSizeF &size) {
    return QSize(px(size.width()), px(size.height()));
}

// A row that centres one child.
QWidget *centredRow(QWidget *child, QWidget *parent) {
    // The layout adopts the child, so callers can pass one made without a parent. The equal
    // stretches on both sides share the spare width.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(child);
    layout->addStretch(1);
    return row;
}

// A fixed box holding a chart at its aspect ratio, centred.
QWidget *chartBox(QWidget *chart, const QSizeF &size, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("chartBox"));
    box->setFixedSize(rounded(size));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a chart the box stays empty but keeps its size in the row.
    if (chart) {
        chart->setParent(box);
        chart->setFixedSize(rounded(aspectFit(size, 1.23)));
        layout->addWidget(chart, 0, Qt::AlignCenter);
    }
    return box;
}

// Copies the entries into the type that the explanation button takes.
LatestData latestData(const models::OrderedMap<QString> &map) {
    LatestData data;
    for (const auto &[key, value] : map)
        data.insert(key, value);
    return data;
}

} // namespace

double singleRowWidthFactor(double W, double H) {
    if (!Responsive::isDesktop(W))
        return 0.85;
    // Both conditions must hold for 0.57: a desktop window of 1200 by 450 gets it, one of 1200 by
    // 800 gets 0.63.
    return W > H && H < 500 ? 0.57 : 0.63;
}

QSizeF dialSingleRowSize(double W, double H, double A) {
    // An area of zero or less means not given and falls back to W. Below the desktop width an area
    // of 400 gives a panel of 340 by 208.
    const double area = A > 0 ? A : W;
    return {singleRowWidthFactor(W, H) * area, (Responsive::isDesktop(W) ? 0.46 : 0.52) * area};
}

QSizeF chartSingleRowSize(double W, double H, double A) {
    const double area = A > 0 ? A : W;
    // Desktop is tested before small mobile. With an area of 400 a small mobile box is 340 by 232,
    // a larger one below the desktop width 340 by 192.
    const double g = Responsive::isDesktop(W) ? 0.46 : Responsive::isSmallMobile(W) ? 0.58 : 0.48;
    return {singleRowWidthFactor(W, H) * area, g * area};
}

// Unlike the stacked sizes this has no fallback to W: the ChartsCard constructor puts W in for a
// missing A before it asks for the panel.
QSizeF dialPartialRowSize(double A) {
    return {0.39 * A, chartHeightCombinedRow(A)};
}

// Takes its height from the same function as the dial panel, so the two stay matched side by side.
QSizeF chartsCombinedRowSize(double A) {
    return {0.385 * A, chartHeightCombinedRow(A)};
}

QSizeF aspectFit(const QSizeF &box, double aspect) {
    // The tighter side decides. A box of 340 by 200 at 1.23 gives min(340, 246) = 246 wide and 200
    // high; one of 200 by 200 gives 200 by about 163.
    const double width = std::min(box.width(), box.height() * aspect);
    return {width, width / aspect};
}

// The outer margin is kept apart from the column's margins, because the derived cards widen the
// latter to move their content in while the painted card must stay where it is.
ChartCardFrame::ChartCardFrame(QWidget *parent, const QMargins &outer)
    : QWidget(parent)
    , m_outer(outer) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(outer);
    column->setSpacing(0);
    m_content = column;
}

// The shadow reaches 4 pixels past the card at the sides, 1 above and 7 below. Outer margins
// smaller than that would cut it off at the widget's edge.
void ChartCardFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).marginsRemoved(m_outer.toMarginsF());
    // A soft shadow: grey at 40 %, spread a little and dropped by 3.
    for (int i = 4; i >= 1; --i) {
        // The layers overlap from the largest to the smallest, with alpha rising from 20 to 51, so
        // the grey thickens towards the card.
        QPainterPath path;
        path.addRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), 16 + i, 16 + i);
        painter.fillPath(path, QColor(158, 158, 158, 102 / (i + 1)));
    }
    // Painted last, so that it covers the shadow's inner part.
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    painter.fillPath(path, panelBgColor());
}

QWidget *chartsCombinedRow(QWidget *chart, double A, QWidget *parent) {
    // The box is made without a parent, as the row's layout adopts it.
    QWidget *row = centredRow(chartBox(chart, chartsCombinedRowSize(A), nullptr), parent);
    row->setObjectName(QStringLiteral("chartsCombinedRow"));
    return row;
}

QWidget *chartSingleRow(QWidget *chart, double W, double H, double A, QWidget *parent) {
    QWidget *row = centredRow(chartBox(chart, chartSingleRowSize(W, H, A), nullptr), parent);
    row->setObjectName(QStringLiteral("chartSingleRow"));
    return row;
}

ChartsCard::ChartsCard(Layout layout, const ChartCard &card, QWidget *lineChart,
                       AudioExplanation *audio, const models::OrderedMap<QString> &bmiSummary,
                       double W, double H, double A, QWidget *parent)
    : ChartCardFrame(parent)
    , m_layout(layout)
    , m_card(card) {
    const bool desktop = layout == Layout::Desktop;
    // Filled in once here, since the dial's size and the desktop panel below use A directly.
    if (A <= 0)
        A = W;
    setObjectName(QStringLiteral("chartsCard"));
    QBoxLayout *column = content();
    // Added to the frame's own margins: the default card ends up with 30 above and 20 below its
    // content.
    column->setContentsMargins(column->contentsMargins() + QMargins(0, 10, 0, 10));

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addStretch(1);
    QLabel *title = plainLabel(card.title, px((desktop ? 0.017 : 0.035) * W), QFont::Bold,
                               Qt::black, this, QStringLiteral("cardTitle"));
    title->setWordWrap(false);
    titleRow->addWidget(title);
    if (audio)
        titleRow->addWidget(audioButton(audio, 0, this));
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    // No value leaves only the title, one value adds the dial, and two or more add the line chart.
    const bool withDial = !card.values.isEmpty();
    const bool withChart = card.values.size() > 1;
    // Made without a parent; both layouts below hand it to a centred row, which then owns it.
    if (withDial)
        m_dial = new PrettyDialNew(card.dial, (desktop ? 0.24 : 0.43) * A);
    if (withChart)
        m_chart = lineChart;
    else
        delete lineChart;
    // An empty summary tells currentRow to leave out the BMI explanation.
    const models::OrderedMap<QString> summary =
        card.bmiSummary ? bmiSummary : models::OrderedMap<QString>();

    if (desktop) {
        column->addSpacing(4);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        // Each part that is present is followed by a stretch, so one part alone is centred and two
        // are spaced evenly.
        if (m_dial) {
            auto *panel = new QWidget(this);
            panel->setObjectName(QStringLiteral("dialPanel"));
            const QSizeF size = dialPartialRowSize(A);
            panel->setFixedWidth(px(size.width()));
            // Only a minimum, so the panel can grow when its content needs more height.
            panel->setMinimumHeight(px(size.height()));
            auto *inner = new QVBoxLayout(panel);
            inner->setContentsMargins(10, 20, 0, 5);
            inner->setSpacing(0);
            inner->addStretch(1);
            inner->addWidget(currentRow(0.015 * W, summary));
            inner->addSpacing(20);
            inner->addWidget(centredRow(m_dial, panel));
            inner->addStretch(1);
            row->addWidget(panel);
            row->addStretch(1);
        }
        if (m_chart) {
            row->addWidget(chartsCombinedRow(m_chart, A, this));
            row->addStretch(1);
        }
        column->addLayout(row);
    } else {
        if (m_dial) {
            auto *panel = new QWidget(this);
            panel->setObjectName(QStringLiteral("dialPanel"));
            panel->setAttribute(Qt::WA_StyledBackground);
            // The selector names the panel, so its children do not inherit the background and the
            // rounded corners.
            panel->setStyleSheet(QStringLiteral("#dialPanel { background: #F5EDDE; "
                                                "border-radius: 16px; }"));
            const QSizeF size = dialSingleRowSize(W, H, A);
            panel->setFixedWidth(px(size.width()));
            panel->setMinimumHeight(px(size.height()));
            auto *inner = new QVBoxLayout(panel);
            inner->setContentsMargins(10, 20, 0, 0);
            inner->setSpacing(0);
            // This layout also serves windows that count as desktop, hence the second font factor.
            inner->addWidget(currentRow((Responsive::isDesktop(W) ? 0.02 : 0.027) * W, summary));
            inner->addSpacing(px(0.08 * A));
            inner->addWidget(centredRow(m_dial, panel));
            inner->addStretch(1);
            column->addWidget(centredRow(panel, this));
        }
        if (m_chart)
            column->addWidget(chartSingleRow(m_chart, W, H, A, this));
    }
}

// Takes over the new chart in both outcomes, so the caller must not use it after false. When the
// old one is in a box, the new one must not be null.
bool replaceInChartBox(QWidget *held, QWidget *chart) {
    QWidget *box = held ? held->parentWidget() : nullptr;
    if (!box || !box->layout()) {
        delete chart;
        return false;
    }
    chart->setParent(box);
    // chartBox fixed the old chart's size, so its maximum size is exactly the size to take over.
    chart->setFixedSize(held->maximumSize());
    // replaceWidget hands back the old layout item, which is ours to delete, as is the old chart
    // itself.
    delete box->layout()->replaceWidget(held, chart, Qt::FindDirectChildrenOnly);
    delete held;
    // Giving a widget a new parent hides it, so it has to be shown again.
    chart->show();
    return true;
}

// With fewer than two values there is no chart to replace: the new one is deleted and m_chart
// stays null.
void ChartsCard::setLineChart(QWidget *lineChart) {
    if (replaceInChartBox(m_chart, lineChart))
        m_chart = lineChart;
}

QWidget *ChartsCard::currentRow(double pixelSize, const models::OrderedMap<QString> &bmiSummary) {
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addStretch(1);
    layout->addWidget(
        plainLabel(QStringLiteral("Current"), px(pixelSize), QFont::Bold, Qt::black, row));
    if (!bmiSummary.isEmpty()) {
        layout->addWidget(touchFingerOvalMarkdown(
            row, QStringLiteral("BMI (Body Mass Index)"),
            QStringLiteral("BMI, or Body Mass Index, is a simple calculation used to assess "
                           "whether a person has a healthy body weight for their height."),
            bmiUnit(), latestData(bmiSummary)));
    }
    layout->addStretch(1);
    return row;
}

UpperLowerBarChart::UpperLowerBarChart(const QString &title, AudioExplanation *audio,
                                       QWidget *chart, double W, QWidget *parent)
    : ChartCardFrame(parent, QMargins(4, 4, 4, 8))
    , m_chart(chart) {
    setObjectName(QStringLiteral("upperLowerBarChart"));
    QBoxLayout *column = content();
    // Together with the outer margins this puts the content 10 from the sides, 24 from the top and
    // 14 from the bottom.
    column->setContentsMargins(column->contentsMargins() + QMargins(6, 20, 6, 6));
    const double titleSize = Responsive::isLargeDesktop(W) ? 0.012 * W
                             : Responsive::isDesktop(W)    ? 0.02 * W
                                                           : 0.03 * W;
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleRow->addStretch(1);
    titleRow->addWidget(plainLabel(title, px(titleSize), QFont::Bold, Qt::black, this,
                                   QStringLiteral("cardTitle")));
    // The last sample serves as the latest reading; the list must hold at least one.
    const BloodPressureReading &last = bloodPressureSamples().last();
    LatestData latest;
    latest.insert(QStringLiteral("Date"), last.date);
    latest.insert(QStringLiteral("Systolic"), last.systolic);
    latest.insert(QStringLiteral("Diastolic"), last.diastolic);
    titleRow->addWidget(touchFingerOvalMarkdown(this, QStringLiteral("Blood Pressure"),
                                                doubleBloodPressureExplain(),
                                                QStringLiteral("mmHg"), latest));
    if (audio)
        titleRow->addWidget(audioButton(audio, 0, this));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    // The readings are the app's own samples: say so, so no patient takes
    // them for theirs.
    column->addWidget(plainLabel(QStringLiteral("Sample data"), px(std::max(12.0, 0.7 * titleSize)),
                                 QFont::Normal, colour(argb::greyOnPanel), this,
                                 QStringLiteral("sampleDataCaption")));
    column->addSpacing(20);
    if (chart) {
        chart->setParent(this);
        // The stretch gives the chart the height left under the title and caption; the card's own
        // size comes from the box it is put in.
        column->addWidget(chart, 1);
    }
}

} // namespace plovar
