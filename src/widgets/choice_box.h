#pragma once

#include <QComboBox>

namespace plovar {

// A drop-down inside a scrolling form. It takes the mouse wheel only while
// it has the focus; otherwise the wheel scrolls the form, so that a patient
// scrolling past it does not change its choice unseen. A wheel turn does
// not give it the focus either (a click or Tab does).
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace plovar
