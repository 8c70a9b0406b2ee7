/*
 * Builds the loading screen and paints its ring. A looping QVariantAnimation writes its value to
 * m_phase and asks for a repaint, and paintEvent works out the arc from that phase alone. Showing
 * the ring starts the animation and hiding it stops it, so a hidden ring causes no repaints.
 */
#include "widgets/loading_screen.h"

#include "constants/colours.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace plovar {

ProgressRing::ProgressRing(const QColor &colour, qreal strokeWidth, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_strokeWidth(strokeWidth)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("progressRing"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1600);
    // A loop count of -1 repeats until stop() is called, which hideEvent does.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

void ProgressRing::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void ProgressRing::hideEvent(QHideEvent *event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void ProgressRing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the arc's path, so half the stroke would fall outside the widget
    // without this inset. A 50-pixel ring with a stroke of 7 is inset by 3.5 and drawn in a
    // 43-pixel square.
    const qreal inset = m_strokeWidth / 2;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(m_colour, m_strokeWidth, Qt::SolidLine, Qt::FlatCap));
    // The arc grows and shrinks while the whole ring turns.
    const qreal grow = m_phase < 0.5 ? m_phase * 2 : (1 - m_phase) * 2;
    // drawArc takes sixteenths of a degree. The span is 30 degrees at phase 0, 150 at 0.25, 270 at
    // 0.5 and 30 again at 1.
    const int span = int((30 + 240 * grow) * 16);
    // Negative angles turn clockwise. 720 degrees is two whole turns, so phase 1 ends where phase
    // 0 starts and the loop does not jump.
    const int start = int(-(m_phase * 720) * 16);
    painter.drawArc(ring, start, span);
}

QWidget *loadingScreen(QWidget *parent) {
    auto *screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("loadingScreen"));
    screen->setAutoFillBackground(true);
    QPalette white = screen->palette();
    white.setColor(QPalette::Window, Qt::white);
    screen->setPalette(white);

    auto *outer = new QVBoxLayout(screen);
    auto *panel = new QWidget(screen);
    panel->setObjectName(QStringLiteral("loadingPanel"));
    panel->setFixedSize(300, 200);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and radius off the ring and the label inside; it has to
    // match the object name set above.
    panel->setStyleSheet(QStringLiteral("#loadingPanel { background: %1; border-radius: 25px; }")
                             .arg(colour(argb::loadingPanel).name()));
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(0);
    column->addStretch(1);
    auto *ring = new ProgressRing(Qt::white, 7, panel);
    ring->setFixedSize(50, 50);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addSpacing(25);
    auto *text = plainLabel(QStringLiteral("Loading.. Please wait!"), 20, QFont::Normal, Qt::white,
                            panel, QStringLiteral("loadingText"));
    column->addWidget(text);
    column->addStretch(1);
    outer->addWidget(panel, 0, Qt::AlignCenter);
    return screen;
}

} // namespace plovar
