/*
 * Builds the layout pieces that the tab pages share and keeps their widths in step with the
 * screen. The two widget classes measure in fit(), which runs at the end of construction and again
 * on resize and show, because their sizes are shares of the screen's width and not of their own.
 * The free functions hand back a card, a scroll view or a column for the page to fill;
 * tabPageColumn() also logs the visit.
 */
#include "medical/page_parts.h"

#include "constants/colours.h"
#include "shell/shell_services.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/plain_label.h"
#include "widgets/scroll_fit.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

// The two gaps are shares of the screen width, while iconGap is in pixels. The outer stretches
// centre the group with its gaps, so unequal gaps shift the title: gaps of 100 and 0 pixels move
// it 50 to the right.
PageTitleRow::PageTitleRow(const QString &title, const QString &objectName, QWidget *parent,
                           double gapBefore, double gapAfter, int iconGap)
    : QWidget(parent)
    , m_before(new QWidget(this))
    , m_after(new QWidget(this))
    , m_gapBefore(gapBefore)
    , m_gapAfter(gapAfter) {
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(m_before);
    auto *lock = new QLabel(this);
    lock->setObjectName(QStringLiteral("lockIcon"));
    // The device pixel ratio keeps the icon sharp on dense screens while it still takes up 24 by
    // 24.
    lock->setPixmap(tintedPixmap(iconPath(QStringLiteral("lock")), colour(argb::lockIcon),
                                 QSize(24, 24), devicePixelRatioF()));
    row->addWidget(lock);
    row->addSpacing(iconGap);
    m_title = plainLabel(title, 30, QFont::Bold, Qt::black, this, QStringLiteral("pageTitle"));
    m_title->setWordWrap(false);
    row->addWidget(m_title);
    row->addWidget(m_after);
    row->addStretch(1);
    // fit() needs the title label, so it can only run once the row is complete.
    fit();
}

void PageTitleRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fit();
}

// The row may have been put into its window only after construction, so the width is measured
// again when it is shown.
void PageTitleRow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fit();
}

void PageTitleRow::fit() {
    const double width = screenWidth(this);
    QFont font = m_title->font();
    const int size = Responsive::isSmallMobile(width) ? 25 : 30;
    // Setting a font asks for a new layout, which can resize the row and call fit() again; the
    // test avoids that when the size is already right.
    if (font.pixelSize() != size) {
        font.setPixelSize(size);
        m_title->setFont(font);
    }
    // The fraction is cut off, not rounded: 0.05 of 375 is 18.75 and gives 18.
    m_before->setFixedWidth(int(width * m_gapBefore));
    m_after->setFixedWidth(int(width * m_gapAfter));
}

QFrame *medicalCard(int width, const QString &objectName, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setFixedWidth(width);
    // The selector names this one frame, so the white background does not spread to frames inside
    // the card. The object name must therefore be usable as a style sheet id, without blanks.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; }").arg(objectName));
    addSoftShadow(card, colour(argb::highlight));
    // The layout is empty; the caller reaches it through the card's layout() to add the content.
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return card;
}

ScreenShareBox::ScreenShareBox(QWidget *child, double mobileShare, double desktopShare,
                               QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_mobileShare(mobileShare)
    , m_desktopShare(desktopShare) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // Adding the child to the row makes this box its parent.
    row->addWidget(child);
    row->addStretch(1);
    fit();
}

void ScreenShareBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fit();
}

void ScreenShareBox::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fit();
}

void ScreenShareBox::fit() {
    const double width = screenWidth(this);
    // Without a width to measure, the child would be fixed at 0 and vanish.
    if (width <= 0)
        return;
    // For example, a desktop width of 1200 with a share of 0.5 gives the child 600 pixels.
    const int share = int(width * (Responsive::isDesktop(width) ? m_desktopShare : m_mobileShare));
    // The minimum width is tested too, because a child can happen to have the right width without
    // being fixed to it.
    if (m_child->width() != share || m_child->minimumWidth() != share)
        m_child->setFixedWidth(share);
}

// The column's address must not be null: it receives the layout of the scrolled content, which
// owns it.
QScrollArea *scrollingPage(QWidget *owner, QVBoxLayout **column) {
    auto *scroll = new QScrollArea(owner);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("pageContent"));
    content->setStyleSheet(QStringLiteral("QWidget#pageContent { background: white; }"));
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(8, 0, 8, 0);
    (*column)->setSpacing(0);
    scroll->setWidget(content);
    fitScrolledHeight(scroll);
    return scroll;
}

QVBoxLayout *tabPageColumn(QWidget *page, const AuthDataPtr &authData, const QString &webId,
                           const QString &subject) {
    // Without login data only the log entry is left out; the page is built all the same.
    if (authData)
        shellServices().writeLogData(webId, *authData, QStringLiteral("Medical"), subject,
                                     QStringLiteral("goto-new-page"));
    // The page must not have a layout yet, as a widget takes only one.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    layout->addWidget(scrollingPage(page, &column));
    return column;
}

void addNoDataNotice(QVBoxLayout *column, const QString &kind) {
    column->addSpacing(40);
    column->addWidget(dataUnavailableIcon(kind, column->parentWidget()), 0, Qt::AlignHCenter);
    // The stretch takes the remaining height, so the notice stays near the top; anything added to
    // the column later lands below it.
    column->addStretch(1);
}

void addSoftShadow(QWidget *widget, const QColor &colour) {
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(colour);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    // The widget takes ownership of the effect and drops one it had before, so a widget can carry
    // only one.
    widget->setGraphicsEffect(shadow);
}

QString orNotAvailable(const QString &text) {
    // A null string counts as empty too, but a text of blanks is returned unchanged.
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

} // namespace plovar
