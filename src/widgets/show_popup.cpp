/*
 * Passes a title and message to showAlertDialog() and hands back its future unchanged.
 */
#include "widgets/show_popup.h"

#include "widgets/alert_dialog.h"

namespace plovar {

QFuture<void> showPopup(QWidget *context, const QString &title, const QString &message) {
    return showAlertDialog(context, title, message, true);
}

} // namespace plovar
