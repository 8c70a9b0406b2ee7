/*
 * Makes a push button whose look comes from one style sheet, scoped to its object name and
 * completed with the caller's declarations.
 */
#include "widgets/filled_button.h"

namespace plovar {

QPushButton *filledButton(const QString &text, const QString &objectName, const QString &style,
                          int radius, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // `style` must end with a semicolon, as more declarations follow it, and must hold no %
    // markers, which the later arg(radius) could fill. The focus rule comes after the hover rule
    // so that its frame wins when both apply.
    button->setStyleSheet(QStringLiteral("QPushButton#%1 { %2 border: none; border-radius: %3px; "
                                         "font-weight: bold; padding: 8px 12px; }"
                                         "QPushButton#%1:hover { border: 2px solid #B89A5E; }"
                                         "QPushButton#%1:focus { border: 2px solid #8D7442; }")
                              .arg(objectName, style)
                              .arg(radius));
    return button;
}

} // namespace plovar
