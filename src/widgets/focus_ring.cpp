/*
 * Collects a container's Tab stops by walking Qt's circular focus chain until it is back at the
 * container, and moves the focus among them in a ring.
 */
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QWidget>

namespace plovar {

QList<QWidget *> tabControlsIn(const QWidget *container) {
    QList<QWidget *> controls;
    for (QWidget *w = container->nextInFocusChain(); w && w != container;
         w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && w->isVisibleTo(container) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            controls.append(w);
    }
    return controls;
}

void moveFocusWithin(const QWidget *container, bool next) {
    const QList<QWidget *> controls = tabControlsIn(container);
    if (controls.isEmpty())
        return;
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    const qsizetype count = controls.size();
    // Adding count - 1 steps back without a negative remainder: from 0 of 4, (0 + 3) % 4 = 3. When
    // none of them has the focus, it enters at the first or the last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    controls.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace plovar
