#pragma once

#include "screens/health/health_series.h"

#include <QSizeF>
#include <QWidget>

class QBoxLayout;

namespace plovar {

class AudioExplanation;
class PrettyDialNew;

// Box sizes of the chart rows, from the window's width W and height H, which
// pick the width class, and the width A of the area the page has beside the
// side menu (W when not given), of which the sizes are fractions, so that the
// cards fit it at every width.
// The width factor of the stacked rows: 0.85 below the desktop width; on
// desktop widths 0.57 when the window is wider than high and under 500
// high, else 0.63.
double singleRowWidthFactor(double W, double H);
// The mobile card's dial panel: f·A by 0.46·A on desktop widths, else 0.52·A.
QSizeF dialSingleRowSize(double W, double H, double A = 0);
// A stacked chart box: f·A by 0.46·A on desktop widths, 0.58·A on small
// mobile ones and 0.48·A otherwise.
QSizeF chartSingleRowSize(double W, double H, double A = 0);
// The desktop card's dial panel: 0.39·A by 0.26·A.
QSizeF dialPartialRowSize(double A);
// A side-by-side chart box: 0.385·A by 0.26·A.
QSizeF chartsCombinedRowSize(double A);
// The largest size of the given aspect ratio (width to height) in the box.
QSizeF aspectFit(const QSizeF &box, double aspect);

// The beige card of the charts page: rounded corners, a soft grey shadow
// and an outer margin of 15 left and right, 20 above and 10 below.
class ChartCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit ChartCardFrame(QWidget *parent = nullptr,
                            const QMargins &outer = QMargins(15, 20, 15, 10));
    // The column inside the card.
    QBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins m_outer;
    QBoxLayout *m_content;
};

// A centred row holding one box of a fixed size (the chart keeps its
// aspect ratio inside it).
QWidget *chartsCombinedRow(QWidget *chart, double A, QWidget *parent = nullptr);
QWidget *chartSingleRow(QWidget *chart, double W, double H, double A = 0,
                        QWidget *parent = nullptr);
// Puts the chart in the place of the one a row's box holds (a placeholder,
// for a chart made later), at its size, and deletes that one; false (and
// the chart deleted) when `held` is in no box.
bool replaceInChartBox(QWidget *held, QWidget *chart);

// A measure's card: the title with its audio button, the dial (from one
// value on) and the line chart (from two). The desktop card sets dial and
// chart side by side, the mobile card stacks them. The card shows a dial of
// its own size made from the page's dial; the BMI card's dial panel carries
// the BMI explanation.
class ChartsCard : public ChartCardFrame {
    Q_OBJECT
public:
    enum class Layout { Desktop, Mobile };

    // lineChart is placed only when the values hold two entries (else it is
    // deleted); audio is the card's explanation, kept by the page.
    ChartsCard(Layout layout, const ChartCard &card, QWidget *lineChart, AudioExplanation *audio,
               const models::OrderedMap<QString> &bmiSummary, double W, double H, double A = 0,
               QWidget *parent = nullptr);

    Layout layout() const { return m_layout; }
    const ChartCard &card() const { return m_card; }
    PrettyDialNew *dial() const { return m_dial; }
    QWidget *lineChart() const { return m_chart; }
    // Puts the line chart in the place that the one given at construction (a
    // placeholder, for a chart made later) holds; nothing without one.
    void setLineChart(QWidget *lineChart);

private:
    QWidget *currentRow(double pixelSize, const models::OrderedMap<QString> &bmiSummary);

    Layout m_layout;
    ChartCard m_card;
    PrettyDialNew *m_dial = nullptr;
    QWidget *m_chart = nullptr;
};

// The blood-pressure card: its title with the explanation and the audio
// button, the caption that tells the readings are samples, and the chart,
// the whole kept at a width to height ratio of 1.23 inside its box.
class UpperLowerBarChart : public ChartCardFrame {
    Q_OBJECT
public:
    UpperLowerBarChart(const QString &title, AudioExplanation *audio, QWidget *chart, double W,
                       QWidget *parent = nullptr);
    QWidget *chart() const { return m_chart; }

private:
    QWidget *m_chart;
};

} // namespace plovar
