/*
 * Builds a one-button message dialog on top of ActionDialog and offers two ways to open it. The
 * helpers create the labels before the base class is constructed and hand them over; the object
 * names they set are how the constructor finds them again.
 */
#include "widgets/alert_dialog.h"

#include "constants/colours.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace plovar {

namespace {

QLabel *titleLabel(const QString &title) {
    return plainLabel(title, 20, QFont::Medium, colour(argb::black87), nullptr,
                      QStringLiteral("alertTitle"), Qt::AlignLeft | Qt::AlignVCenter);
}

QWidget *messageArea(const QString &message) {
    QLabel *label = plainLabel(message, 15, QFont::Normal, QColor(0x42, 0x42, 0x42), nullptr,
                               QStringLiteral("alertMessage"), Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return scrolledText(label, 360, QStringLiteral("alertScroll"));
}

} // namespace

// The base constructor puts both labels beneath the dialog, so findChild reaches them, the message
// even inside its scroll area. A name changed in a helper must change here too, or the pointer is
// null and title() or message() would dereference it.
AlertDialog::AlertDialog(const QString &title, const QString &message, bool dismissible,
                         QWidget *parent)
    : ActionDialog(titleLabel(title), messageArea(message), {QStringLiteral("OK")}, dismissible,
                   parent)
    , m_title(findChild<QLabel *>(QStringLiteral("alertTitle")))
    , m_message(findChild<QLabel *>(QStringLiteral("alertMessage"))) {
    setObjectName(QStringLiteral("alertDialog"));
    okButton()->setObjectName(QStringLiteral("alertOk"));
}

QString AlertDialog::title() const {
    return m_title->text();
}

QString AlertDialog::message() const {
    return m_message->text();
}

QFuture<void> showAlertDialog(QWidget *context, const QString &title, const QString &message,
                              bool dismissible) {
    return showActionDialog(context,
                            new AlertDialog(title, message, dismissible, dialogHost(context)));
}

// The reason should be a full sentence, since the advice is appended to it: "No connection."
// becomes "No connection. Please try again."
void showTapFailure(QWidget *context, const QString &reason) {
    auto *dialog =
        new AlertDialog(QStringLiteral("The page could not be opened"),
                        reason + QStringLiteral(" Please try again."), true, dialogHost(context));
    dialog->setObjectName(QStringLiteral("tapFailedDialog"));
    showActionDialog(context, dialog);
}

} // namespace plovar
