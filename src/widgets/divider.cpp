/*
 * Builds a one-pixel-high QFrame that shows its colour as a filled background and is named only
 * when a name is given.
 */
#include "widgets/divider.h"

namespace plovar {

QFrame *divider(const QColor &colour, QWidget *parent, const QString &objectName) {
    auto *line = new QFrame(parent);
    if (!objectName.isEmpty())
        line->setObjectName(objectName);
    line->setFixedHeight(1);
    // The palette's Window colour is painted only with this on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace plovar
