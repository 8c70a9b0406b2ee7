#pragma once

#include <QPushButton>

namespace plovar {

// A flat button filled with one colour and rounded corners, as wide as its
// row gives it: the buttons of the login card and of the first-run form.
// `style` holds the button's own style sheet declarations (background,
// colour, font); a frame shows when it has the focus.
QPushButton *filledButton(const QString &text, const QString &objectName, const QString &style,
                          int radius, QWidget *parent);

} // namespace plovar
