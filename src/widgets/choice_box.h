#pragma once

#include <QComboBox>

class QStyleOptionComboBox;

namespace plovar {

// The app's drop-down, used by every form. Its value changes only by a
// deliberate choice: a pick from its open list, or the arrow keys while it
// has the focus. The mouse wheel never changes it while its list is closed:
// the wheel goes on to the page around it, which scrolls, so that a patient
// scrolling past an answer does not change it unseen. A wheel turn does not
// give it the focus either.
//
// A narrow page may lay it out narrower than its longest option or its hint:
// the closed box then ends its text with "…" and holds the whole text as its
// tooltip (the box's tooltip is its own). The open list is as wide as its
// longest option, as far as the screen allows; an option that it still cuts
// has its whole text as its tooltip.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

    // The text the closed box shows: the chosen option, or the hint when none
    // is chosen, elided to the box's width.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QString wholeText() const;
    QString elided(const QString &text, const QStyleOptionComboBox &option) const;
    void updateToolTip();
};

} // namespace plovar
