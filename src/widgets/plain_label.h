#pragma once

#include <QFont>
#include <QLabel>

namespace plovar {

// A label that shows its text as written (never as rich text) in one pixel
// size, weight and colour, wrapping and centred unless told otherwise.
QLabel *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour,
                   QWidget *parent, const QString &objectName = {},
                   Qt::Alignment alignment = Qt::AlignCenter);

} // namespace plovar
