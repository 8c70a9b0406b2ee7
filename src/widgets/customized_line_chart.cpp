#include "widgets/customized_line_chart.h"

#include "constants/colours.h"
#include "utils/icons.h"

#include <QChart>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plovar {

namespace {

constexpr QRgb dotBorder = 0xFF4CAF50;
constexpr QRgb borderColour = 0xFF4E4964;
constexpr QRgb switchColour = 0xFFBE830E;
constexpr QRgb pinkAccent200 = 0xFFFF80AB;
constexpr double leftRoom = 40;
constexpr double bottomRoom = 45;
constexpr double topRoom = 8;
// Room for the dot of a reading at the plot's right edge.
constexpr double rightRoom = 8;
constexpr double dotRadius = 6;
constexpr int switchSize = 36;

QFont linePixelFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(weight);
    return font;
}

// Whether the segment from a to b passes through the rectangle.
bool segmentMeets(const QRectF &rect, const QPointF &a, const QPointF &b) {
    // The part of the segment, t from 0 to 1, inside each pair of edges.
    double from = 0;
    double to = 1;
    const auto clip = [&](double start, double step, double low, double high) {
        if (step == 0)
            return start >= low && start <= high;
        double t0 = (low - start) / step;
        double t1 = (high - start) / step;
        if (t0 > t1)
            std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
        return from <= to;
    };
    return clip(a.x(), b.x() - a.x(), rect.left(), rect.right()) &&
           clip(a.y(), b.y() - a.y(), rect.top(), rect.bottom());
}

// Whether a text at `rect` would cover the data line through `line` (its
// points left to right) or one of its dots.
bool coversLine(const QRectF &rect, const QList<QPointF> &line) {
    const QRectF dots = rect.adjusted(-dotRadius, -dotRadius, dotRadius, dotRadius);
    const QRectF strokes = rect.adjusted(-1, -1, 1, 1);
    // The first point that may matter: the one before the first right of the text's left.
    auto it = std::lower_bound(line.cbegin(), line.cend(), dots.left(),
                               [](const QPointF &point, double x) { return point.x() < x; });
    if (it != line.cbegin())
        --it;
    for (; it != line.cend(); ++it) {
        if (dots.contains(*it))
            return true;
        if (it + 1 != line.cend() && segmentMeets(strokes, *it, *(it + 1)))
            return true;
        if (it->x() > dots.right())
            break;
    }
    return false;
}

QString datePartText(const QString &text) {
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

} // namespace

const QList<QColor> &LineChartView::lineColours() {
    static const QList<QColor> colours{QColor::fromRgba(0xFF12C2E9), QColor::fromRgba(0xFFC471ED),
                                       QColor::fromRgba(0xFFF64F59)};
    return colours;
}

const QList<double> &LineChartView::lineStops() {
    static const QList<double> stops{0.1, 0.4, 0.9};
    return stops;
}

LineChartView::LineChartView(const LineChartInput &input, bool showDots, QWidget *parent)
    : QChartView(parent)
    , m_input(input)
    , m_model(input.model ? *input.model
                          : LineChartModel(input.values, input.dates, input.yAxisValues))
    , m_showDots(showDots) {
    setObjectName(QStringLiteral("lineChartView"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    auto *chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins());
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    auto *xAxis = new QValueAxis;
    auto *yAxis = new QValueAxis;
    xAxis->setRange(0, std::max(1.0, m_model.maxX()));
    yAxis->setRange(m_model.minY(),
                    m_model.maxY() > m_model.minY() ? m_model.maxY() : m_model.minY() + 1);
    for (QValueAxis *axis : {xAxis, yAxis})
        axis->setVisible(false);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    const auto attach = [&](QXYSeries *series) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };
    m_shadow = new QLineSeries;
    m_line = new QLineSeries;
    // Every point is a dot of radius 6, white with a green border: one
    // picture, painted over the plot at each point (no item per dot), so
    // that the plot's edges do not cut the first and the last in half.
    const qreal scale = devicePixelRatioF();
    m_dot = QPixmap((QSizeF(2 * dotRadius, 2 * dotRadius) * scale).toSize());
    m_dot.setDevicePixelRatio(scale);
    m_dot.fill(Qt::transparent);
    {
        QPainter painter(&m_dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(dotBorder), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(0.5, 0.5, 2 * dotRadius - 1, 2 * dotRadius - 1));
    }
    attach(m_shadow);
    attach(m_line);
    // The category bounds, over the data line.
    for (double threshold : m_input.thresholds) {
        auto *bound = new QLineSeries;
        bound->append(0, threshold);
        bound->append(std::max(1.0, m_model.maxX()), threshold);
        QPen pen(Qt::white);
        pen.setWidthF(0.25);
        bound->setPen(pen);
        attach(bound);
    }
    reduceToPlot();
    // The view made a chart of its own, which it does not delete when replaced.
    QChart *own = this->chart();
    setChart(chart);
    delete own;
    applyView();
}

void LineChartView::setShowDots(bool showDots) {
    if (showDots == m_showDots)
        return;
    m_showDots = showDots;
    m_hovered.reset();
    applyView();
}

void LineChartView::reduceToPlot() {
    // As many points as the plot has pixel columns can show: the rest would
    // only be drawn over them.
    const int columns = std::max(1, int(width() - leftRoom - rightRoom));
    if (columns == m_drawnColumns)
        return;
    m_drawnColumns = columns;
    m_drawn = reduceToColumns(m_model.points(), 0, std::max(1.0, m_model.maxX()), columns);
    m_line->replace(m_drawn);
    showShadowPoints();
}

void LineChartView::showShadowPoints() {
    // Each change of a series' points or of the plot remakes the series'
    // outline, point by point: the shadow, hidden without the dots, holds
    // its points only while it is shown.
    if (!m_showDots)
        m_shadow->clear();
    else if (m_shadow->points() != m_drawn)
        m_shadow->replace(m_drawn);
}

void LineChartView::applyView() {
    QPen pen;
    pen.setWidthF(1);
    pen.setDashPattern({5, 5});
    if (m_showDots) {
        // Left to right across the line's extent, which spans the plot.
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        for (qsizetype i = 0; i < lineColours().size(); ++i)
            gradient.setColorAt(lineStops()[i], lineColours()[i]);
        pen.setBrush(gradient);
        QPen shadow(QColor(0, 0, 0, 60), 5);
        shadow.setCapStyle(Qt::RoundCap);
        m_shadow->setPen(shadow);
        m_shadow->setVisible(true);
    } else {
        pen.setColor(Qt::white);
        m_shadow->setVisible(false);
    }
    showShadowPoints();
    m_line->setPen(pen);
    viewport()->update();
}

QRectF LineChartView::plotArea() const {
    return chart()->plotArea();
}

QPointF LineChartView::positionOf(const QPointF &point) const {
    return mapFromScene(chart()->mapToPosition(point, m_line));
}

QString LineChartView::tooltipText(int index) const {
    if (index < 0 || index >= m_model.points().size())
        return {};
    return standardDecimalText(m_model.points()[index].y()) + QStringLiteral(" \n (") +
           datePartText(m_model.pointDates()[index]) + u')';
}

QFont LineChartView::leftLabelFont() {
    return linePixelFont(14);
}

QList<std::pair<double, QString>> LineChartView::leftLabelsShown() const {
    const QList<std::pair<double, QString>> all = m_model.leftLabels(m_input.isRatio);
    if (all.size() < 2)
        return all;
    // The closest two neighbours set the step: every step-th value from the
    // lowest, so that the values shown stay evenly spread.
    double closest = std::numeric_limits<double>::max();
    for (qsizetype i = 1; i < all.size(); ++i) {
        const double apart = std::abs(chart()->mapToPosition(QPointF(0, all[i].first), m_line).y() -
                                      chart()->mapToPosition(QPointF(0, all[i - 1].first), m_line).y());
        closest = std::min(closest, apart);
    }
    const double line = QFontMetricsF(leftLabelFont()).height();
    const qsizetype step = closest >= line ? 1 : qsizetype(std::ceil(line / std::max(closest, 0.5)));
    QList<std::pair<double, QString>> shown;
    for (qsizetype i = 0; i < all.size(); i += step)
        shown.append(all[i]);
    return shown;
}

void LineChartView::resizeEvent(QResizeEvent *event) {
    // The line leaves the chart while the chart and its plot take the new
    // size, and comes back once, reduced to the new plot's columns: each of
    // these changes would otherwise remake its outline.
    m_line->clear();
    m_shadow->clear();
    m_drawnColumns = 0;
    QChartView::resizeEvent(event);
    chart()->resize(size());
    chart()->setPlotArea(QRectF(leftRoom, topRoom, std::max(1.0, width() - leftRoom - rightRoom),
                                std::max(1.0, height() - topRoom - bottomRoom)));
    reduceToPlot();
    emit plotAreaChanged();
}

void LineChartView::drawBackground(QPainter *painter, const QRectF &rect) {
    QChartView::drawBackground(painter, rect);
    if (m_showDots || m_input.thresholds.isEmpty() || m_input.yAxisValues.isEmpty())
        return;
    // The band from the highest bound down to just under the axis's first
    // value (or to 0), red at the top to green at the bottom.
    const double y0 = m_input.yAxisValues.first();
    const double low = y0 == 0 ? 0 : y0 - 0.0225 * m_input.yAxisValues.last();
    const QRectF plot = chart()->plotArea();
    const QPointF top = chart()->mapToPosition(QPointF(0, m_input.thresholds.first()), m_line);
    const QPointF bottom = chart()->mapToPosition(QPointF(0, low), m_line);
    const QRectF band = QRectF(plot.left(), top.y(), plot.width(), bottom.y() - top.y())
                            .normalized()
                            .intersected(plot);
    QLinearGradient gradient(0, top.y(), 0, bottom.y());
    gradient.setColorAt(0, QColor::fromRgba(0xFFE64949));
    gradient.setColorAt(1, QColor::fromRgba(0xFF9FE649));
    painter->fillRect(band, gradient);
}

void LineChartView::drawTip(QPainter &painter, const QPointF &at, const QString &text,
                            const QColor &background, int pixelSize, double padding) {
    const QFont font = linePixelFont(pixelSize, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 120 - 2 * padding, 1000),
                                               Qt::AlignCenter | Qt::TextWordWrap, text);
    QRectF box(0, 0, bounds.width() + 2 * padding, bounds.height() + 2 * padding);
    box.moveCenter(QPointF(at.x(), at.y() - 16 - box.height() / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

const QPixmap &LineChartView::dotTip(const QString &text) {
    auto it = m_dotTips.find(text);
    if (it != m_dotTips.end())
        return *it;
    constexpr int pixelSize = 9;
    constexpr double padding = 4;
    const QFontMetricsF metrics(linePixelFont(pixelSize, QFont::Bold));
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 120 - 2 * padding, 1000),
                                               Qt::AlignCenter | Qt::TextWordWrap, text);
    const QSizeF size(bounds.width() + 2 * padding, bounds.height() + 2 * padding);
    const qreal scale = devicePixelRatioF();
    QPixmap pixmap((size * scale).toSize() + QSize(1, 1));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Drawn as drawTip draws it, centred on the pixmap's bottom edge.
    drawTip(painter, QPointF(size.width() / 2, size.height() + 16), text,
            QColor::fromRgba(pinkAccent200), pixelSize, padding);
    painter.end();
    return *m_dotTips.insert(text, pixmap);
}

void LineChartView::drawForeground(QPainter *painter, const QRectF &rect) {
    QChartView::drawForeground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRectF plot = chart()->plotArea();

    // The readings' dots, whole also at the plot's edges; the values on the
    // left stay readable over them.
    for (const QPointF &point : m_drawn)
        painter->drawPixmap(chart()->mapToPosition(point, m_line) - QPointF(dotRadius, dotRadius),
                            m_dot);

    // The bottom edge of the plot.
    painter->fillRect(QRectF(plot.left(), plot.bottom(), plot.width(), 4),
                      QColor::fromRgba(borderColour));

    // The values on the left.
    painter->setPen(Qt::black);
    painter->setFont(leftLabelFont());
    for (const auto &[value, text] : leftLabelsShown()) {
        const double y = chart()->mapToPosition(QPointF(0, value), m_line).y();
        painter->drawText(QRectF(0, y - 10, leftRoom - 2, 20), Qt::AlignRight | Qt::AlignVCenter,
                          text);
    }

    // The dates under the plot, turned 30° counter-clockwise.
    if (!m_model.isEmpty()) {
        const QFont font = linePixelFont(12);
        const QFontMetricsF metrics(font);
        painter->setFont(font);
        const auto turn = [](const QRectF &label) {
            const QPointF pivot = label.center() + QPointF(15, 15);
            return QTransform()
                .translate(pivot.x(), pivot.y())
                .rotate(-30)
                .translate(-pivot.x(), -pivot.y());
        };
        QList<std::pair<QRectF, QString>> labels;
        for (double x : m_model.bottomLabelPositions()) {
            const std::optional<QString> text = m_model.bottomTitle(x);
            if (!text)
                continue;
            const double atX = chart()->mapToPosition(QPointF(x, 0), m_line).x();
            const double w = metrics.horizontalAdvance(*text);
            QRectF label(atX - w / 2, plot.bottom() + 6, w, metrics.height());
            // A turned date near the right edge is moved left just enough to
            // stay in view.
            const double beyond = turn(label).mapRect(label).right() - (width() - 2);
            if (beyond > 0)
                label.translate(-beyond, 0);
            labels.append({label, *text});
        }
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const auto &[label, text] = labels[i];
            // Turned texts ending closer than two lines apart would run into
            // each other: one too close to the last date gives way to it.
            if (i + 1 < labels.size() &&
                labels.last().first.right() - label.right() < 2 * metrics.height())
                continue;
            painter->save();
            painter->setTransform(turn(label), true);
            painter->drawText(label, Qt::AlignRight | Qt::AlignVCenter, text);
            painter->restore();
        }
    }

    const QList<QPointF> &points = m_model.points();
    if (m_showDots) {
        // Every value drawn shows, and every point carries the line's colour
        // at its place across the plot.
        painter->setPen(QPen(QColor(0, 0, 0, 138), 2));
        for (const QPointF &point : m_drawn) {
            const QPointF at = chart()->mapToPosition(point, m_line);
            const double p = plot.width() > 0 ? (at.x() - plot.left()) / plot.width() * 100 : 0;
            painter->setBrush(lerpGradient(lineColours(), lineStops(), p / 100));
            painter->drawEllipse(at, 4, 4);
        }
        for (const QPointF &point : m_drawn) {
            const QPointF at = chart()->mapToPosition(point, m_line);
            const QPixmap &tip = dotTip(standardDecimalText(point.y()));
            const QSizeF size = tip.deviceIndependentSize();
            painter->drawPixmap(QPointF(at.x() - size.width() / 2, at.y() - 16 - size.height()),
                                tip);
        }
    } else if (m_hovered && *m_hovered < points.size()) {
        const QPointF at = chart()->mapToPosition(points[*m_hovered], m_line);
        drawTip(*painter, at, tooltipText(*m_hovered), toolTipBgColor1(), 12, 2);
    }
    painter->restore();
}

void LineChartView::hoverAt(const QPointF &position) {
    std::optional<int> nearest;
    if (!m_showDots) {
        double best = 10;
        const QList<QPointF> &points = m_model.points();
        for (int i = 0; i < points.size(); ++i) {
            const double distance = std::abs(positionOf(points[i]).x() - position.x());
            if (distance <= best) {
                best = distance;
                nearest = i;
            }
        }
    }
    if (nearest != m_hovered) {
        m_hovered = nearest;
        viewport()->update();
    }
}

void LineChartView::mouseMoveEvent(QMouseEvent *event) {
    hoverAt(event->position());
    QChartView::mouseMoveEvent(event);
}

void LineChartView::mousePressEvent(QMouseEvent *event) {
    hoverAt(event->position());
    QChartView::mousePressEvent(event);
}

void LineChartView::leaveEvent(QEvent *event) {
    if (m_hovered) {
        m_hovered.reset();
        viewport()->update();
    }
    QChartView::leaveEvent(event);
}

AutoFitLabel::AutoFitLabel(const QString &text, double pixelSize, QWidget *parent)
    : QLabel(parent)
    , m_pixelSize(pixelSize) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignCenter);
    QFont font = this->font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(12, int(std::lround(pixelSize))));
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

QSize AutoFitLabel::textSize(int pixels) const {
    QFont sized = font();
    sized.setPixelSize(pixels);
    const QFontMetrics metrics(sized);
    const QMargins room = contentsMargins();
    return {metrics.horizontalAdvance(text()) + 1 + room.left() + room.right(),
            metrics.height() + room.top() + room.bottom()};
}

QSize AutoFitLabel::sizeHint() const {
    return textSize(std::max(12, int(std::lround(m_pixelSize))));
}

QSize AutoFitLabel::minimumSizeHint() const {
    return textSize(12);
}

void AutoFitLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    fit();
}

void AutoFitLabel::fit() {
    QFont font = this->font();
    int pixels = std::max(12, int(std::lround(m_pixelSize)));
    for (; pixels > 12; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(text()) <= width())
            break;
    }
    font.setPixelSize(pixels);
    if (font != this->font())
        setFont(font);
}

CustomizedLineChart::CustomizedLineChart(const LineChartInput &input, double windowWidth,
                                         bool showDots, QWidget *header, QWidget *infoIcon,
                                         QWidget *parent)
    : QWidget(parent)
    , m_input(input) {
    setObjectName(QStringLiteral("customizedLineChart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    // The view switch stands in the top-left corner: the row keeps clear of it.
    titleRow->setContentsMargins(switchSize, 0, 0, 0);
    titleRow->setSpacing(10);
    titleRow->addStretch(1);
    auto *title = new AutoFitLabel(QStringLiteral("Over Time"), 0.017 * windowWidth, this);
    title->setObjectName(QStringLiteral("chartTitle"));
    titleRow->addWidget(title, 0);
    if (header)
        titleRow->addWidget(header);
    if (infoIcon)
        titleRow->addWidget(infoIcon);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto *plotRow = new QHBoxLayout;
    plotRow->setContentsMargins(8, 0, 18, 0);
    m_view = new LineChartView(input, showDots, this);
    plotRow->addWidget(m_view);
    column->addLayout(plotRow, 1);
    connect(m_view, &LineChartView::plotAreaChanged, this, &CustomizedLineChart::placeNames);

    m_switch = new QToolButton(this);
    m_switch->setObjectName(QStringLiteral("toggleDotLine"));
    m_switch->setToolTip(QStringLiteral("Toggle dot/line chart"));
    m_switch->setAutoRaise(true);
    m_switch->setCursor(Qt::PointingHandCursor);
    m_switch->setIconSize(QSize(24, 24));
    m_switch->setFixedSize(switchSize, switchSize);
    m_switch->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                           "QToolButton:hover { background: rgba(96,125,139,60);"
                                           " border-radius: 18px; }"));
    connect(m_switch, &QToolButton::clicked, this, [this] {
        m_view->setShowDots(!m_view->showDots());
        updateSwitch();
        emit showingDotChanged(m_view->showDots());
    });
    updateSwitch();

    for (qsizetype i = 0; i < m_input.thresholds.size(); ++i) {
        auto *name = new QLabel(
            i < m_input.categoryNames.size() ? m_input.categoryNames[i] : QString(), this);
        name->setObjectName(QStringLiteral("categoryName"));
        name->setTextFormat(Qt::PlainText);
        name->setFont(linePixelFont(10, QFont::Bold));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        name->adjustSize();
        m_names.append(name);
    }
}

void CustomizedLineChart::updateSwitch() {
    QColor colour = QColor::fromRgba(switchColour);
    colour.setAlphaF(m_view->showDots() ? 1.0f : 0.5f);
    m_switch->setIcon(tintedIcon(QStringLiteral("show_chart"), colour));
}

void CustomizedLineChart::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_switch->move(0, 0);
    m_switch->raise();
    placeNames();
}

void CustomizedLineChart::placeNames() {
    if (m_names.isEmpty())
        return;
    // Inside the plot, between the line at its top and the dark edge under
    // it; each name just above its bound (the highest, at the plot's top,
    // just under it), pushed up or down where it would cover another.
    const QRectF plot = m_view->plotArea().translated(m_view->pos());
    const int top = int(std::ceil(plot.top())) + 1;
    const int bottom = int(std::floor(plot.bottom())) - 1;
    QList<qsizetype> order; // lowest bound first
    for (qsizetype i = 0; i < m_names.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return m_input.thresholds[a] < m_input.thresholds[b];
    });
    constexpr int nameGap = 2;
    QList<int> tops(m_names.size());
    int ceiling = bottom + 1 + nameGap; // the top of the name placed below
    for (qsizetype i : order) {
        const int height = m_names[i]->height();
        const double line =
            m_view->positionOf(QPointF(0, m_input.thresholds[i])).y() + m_view->y();
        int nameBottom = std::min({int(std::floor(line)) - 1, bottom, ceiling - 1 - nameGap});
        nameBottom = std::max(nameBottom, top + height - 1);
        tops[i] = nameBottom - height + 1;
        ceiling = tops[i];
    }
    // Names pushed under the plot's top come down again, below each other.
    int floor = top;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        tops[*it] = std::max(tops[*it], floor);
        floor = tops[*it] + m_names[*it]->height() + nameGap;
    }
    // Each name 60 px from the left where the data line leaves it clear;
    // otherwise along its bound to the right, then the same way lower and
    // lower in its own band, under its bound and over the next: the first
    // place clear of the line, of the other names and inside the plot (at 60
    // above its bound when there is none).
    QList<QPointF> line;
    line.reserve(m_view->drawnPoints().size());
    for (const QPointF &point : m_view->drawnPoints())
        line.append(m_view->positionOf(point) + m_view->pos());
    constexpr int nameLeft = 60;
    // Two names side by side stand apart as two.
    constexpr int nameSpace = 12;
    QList<QRect> places;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        places.append(QRect(QPoint(nameLeft, tops[i]), m_names[i]->size()));
    const auto clearPlace = [&](qsizetype i) -> std::optional<QRect> {
        const QSize size = m_names[i]->size();
        const double bound =
            m_view->positionOf(QPointF(0, m_input.thresholds[i])).y() + m_view->y();
        // The next bound below, or the plot's edge.
        double floorLine = bottom + 1;
        for (qsizetype j = 0; j < m_input.thresholds.size(); ++j) {
            if (m_input.thresholds[j] < m_input.thresholds[i])
                floorLine =
                    std::min(floorLine, m_view->positionOf(QPointF(0, m_input.thresholds[j])).y() +
                                            m_view->y());
        }
        QList<int> rows{tops[i]};
        const int lowest = int(std::floor(floorLine)) - size.height();
        for (int row = int(std::ceil(bound)) + 1;
             row <= std::min(lowest, bottom - size.height() + 1); row += 2)
            rows.append(row);
        const int last = int(std::floor(plot.right())) - size.width();
        for (int row : rows) {
            for (int left = nameLeft; left <= last; left += 2) {
                const QRect place(QPoint(left, row), size);
                const bool apart = std::none_of(order.cbegin(), order.cend(), [&](qsizetype j) {
                    return j != i &&
                           places[j].adjusted(-nameSpace, -1, nameSpace, 1).intersects(place);
                });
                if (apart && !coversLine(place, line))
                    return place;
            }
        }
        return std::nullopt;
    };
    for (qsizetype i : order) {
        if (const std::optional<QRect> place = clearPlace(i))
            places[i] = *place;
    }
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        m_names[i]->move(places[i].topLeft());
        m_names[i]->raise();
    }
}

} // namespace plovar
