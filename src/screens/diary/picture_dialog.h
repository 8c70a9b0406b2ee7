#pragma once

#include "widgets/barrier_dialog.h"

#include <QFuture>

namespace plovar {

// An item's picture enlarged over the dimmed window, filling a square whose
// side is the smaller of 80% of the window's width and 250; a tap outside
// it closes it.
class PictureDialog : public BarrierDialog {
    Q_OBJECT
public:
    explicit PictureDialog(const QString &resource, QWidget *parent = nullptr);

    static int sideFor(int windowWidth);
};

// Opens the dialog as a dialog route of the context's navigator; the future
// finishes when it has closed.
QFuture<void> showPictureDialog(QWidget *context, const QString &resource);

} // namespace plovar
