#pragma once

#include <QString>

class QAction;
class QLineEdit;

namespace plovar {

// Makes the field a security key field: what is typed shows as "•", with no
// predictive text or smart punctuation, and a trailing eye button (named
// toggleName) shows or hides it: the open eye while the text is hidden, the
// crossed-out one while it shows.
QAction *makeKeyField(QLineEdit *edit, const QString &toggleName);

} // namespace plovar
