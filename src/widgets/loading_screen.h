#pragma once

#include <QWidget>

class QVariantAnimation;

namespace plovar {

// An indeterminate circular progress ring.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(const QColor &colour, qreal strokeWidth, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_colour;
    qreal m_strokeWidth;
    qreal m_phase = 0;
    QVariantAnimation *m_animation;
};

// The loading panel shown while a screen's data is fetched: a beige panel on
// white holding a white progress ring and "Loading.. Please wait!".
QWidget *loadingScreen(QWidget *parent = nullptr);

} // namespace plovar
