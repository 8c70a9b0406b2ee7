/*
 * Builds small ready-made controls and table cells, each configured once at creation and then
 * handed to the caller. TouchFingerOval wraps its text with plainToolTip() and shows that same
 * tooltip on hover and on click, so it can be reached on a touch screen too. The free functions
 * return bare pointers: the widgets belong to the parent passed in, while a table cell has no
 * owner until it is put in a table.
 */
#include "widgets/shared_controls.h"

#include "constants/colours.h"
#include "utils/icons.h"

#include <QTableWidgetItem>
#include <QToolTip>

namespace plovar {

// The paragraph makes Qt treat the whole as rich text, where pre-wrap keeps the line breaks;
// escaping first leaves any markup inside the text visible as characters.
QString plainToolTip(const QString &text) {
    return QStringLiteral("<p style=\"white-space:pre-wrap; margin:5px 8px;\">") +
           text.toHtmlEscaped() + QStringLiteral("</p>");
}

TouchFingerOval::TouchFingerOval(const QString &text, QWidget *parent)
    : QToolButton(parent)
    , m_text(text) {
    setObjectName(QStringLiteral("touchFingerOval"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(tintedIcon(QStringLiteral("touch_app"), colour(argb::green)));
    setIconSize(QSize(28, 28));
    setFixedSize(40, 40);
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; "
                                 "background: transparent; }"
                                 "QToolButton:hover { background: rgba(0,0,0,18); }"
                                 "QToolButton:pressed { background: rgba(0,0,0,36); }"));
    setToolTip(plainToolTip(text));
    setToolTipDuration(tooltipDurationMs(text));
    connect(this, &QToolButton::clicked, this, [this] {
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), toolTip(), this, {},
                           toolTipDuration());
    });
}

int TouchFingerOval::tooltipDurationMs(const QString &text) {
    return text.size() > 200 ? 8000 : 4000;
}

TouchFingerOval *touchFingerOval(const QString &text, QWidget *parent) {
    return new TouchFingerOval(text, parent);
}

QTableWidgetItem *dataCell(const QString &text, bool isBold) {
    auto *item = new QTableWidgetItem(text);
    QFont font = item->font();
    font.setWeight(isBold ? QFont::Bold : QFont::Normal);
    item->setFont(font);
    // Clears only the editable flag; the cell can still be selected.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QWidget *bottomHeight(QWidget *parent) {
    auto *gap = new QWidget(parent);
    gap->setObjectName(QStringLiteral("bottomHeight"));
    gap->setFixedHeight(100);
    return gap;
}

CallIconWidget::CallIconWidget(QWidget *parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("callIcon"));
    setAccessibleName(QStringLiteral("Phone"));
    setPixmap(tintedPixmap(iconPath(QStringLiteral("phone")), Qt::black, QSize(24, 24),
                           devicePixelRatioF()));
    setFixedSize(24, 24);
}

} // namespace plovar
