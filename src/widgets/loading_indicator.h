#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace plovar {

// An animated loading indicator drawn with QPainter. The kind is chosen by an
// index 0 to 33; the app uses 7 (balls rotating on a ring) and 17 (balls
// scaling out one after another). The other indices draw the nearer of these.
class LoadingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kindCount = 34;
    static constexpr int rotatingBalls = 7;
    static constexpr int multipleScalingBalls = 17;

    LoadingIndicator(int kind, QList<QColor> colours, qreal strokeWidth = 4,
                     QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    bool isRunning() const;
    // The animation's phase, 0 to 1.
    qreal phase() const { return m_phase; }
    QSize sizeHint() const override { return {100, 100}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paintRotatingBalls(QPainter &painter, const QRectF &box);
    void paintScalingBalls(QPainter &painter, const QRectF &box);

    int m_kind;
    QList<QColor> m_colours;
    qreal m_strokeWidth;
    qreal m_phase = 0;
    QVariantAnimation *m_animation;
};

} // namespace plovar
