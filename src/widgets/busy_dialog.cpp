/*
 * Covers a page with an indicator and a message, plus a Cancel button when a callback is given.
 * showAnimationDialog opens it through the context's navigator, or by itself where there is none,
 * and answers a future for its end. openBusyDialog and closeBusyDialog serve callers that hold on
 * to the dialog during a wait. Cancel sets m_closing, which lifts the blocks in reject and
 * closeEvent.
 */
#include "widgets/busy_dialog.h"

#include "constants/colours.h"
#include "utils/navigator.h"
#include "widgets/loading_indicator.h"
#include "widgets/plain_label.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace plovar {

BusyDialog::BusyDialog(int indicatorIndex, const QString &message,
                       std::function<void()> updateStateCallback, QWidget *parent)
    : BarrierDialog(parent)
    , m_updateStateCallback(std::move(updateStateCallback)) {
    setObjectName(QStringLiteral("busyDialog"));
    // The message is white on the page itself: the page is dimmed until
    // none of its own text competes with it.
    setBarrierColour(colour(argb::busyBarrier));

    QList<QColor> colours;
    for (QRgb value : kDefaultQelColors)
        colours.append(colour(value));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(50, 50, 50, 50);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("busyBox"));
    // 150 wide at the least, and as wide as the message on one line where
    // the window has room (fitMessage).
    box->setMinimumWidth(150);
    box->setFixedHeight(250);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_indicator = new LoadingIndicator(indicatorIndex, colours, 4, box);
    m_indicator->setFixedSize(100, 100);
    // This stretch and the one at the end share what is left of the fixed height of 250, which
    // centres the column with or without Cancel.
    column->addStretch(1);
    column->addWidget(m_indicator, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_message =
        plainLabel(message, 20, QFont::Normal, Qt::white, box, QStringLiteral("busyMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);
    column->addSpacing(20);

    // The member is tested because the parameter has been moved from. Without a callback m_cancel
    // stays null.
    if (m_updateStateCallback) {
        m_cancel = new QPushButton(QStringLiteral("Cancel"), box);
        m_cancel->setObjectName(QStringLiteral("busyCancel"));
        m_cancel->setCursor(Qt::PointingHandCursor);
        m_cancel->setDefault(false);
        m_cancel->setAutoDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (m_updateStateCallback)
                m_updateStateCallback();
            // The callback has run by now. QDialog::reject is called directly, past the override
            // below, and the flag lets through a reject that follows.
            m_closing = true;
            QDialog::reject();
        });
        column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    outer->addWidget(box, 0, Qt::AlignCenter);
}

void BusyDialog::resizeEvent(QResizeEvent *event) {
    BarrierDialog::resizeEvent(event);
    fitMessage();
}

void BusyDialog::fitMessage() {
    // One line where it fits beside the margins; wrapped where it does not.
    const int oneLine =
        QFontMetrics(m_message->font()).horizontalAdvance(m_message->text()) + 2;
    // At a width of 400 the room is 400 - 100 - 32 = 268: a text of 200 gets 202 and stays on one
    // line, one of 300 gets 268. The 2 * 50 repeats the outer margins from the constructor, so
    // change them together.
    const int room = std::max(150, width() - 2 * 50 - 2 * 16);
    m_message->setMinimumWidth(std::min(oneLine, room));
}

void BusyDialog::reject() {
    // Escape and the like: only code (or Cancel) closes the busy dialog.
    if (m_closing)
        QDialog::reject();
}

void BusyDialog::closeEvent(QCloseEvent *event) {
    if (!m_closing && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QFuture<void> showAnimationDialog(QWidget *context, int indicatorIndex, const QString &message,
                                  std::function<void()> updateStateCallback) {
    if (Navigator *navigator = Navigator::of(context)) {
        return navigator->showDialog(new BusyDialog(
            indicatorIndex, message, std::move(updateStateCallback), navigator->host()));
    }
    // Outside a navigator the dialog still opens; it ends when it is closed.
    auto *dialog = new BusyDialog(indicatorIndex, message, std::move(updateStateCallback), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Two connections hold the promise, and a QPromise cannot be copied, so it is shared. A dialog
    // deleted along with its parent may not emit finished; destroyed then ends the future instead.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [promise] { promise->finish(); });
    QObject::connect(dialog, &QObject::destroyed, [promise] { promise->finish(); });
    dialog->open();
    return promise->future();
}

QDialog *openBusyDialog(QWidget *context, const QString &message) {
    // The future is dropped, as the caller works with the dialog itself. That is read from the
    // navigator's top at once, before another route can cover it.
    showAnimationDialog(context, 17, message);
    if (Navigator *navigator = Navigator::of(context))
        return qobject_cast<QDialog *>(navigator->top());
    return nullptr;
}

void closeBusyDialog(QWidget *context, QDialog *dialog) {
    if (!dialog)
        return;
    // The context must lead to the same navigator that opened the dialog.
    if (Navigator *navigator = Navigator::of(context))
        navigator->remove(dialog);
    else
        dialog->close();
}

} // namespace plovar
