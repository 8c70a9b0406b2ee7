#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace plovar {

// The message popup of warnings and failures: the title, the message as plain
// text and one "OK" button; a tap outside closes it too. The future finishes
// when it has closed; callers need not wait for it.
QFuture<void> showPopup(QWidget *context, const QString &title, const QString &message);

} // namespace plovar
