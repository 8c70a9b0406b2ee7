#pragma once

#include <QWidget>

class QVBoxLayout;

namespace plovar {

// The frame of the home page's cards: a beige card with a soft grey shadow,
// 12 pixels inside the box it is given. Its content goes into body(), which
// starts 10 pixels in from the card's left edge.
//
// The page sets each card's width (cardWidthFor) when the window's width
// changes; a card with a fixed height keeps it at every width.
class HomeCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeCard(const QString &objectName, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }

    // The box of a card on a window of that width: 0.35 of it on desktop
    // widths, else the whole width (available: what the page can give).
    static int cardWidthFor(double windowWidth, int available);

    static constexpr int margin = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};

} // namespace plovar
