/*
 * Turns a line edit into a masked field and adds an action that switches the masking; the edit's
 * echo mode is the only record of the state.
 */
#include "widgets/key_field.h"

#include "utils/icons.h"

#include <QAction>
#include <QLineEdit>

namespace plovar {

QAction *makeKeyField(QLineEdit *edit, const QString &toggleName) {
    edit->setEchoMode(QLineEdit::Password);
    // Appended, so the field's earlier style stays; that style must be made of whole rules. 8226
    // is the character code of "•".
    edit->setStyleSheet(edit->styleSheet() +
                        QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                              Qt::ImhSensitiveData);
    const QColor eye(0x6D, 0x5A, 0x32);
    auto *toggle =
        edit->addAction(tintedIcon(QStringLiteral("visibility"), eye), QLineEdit::TrailingPosition);
    toggle->setObjectName(toggleName);
    toggle->setToolTip(QStringLiteral("Show or hide"));
    QObject::connect(toggle, &QAction::triggered, edit, [edit, toggle, eye] {
        // Read before the switch: a hidden field is about to show, so it gets the crossed-out
        // icon.
        const bool hidden = edit->echoMode() == QLineEdit::Password;
        edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(tintedIcon(
            hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), eye));
    });
    return toggle;
}

} // namespace plovar
