/*
 * Shows one message bar per window, as a child label laid over the window's foot. showSnackBar()
 * clears the window's earlier bars and makes a new one, which places itself, follows the window's
 * resizes through an event filter and deletes itself on a timer or a press.
 */
#include "widgets/snack_bar.h"

#include <QEvent>
#include <QTimer>

namespace plovar {

SnackBar::SnackBar(const QString &text, QWidget *window)
    : QLabel(window) {
    setObjectName(QStringLiteral("snackBar"));
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#snackBar { background: #323232; color: white; "
                                 "font-size: 15px; padding: 14px 16px; }"));
    window->installEventFilter(this);
    place();
    show();
    raise();
    // With the bar as context, the timer is dropped if the bar goes first.
    QTimer::singleShot(shownMs, this, &QObject::deleteLater);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void SnackBar::mousePressEvent(QMouseEvent *) {
    deleteLater();
}

void SnackBar::place() {
    const auto *window = parentWidget();
    const int width = window->width();
    const int height = heightForWidth(width);
    setGeometry(0, window->height() - height, width, height);
}

SnackBar *showSnackBar(QWidget *context, const QString &text) {
    QWidget *window = context->window();
    // Deleted at once rather than later, so two bars never overlap.
    for (SnackBar *shown : window->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly))
        delete shown;
    return new SnackBar(text, window);
}

} // namespace plovar
