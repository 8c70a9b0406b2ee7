#include "widgets/choice_box.h"

#include <QWheelEvent>

namespace plovar {

ChoiceBox::ChoiceBox(QWidget *parent)
    : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void ChoiceBox::wheelEvent(QWheelEvent *event) {
    // The open list takes the wheel itself; this is a turn over the closed box.
    event->ignore();
}

} // namespace plovar
