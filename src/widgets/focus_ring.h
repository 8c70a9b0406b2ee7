#pragma once

#include <QList>

class QWidget;

namespace plovar {

// The controls inside the container that Tab reaches, in their order.
QList<QWidget *> tabControlsIn(const QWidget *container);

// Moves the focus to the next (or previous) of those controls, round from
// the last to the first: Tab stays among a dialog's or a drawer's own
// controls and never reaches the page beneath.
void moveFocusWithin(const QWidget *container, bool next);

} // namespace plovar
