#pragma once

#include "widgets/line_chart_model.h"

#include <QChartView>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QLabel>
#include <QWidget>

#include <optional>
#include <utility>

class QToolButton;
class QLineSeries;

namespace plovar {

// The plot of a line chart: the readings on QtCharts series, with the band,
// the axis labels, the bottom border and the tooltips drawn around them.
class LineChartView : public QChartView {
    Q_OBJECT
public:
    LineChartView(const LineChartInput &input, bool showDots, QWidget *parent = nullptr);

    const LineChartModel &model() const { return m_model; }
    bool showDots() const { return m_showDots; }
    void setShowDots(bool showDots);
    // The plot area in the view's coordinates.
    QRectF plotArea() const;
    // Where a chart point is drawn, in the view's coordinates.
    QPointF positionOf(const QPointF &point) const;
    // The point whose tooltip shows in the line view, or nothing.
    std::optional<int> hoveredPoint() const { return m_hovered; }
    // The text of a point's tooltip in the line view: the value, a line
    // break and the date in brackets.
    QString tooltipText(int index) const;
    // The values written on the left, with their texts: of the axis values,
    // as many as stand a line apart at the plot's height, evenly spread.
    QList<std::pair<double, QString>> leftLabelsShown() const;
    // The font of those values.
    static QFont leftLabelFont();

    // The points drawn: the model's points reduced to the plot's pixel width.
    const QList<QPointF> &drawnPoints() const { return m_drawn; }

    // The colours of the line in the dot view, left to right, and their stops.
    static const QList<QColor> &lineColours();
    static const QList<double> &lineStops();

signals:
    // The plot area moved or changed its size.
    void plotAreaChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyView();
    void reduceToPlot();
    void showShadowPoints();
    void hoverAt(const QPointF &position);
    void drawTip(QPainter &painter, const QPointF &at, const QString &text,
                 const QColor &background, int pixelSize, double padding);
    // A dot view tip, drawn once per text and kept.
    const QPixmap &dotTip(const QString &text);

    LineChartInput m_input;
    LineChartModel m_model;
    bool m_showDots;
    QLineSeries *m_line = nullptr;
    QLineSeries *m_shadow = nullptr;
    QList<QPointF> m_drawn;
    QPixmap m_dot;
    int m_drawnColumns = -1;
    QHash<QString, QPixmap> m_dotTips;
    std::optional<int> m_hovered;
};

// A text that starts at its pixel size and shrinks a pixel at a time until
// it fits its width, never below 12.
class AutoFitLabel : public QLabel {
    Q_OBJECT
public:
    AutoFitLabel(const QString &text, double pixelSize, QWidget *parent = nullptr);

    int fittedPixelSize() const { return font().pixelSize(); }

    // The text at its pixel size, and at the least at 12: a row that is too
    // narrow for it shrinks it before the widgets beside it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QSize textSize(int pixels) const;
    double m_pixelSize;
};

// One health measure over time: the title row ("Over Time", with the
// header and the information icon when given), the plot, the switch
// between the line and the dot view in the top-left corner, beside the
// title row, and the category names over the plot, each just above its
// bound and none over another.
class CustomizedLineChart : public QWidget {
    Q_OBJECT
public:
    // windowWidth sizes the title.
    CustomizedLineChart(const LineChartInput &input, double windowWidth, bool showDots = false,
                        QWidget *header = nullptr, QWidget *infoIcon = nullptr,
                        QWidget *parent = nullptr);

    const LineChartInput &input() const { return m_input; }
    LineChartView *view() const { return m_view; }
    bool isShowingDot() const { return m_view->showDots(); }
    QToolButton *viewSwitch() const { return m_switch; }
    // The category names, in threshold order.
    const QList<QLabel *> &categoryLabels() const { return m_names; }

signals:
    void showingDotChanged(bool showDots);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateSwitch();
    void placeNames();

    LineChartInput m_input;
    LineChartView *m_view;
    QToolButton *m_switch;
    QList<QLabel *> m_names;
};

} // namespace plovar
