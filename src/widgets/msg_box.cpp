/*
 * Works out a message box's layout from the window's size and its text, places the two labels by
 * it and paints the rest. msgBoxGeometry is plain arithmetic, while relayout calls it in three
 * passes, because the text heights it needs depend on the font sizes and widths it returns. The
 * result is kept in m_geometry, which paintEvent only reads, so whatever changes an input has to
 * go through relayout.
 */
#include "widgets/msg_box.h"

#include "utils/icons.h"
#include "utils/window_size_watcher.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace plovar {

namespace {

struct Kind {
    const char *name;
    QRgb colour;
    const char *icon;
};

// The letters are white; the lighter kinds are darkened (hue and saturation
// kept) to the nearest lightness that gives their message, small text, 4.5:1
// contrast.
constexpr Kind kinds[] = {
    {"failure", 0xFFC72C41, "close"},         {"success", 0xFF2D6A4F, "check"},
    {"warning", 0xFFB95D03, "info"},          // 0xFFFCA652 gave 1.96:1
    {"help", 0xFF307CB0, "question_mark"},    // 0xFF3282B8 gave 4.18:1
    {"acknowledge", 0xFF297CB4, "handshake"}, // 0xFF64ACDC gave 2.48:1
};
constexpr Kind otherKind{"", 0xFFCC4D04, "info"}; // 0xFFFC9052 gave 2.27:1

// Matches the name exactly, case included. The reference points into constants that live as long
// as the program, so callers may keep it.
const Kind &kindOf(const QString &name) {
    for (const Kind &kind : kinds) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    return otherKind;
}

} // namespace

QColor getContentColour(const QString &kind) {
    return QColor::fromRgba(kindOf(kind).colour);
}

QString msgIcon(const QString &kind) {
    return QString::fromLatin1(kindOf(kind).icon);
}

// The lightness is clamped at 0, so a colour at 0.05 becomes black instead of going out of range.
QColor darkerTint(const QColor &colour) {
    const QColor hsl = colour.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(),
                            qBound(0.0, hsl.lightnessF() - 0.1, 1.0), hsl.alphaF());
}

// A negative titleHeight, availableWidth or messageHeight means "not known yet" and selects an
// estimate; 0 counts as a real value.
MsgBoxGeometry msgBoxGeometry(double w, double h, qsizetype messageLength, double titleHeight,
                              double availableWidth, double messageHeight) {
    using Class = MsgBoxGeometry::ScreenClass;
    MsgBoxGeometry g{};
    // The upper bounds are inclusive: 730 is still Mobile, 731 to 1050 is Tablet. The class
    // follows the window's width even when availableWidth is smaller.
    g.screenClass = w <= 730 ? Class::Mobile : w <= 1050 ? Class::Tablet : Class::Desktop;
    const bool mobile = g.screenClass == Class::Mobile;
    const double margin = mobile ? 0.01 * w : g.screenClass == Class::Tablet ? 0.03 * w : 0.04 * w;
    const double perWidth = mobile ? 650 : g.screenClass == Class::Tablet ? 1000 : 1500;
    g.lengthFactor = messageLength < 200   ? 0.125
                     : messageLength < 400 ? 0.19
                     : messageLength < 600 ? 0.25
                                           : 0.3;
    const double overhang = 0.02 * h;
    // A first estimate, used until the message's height is known. A 1500 by 800 window with 100
    // characters gives 800 * (1500 / 1500) * 0.125 = 100. The test on w avoids dividing by zero.
    double boxHeight = w > 0 ? h * (perWidth / w) * g.lengthFactor : 0;
    if (messageHeight >= 0) {
        const double titleLine = titleHeight >= 0 ? titleHeight : (mobile ? 0.025 : 0.03) * h * 1.3;
        // These gaps have to agree with the title and message rectangles below. At h = 800, a
        // title of 30 and a message of 40 give 16 + 30 + 4 + 40 + 20 = 110. The message rectangle
        // then stops 12 above the box's bottom and is 48 high, 8 more than the text needs.
        const double content = 0.02 * h + titleLine + 0.005 * h + messageHeight + 0.025 * h;
        // The floor of 0.07 * h stays above the bubbles' height of 0.06 * h, so they fit inside
        // even a box with very little text.
        boxHeight = qMax(0.07 * h, content);
    }
    const double across = availableWidth >= 0 ? qMin(w, availableWidth) : w;
    // The box starts at the overhang while the badge starts at 0. At h = 800 the badge is 48 high
    // and the box begins at 16, so a third of the badge stands above the edge.
    g.box = QRectF(margin, overhang, qMax(0.0, across - 2 * margin), boxHeight);
    g.widgetHeight = overhang + boxHeight;

    const double textLeft = mobile ? 0.12 * w : 0.05 * w;
    const double badgeHeight = 0.06 * h;
    const double badgeWidth = badgeHeight * 48.0 / 58.0; // the badge picture's proportions
    g.badge =
        QRectF(g.box.left() + textLeft - (mobile ? 0.075 : 0.035) * w, 0, badgeWidth, badgeHeight);
    const double iconSize = badgeWidth * 0.55;
    g.badgeIcon =
        QRectF(g.badge.center().x() - iconSize / 2, g.badge.top() + 0.015 * h, iconSize, iconSize);
    g.bubbles = QRectF(g.box.left(), g.box.bottom() - 0.06 * h, 0.05 * w, 0.06 * h);

    g.titleSize = mobile ? 0.025 * h : 0.03 * h;
    g.messageSize = 0.016 * h;
    const double left = g.box.left() + textLeft;
    // In a very narrow box this can lie left of the text's start and make the width negative,
    // which is why relayout raises widths to at least 1 before measuring.
    const double right = g.box.right() - 0.03 * w;
    const double titleTop = g.box.top() + 0.02 * h;
    const double titleLine = titleHeight >= 0 ? titleHeight : g.titleSize * 1.3;
    g.title = QRectF(left, titleTop, right - left, titleLine);
    const double messageTop = g.title.bottom() + 0.005 * h;
    g.message =
        QRectF(left, messageTop, right - left, qMax(0.0, g.box.bottom() - 0.015 * h - messageTop));
    return g;
}

// The labels are children of the box and are deleted with it. Their pixel sizes here are
// placeholders, as the relayout at the end of the constructor replaces them.
MsgBox::MsgBox(const QString &kind, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_message(message)
    , m_title(plainLabel(title, 16, QFont::DemiBold, Qt::white, this, QStringLiteral("msgBoxTitle"),
                         Qt::AlignLeft | Qt::AlignTop))
    , m_text(plainLabel(message, 14, QFont::Normal, Qt::white, this,
                        QStringLiteral("msgBoxMessage"), Qt::AlignLeft | Qt::AlignTop)) {
    setObjectName(QStringLiteral("msgBox"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout also depends on the window's height, so resizeEvent alone would miss a window
    // change that leaves this widget's own size as it was.
    new WindowSizeWatcher(this, [this](const QSize &window) { relayout(window); });
    relayout(window()->size());
}

void MsgBox::relayout(const QSize &window) {
    // Before the widget is shown, width() may still be Qt's default and not what a layout gives,
    // so -1 makes the geometry assume the whole window's width.
    const double available = isVisible() ? width() : -1;
    // First pass: only the title's font size and width are used, and neither depends on the
    // unknown heights.
    m_geometry = msgBoxGeometry(window.width(), window.height(), m_message.size(), -1, available);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(qMax(1, qRound(m_geometry.titleSize)));
    m_title->setFont(titleFont);
    // The title takes the lines it needs; the message the rest of the box.
    const int titleWidth = qMax(1, int(m_geometry.title.width()));
    // heightForWidth measures with the label's current font, so the font has to be set first.
    const int titleHeight = m_title->heightForWidth(titleWidth);
    m_geometry = msgBoxGeometry(window.width(), window.height(), m_message.size(),
                                titleHeight > 0 ? titleHeight : -1, available);
    QFont textFont = m_text->font();
    textFont.setPixelSize(qMax(1, qRound(m_geometry.messageSize)));
    m_text->setFont(textFont);
    // The box holds the message it shows, with no room left empty.
    const int messageHeight = m_text->heightForWidth(qMax(1, int(m_geometry.message.width())));
    // Last pass: with both heights measured, the box is fitted to its text and the rectangles are
    // final.
    m_geometry = msgBoxGeometry(window.width(), window.height(), m_message.size(),
                                titleHeight > 0 ? titleHeight : -1, available,
                                messageHeight > 0 ? messageHeight : -1);
    m_title->setGeometry(m_geometry.title.toRect());
    m_text->setGeometry(m_geometry.message.toRect());
    // This can bring another resizeEvent and so another relayout. It settles because relayout
    // reads the widget's width and never its height. Rounding up keeps a fractional bottom edge
    // from being cut.
    setFixedHeight(qCeil(m_geometry.widgetHeight));
    update();
}

void MsgBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout(window()->size());
}

void MsgBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MsgBoxGeometry &g = m_geometry;
    const QColor fill = getContentColour(m_kind);
    const QColor tint = darkerTint(fill);
    const qreal ratio = devicePixelRatioF();

    QPainterPath box;
    box.addRoundedRect(g.box, 20, 20);
    painter.fillPath(box, fill);

    // The target is in widget units but the source rectangle is in the pixmap's own pixels, so the
    // whole picture is drawn whatever the screen's pixel ratio.
    const auto draw = [&](const QRectF &target, const QString &resource, const QColor &ink) {
        const QPixmap pixmap = tintedPixmap(resource, ink, target.size().toSize(), ratio);
        painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    };
    // The clip keeps the bubbles inside the rounded corner. It has to be lifted before the badge
    // is drawn, or the part above the box would be cut off.
    painter.save();
    painter.setClipPath(box);
    draw(g.bubbles, QStringLiteral(":/assets/types/bubbles.svg"), tint);
    painter.restore();
    draw(g.badge, QStringLiteral(":/assets/types/back.svg"), tint);
    draw(g.badgeIcon, iconPath(msgIcon(m_kind)), Qt::white);
}

// The context becomes the parent and owns the box; with a null context the caller does.
MsgBox *buildMsgBox(QWidget *context, const QString &kind, const QString &title,
                    const QString &message) {
    return new MsgBox(kind, title, message, context);
}

} // namespace plovar
