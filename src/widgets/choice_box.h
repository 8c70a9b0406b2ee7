#pragma once

#include <QComboBox>

namespace plovar {

// The app's drop-down, used by every form. Its value changes only by a
// deliberate choice: a pick from its open list, or the arrow keys while it
// has the focus. The mouse wheel never changes it while its list is closed:
// the wheel goes on to the page around it, which scrolls, so that a patient
// scrolling past an answer does not change it unseen. A wheel turn does not
// give it the focus either.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace plovar
