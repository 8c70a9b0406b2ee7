#include "widgets/loading_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace plovar {

namespace {

constexpr int rotationMs = 1400;
constexpr int scalingMs = 1200;

// The kinds the app draws; every other index falls back to one of them.
int drawnKind(int kind) {
    return kind == LoadingIndicator::multipleScalingBalls || kind > 12
               ? LoadingIndicator::multipleScalingBalls
               : LoadingIndicator::rotatingBalls;
}

} // namespace

LoadingIndicator::LoadingIndicator(int kind, QList<QColor> colours, qreal strokeWidth,
                                   QWidget *parent)
    : QWidget(parent)
    , m_kind(qBound(0, kind, kindCount - 1))
    , m_colours(std::move(colours))
    , m_strokeWidth(strokeWidth)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("loadingIndicator"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_colours.isEmpty())
        m_colours.append(Qt::white);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(drawnKind(m_kind) == rotatingBalls ? rotationMs : scalingMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

bool LoadingIndicator::isRunning() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void LoadingIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void LoadingIndicator::hideEvent(QHideEvent *event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void LoadingIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (drawnKind(m_kind) == rotatingBalls)
        paintRotatingBalls(painter, box);
    else
        paintScalingBalls(painter, box);
}

// One ball per colour on a faint ring; the ring turns once per cycle and the
// balls swell and shrink as they pass the top.
void LoadingIndicator::paintRotatingBalls(QPainter &painter, const QRectF &box) {
    const QPointF centre = box.center();
    const qreal ballRadius = box.width() * 0.09;
    const qreal ringRadius = box.width() / 2 - ballRadius * 1.4;
    QColor ring = m_colours.first();
    ring.setAlphaF(0.35);
    painter.setPen(QPen(ring, m_strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, ringRadius, ringRadius);

    // Eased turn: quick in the middle of the cycle, slow at its ends; the
    // balls pulse in a wave around the ring.
    const qreal eased = 0.5 - std::cos(m_phase * std::numbers::pi) / 2;
    const qreal turn = eased * 2 * std::numbers::pi;
    const int count = int(m_colours.size());
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const qreal offset = i * 2 * std::numbers::pi / count;
        const qreal angle = turn + offset - std::numbers::pi / 2;
        const qreal swell = 0.7 + 0.25 * (1 + std::sin(4 * std::numbers::pi * m_phase + offset));
        const QPointF at(centre.x() + ringRadius * std::cos(angle),
                         centre.y() + ringRadius * std::sin(angle));
        painter.setBrush(m_colours[i]);
        painter.drawEllipse(at, ballRadius * swell, ballRadius * swell);
    }
}

// Three balls grow from the centre and fade, a third of a cycle apart, each
// in the next colour.
void LoadingIndicator::paintScalingBalls(QPainter &painter, const QRectF &box) {
    const QPointF centre = box.center();
    const qreal maxRadius = box.width() / 2;
    painter.setPen(Qt::NoPen);
    constexpr int balls = 3;
    const qreal elapsed = m_animation->currentLoop() + m_phase; // in cycles
    const int colours = int(m_colours.size());
    for (int i = 0; i < balls; ++i) {
        const qreal age = elapsed + qreal(i) / balls;
        const qreal t = age - std::floor(age);
        // Each ball that comes out takes the next colour.
        const int emerged = int(std::floor(age)) * balls - i;
        QColor fill = m_colours[((emerged % colours) + colours) % colours];
        fill.setAlphaF(fill.alphaF() * (1 - t) * 0.9);
        painter.setBrush(fill);
        const qreal radius = maxRadius * t;
        painter.drawEllipse(centre, radius, radius);
    }
}

} // namespace plovar
