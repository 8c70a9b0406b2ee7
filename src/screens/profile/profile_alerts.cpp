/*
 * Draws the sliding appointment reminder and opens the trial information dialog. The toast places
 * itself, starts its slide and sets its own end in its constructor, so a caller only has to make
 * one; it is then painted by hand from the stored text. The dialog is built around a rich text
 * label whose links are told apart by their target.
 */
#include "screens/profile/profile_alerts.h"

#include "constants/colours.h"
#include "home/appointment_time.h"
#include "shell/shell_services.h"
#include "utils/icons.h"
#include "utils/shell_log.h"
#include "widgets/action_dialog.h"
#include "widgets/address_link.h"
#include "widgets/plain_label.h"

#include <plovar/settings.h>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>

namespace plovar {

namespace {
constexpr QRgb toastAmber = 0xFFBE830E;
constexpr int toastHeight = 64;
} // namespace

AppointmentToast::AppointmentToast(int days, QWidget *window)
    : QWidget(window)
    , m_text(reminderText(days)) {
    setObjectName(QStringLiteral("appointmentToast"));
    setCursor(Qt::PointingHandCursor);
    // At most 420 wide, with 12 free on either side in a narrow window: a 360 wide window gives
    // 336 at x 12, a 1000 wide one 420 at x 290.
    const int width = qMin(window->width() - 24, 420);
    resize(width, toastHeight);
    const int x = (window->width() - width) / 2;
    move(x, -toastHeight);
    show();
    raise();
    auto *slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(2000);
    slide->setStartValue(QPoint(x, -toastHeight));
    slide->setEndValue(QPoint(x, 12));
    slide->setEasingCurve(QEasingCurve::OutBounce);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    // The 3 seconds include the 2 of the slide, so the toast rests in place for about one. With
    // the toast as the timer's context, a tap that removes it earlier also drops this call.
    QTimer::singleShot(shownMs, this, &QWidget::deleteLater);
}

void AppointmentToast::mousePressEvent(QMouseEvent *) {
    // Deferred, because the toast is still handling this event and must not be destroyed inside
    // it.
    deleteLater();
}

void AppointmentToast::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5 wide border is centred on the box edge and reaches 0.75 outside it; the inset of 1
    // keeps that part inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 12, 12);
    // Clipping to the rounded box gives the 8 wide bar the same left corners. It is switched off
    // before the border is drawn, which would otherwise lose its outer half.
    QPainterPath bar;
    bar.addRoundedRect(box, 12, 12);
    painter.setClipPath(bar);
    painter.fillRect(QRectF(box.left(), box.top(), 8, box.height()), colour(toastAmber));
    painter.setClipping(false);
    painter.setPen(QPen(colour(toastAmber), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 12, 12);

    const QRect icon(20, (height() - 28) / 2, 28, 28);
    painter.drawPixmap(icon, tintedPixmap(iconPath(QStringLiteral("watch_later")),
                                          colour(toastAmber), icon.size(), devicePixelRatioF()));
    QFont title = font();
    title.setPixelSize(15);
    title.setWeight(QFont::Bold);
    painter.setFont(title);
    painter.setPen(colour(toastAmber));
    // Title and body share this area, one held to its top and the other to its bottom; at 420 by
    // 64 it measures 348 by 48.
    const QRect text(60, 8, width() - 72, height() - 16);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Alert"));
    QFont body = font();
    body.setPixelSize(14);
    painter.setFont(body);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_text);
}

AppointmentToast *displayWarningMotionToast(int days, QWidget *context) {
    QWidget *window = context->window();
    return new AppointmentToast(days, window);
}

QFuture<void> showNoAppointmentDialog(QWidget *context, const QString &webId,
                                      const AuthDataPtr &authData) {
    QLabel *title =
        plainLabel(QStringLiteral("PLOVAR Patient\nHealth Information Trial"), 20, QFont::Medium,
                   colour(argb::black87), nullptr, QStringLiteral("trialDialogTitle"),
                   Qt::AlignLeft | Qt::AlignVCenter);
    const QString site = QString::fromUtf8(settings::clientSite);
    const QString text =
        QStringLiteral("This app is part of a trial run by the <a href=\"%1\" style=\"color:%2; "
                       "text-decoration:underline;\">Morvane Quenridale Health Services</a> "
                       "(PLOVAR). Currently, you have very little of the required health data in "
                       "your Solid Pod. The app functionality will be quite limited. If you would "
                       "like to be involved in the trial please contact the PLOVAR clinic via %3. "
                       "To learn about the trial you can visit the clinic at %4.")
            .arg(site.toHtmlEscaped(), colour(argb::linkBlue).name(),
                 QString::fromUtf8(settings::clinicPhoneNumber).toHtmlEscaped(),
                 addressLinkSpan(QString::fromUtf8(settings::mainClinicStreetAddress), 16));
    auto *content = new QLabel;
    content->setObjectName(QStringLiteral("trialDialogText"));
    content->setWordWrap(true);
    content->setText(text);
    QFont font = content->font();
    font.setPixelSize(16);
    content->setFont(font);
    connectAddressLinks(content, webId, authData, QStringLiteral("Home"));
    // The label reports link clicks as a signal instead of opening them. Other targets are passed
    // over here; the site goes through the shell's opener, which may be unset and so is tested
    // first.
    QObject::connect(content, &QLabel::linkActivated, content, [site](const QString &href) {
        if (href != site)
            return;
        const ShellServices &services = shellServices();
        if (!services.openUrl || !services.openUrl(QUrl(site)))
            qCWarning(lcShell) << "the health service's web site could not be opened";
    });
    auto *dialog =
        new ActionDialog(title, scrolledText(content, 420, QStringLiteral("trialScroll")),
                         QStringList{QStringLiteral("Ok")}, false, dialogHost(context));
    dialog->setObjectName(QStringLiteral("trialDialog"));
    return showActionDialog(context, dialog);
}

} // namespace plovar
