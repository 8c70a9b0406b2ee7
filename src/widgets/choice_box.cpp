#include "widgets/choice_box.h"

#include <QWheelEvent>

namespace plovar {

ChoiceBox::ChoiceBox(QWidget *parent)
    : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void ChoiceBox::wheelEvent(QWheelEvent *event) {
    if (!hasFocus()) {
        event->ignore(); // on to the scrolling form
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace plovar
