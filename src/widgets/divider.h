#pragma once

#include <QColor>
#include <QFrame>

namespace plovar {

// A horizontal rule one pixel high in the colour.
QFrame *divider(const QColor &colour, QWidget *parent, const QString &objectName = {});

} // namespace plovar
