#include "widgets/alert_dialog.h"

#include "constants/colours.h"
#include "screens/main/navigator.h"
#include "widgets/plain_label.h"
#include "widgets/scroll_fit.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace plovar {

AlertDialog::AlertDialog(const QString &title, const QString &message, bool dismissible,
                         QWidget *parent)
    : BarrierDialog(parent) {
    setObjectName(QStringLiteral("alertDialog"));
    setBarrierDismissible(dismissible);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 24, 40, 24);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#alertBox { background: white; border-radius: 12px; }"));
    box->setMaximumWidth(480);
    box->setMinimumWidth(260);
    auto *shadow = new QGraphicsDropShadowEffect(box);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    box->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 22, 24, 12);
    column->setSpacing(14);
    m_title = plainLabel(title, 20, QFont::Medium, colour(argb::black87), box,
                         QStringLiteral("alertTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_title);

    m_message = plainLabel(message, 15, QFont::Normal, QColor(0x42, 0x42, 0x42), nullptr,
                           QStringLiteral("alertMessage"), Qt::AlignLeft | Qt::AlignTop);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("alertScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_message);
    fitScrolledHeight(scroll);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    scroll->setMaximumHeight(360);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), box);
    m_ok->setObjectName(QStringLiteral("alertOk"));
    m_ok->setCursor(Qt::PointingHandCursor);
    m_ok->setFlat(true);
    m_ok->setStyleSheet(QStringLiteral(
        "QPushButton { color: #BE4E0E; font-weight: bold; font-size: 15px; padding: 8px 16px; "
        "border: none; border-radius: 6px; background: transparent; }"
        "QPushButton:hover, QPushButton:focus { background: #F5EDDE; }"));
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_closing = true;
        QDialog::accept();
    });
    buttons->addWidget(m_ok);
    column->addLayout(buttons);

    outer->addWidget(box, 0, Qt::AlignCenter);
    setFocusOnShow(m_ok);
}

QString AlertDialog::title() const {
    return m_title->text();
}

QString AlertDialog::message() const {
    return m_message->text();
}

void AlertDialog::reject() {
    // Escape closes only what a tap outside may close.
    if (barrierDismissible() || m_closing)
        QDialog::reject();
}

QFuture<void> showAlertDialog(QWidget *context, const QString &title, const QString &message,
                              bool dismissible) {
    if (Navigator *navigator = Navigator::of(context))
        return navigator->showDialog(
            new AlertDialog(title, message, dismissible, navigator->host()));
    auto *dialog = new AlertDialog(title, message, dismissible, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(dialog, &QObject::destroyed, [promise] { promise->finish(); });
    dialog->open();
    return promise->future();
}

} // namespace plovar
