/*
 * Provides a round button that opens a dialog with an explanation and the latest readings. The
 * texts are put together as Markdown, converted to HTML by a temporary QTextDocument and shown in
 * labels, with the content inside a scroll area. Data, units and titles pass through
 * escapeMarkdown() first, so they appear as written, while the explanation may carry formatting. A
 * click and a direct call to showMarkdownDialog() take the same path.
 */
#include "utils/touch_finger_markdown.h"

#include "utils/icons.h"
#include "widgets/action_dialog.h"

#include <QLabel>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace plovar {

namespace {

constexpr QRgb touchRed = 0xFFF44336;

// Markdown as rich text in the font: plain CommonMark, no raw HTML and no
// automatic links; paragraphs keep a gap between them.
QString markdownToHtml(const QString &markdown, const QFont &font) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setMarkdown(markdown,
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectCommonMark |
                                                         QTextDocument::MarkdownNoHTML));
    // The import sets its own block formats, so the gap is written into each block afterwards.
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The last block gets no gap, which would only add empty space at the end of the label.
        if (!block.next().isValid())
            break;
        // Starts from the block's own format, so that indents and heading levels survive and only
        // the margin changes.
        QTextBlockFormat format = block.blockFormat();
        // At 15 pixels the gap is 9, at 20 pixels it is 12. The font must have a pixel size, as
        // pixelSize() gives -1 for one set in points.
        format.setBottomMargin(font.pixelSize() * 0.6);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    return document.toHtml();
}

QLabel *markdownLabel(const QString &markdown, const QString &objectName, int pixelSize) {
    auto *label = new QLabel;
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setTextFormat(Qt::RichText);
    // The same font goes to the label and the conversion, so the HTML carries the size the label
    // uses.
    label->setText(markdownToHtml(markdown, font));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable, but links in it are not followed.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setOpenExternalLinks(false);
    return label;
}

} // namespace

QString escapeMarkdown(const QString &text) {
    QString escaped;
    // Room for the worst case, in which each character gets a backslash.
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        // A line break could end the paragraph or start a list or heading, so it becomes a blank.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            escaped.append(QLatin1Char(' '));
            continue;
        }
        // CommonMark lets a backslash precede any ASCII punctuation character and then shows that
        // character literally: "1.5*" becomes "1\.5\*". Letters, digits, blanks and characters
        // beyond ASCII pass unchanged, as a backslash before them would be shown.
        if (c.unicode() < 128 && c.isPrint() && !c.isLetterOrNumber() && !c.isSpace())
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}

QString markdownDialogContent(const QString &explanation, const QString &unit,
                              const LatestData &latestData) {
    QStringList lines;
    // With the unit "kg", a key "Weight" and a value 70 give "**Weight:** 70 kg". The lines keep
    // the order in which the container yields them.
    for (const auto &[key, value] : latestData) {
        QString line = QStringLiteral("**") + escapeMarkdown(key) + QStringLiteral(":** ") +
                       escapeMarkdown(value.toString());
        // A date has no unit of measure, so the unit is left off this entry.
        if (key != QLatin1String("Date"))
            line += QLatin1Char(' ') + escapeMarkdown(unit);
        lines.append(line);
    }
    // Blank lines make each entry a paragraph of its own; single line breaks would run them
    // together.
    return explanation + QStringLiteral("\n\n**Most recent Data:**\n\n") +
           lines.join(QStringLiteral("\n\n"));
}

TouchFingerOvalMarkdown::TouchFingerOvalMarkdown(const QString &title, const QString &explanation,
                                                 const QString &unit, const LatestData &latestData,
                                                 QWidget *parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("touchFingerOvalMarkdown"));
    setAccessibleName(title);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(tintedIcon(QStringLiteral("touch_app"), QColor::fromRgba(touchRed)));
    setIconSize(QSize(28, 28));
    // The side of 40 and the corner radius of 20 in the style sheet make a circle, so they have to
    // change together.
    setFixedSize(40, 40);
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; "
                                 "background: #FFEBEE; }"
                                 "QToolButton:hover { background: #FFCDD2; }"
                                 "QToolButton:pressed { background: #EF9A9A; }"));
    // The texts and data are captured by value, because the constructor's references may be gone
    // by the time of a click. The dialog therefore shows the data as it was when the button was
    // made.
    connect(this, &QToolButton::clicked, this, [this, title, explanation, unit, latestData] {
        showMarkdownDialog(this, title, explanation, unit, latestData);
    });
}

TouchFingerOvalMarkdown *touchFingerOvalMarkdown(QWidget *context, const QString &title,
                                                 const QString &explanation, const QString &unit,
                                                 const LatestData &latestData) {
    // The context becomes the parent and so owns the button.
    return new TouchFingerOvalMarkdown(title, explanation, unit, latestData, context);
}

QFuture<void> showMarkdownDialog(QWidget *context, const QString &title, const QString &explanation,
                                 const QString &unit, const LatestData &latestData) {
    // The title is escaped before the bold marks go around it, so an asterisk in it cannot end the
    // bold text early.
    QLabel *titleLabel =
        markdownLabel(QStringLiteral("**") + escapeMarkdown(title) + QStringLiteral("**"),
                      QStringLiteral("markdownTitle"), 20);
    QLabel *content = markdownLabel(markdownDialogContent(explanation, unit, latestData),
                                    QStringLiteral("markdownContent"), 15);
    QScrollArea *scroll = scrolledText(content, 420, QStringLiteral("markdownScroll"));
    auto *dialog =
        new ActionDialog(titleLabel, scroll, {QStringLiteral("Close")}, true, dialogHost(context));
    dialog->setObjectName(QStringLiteral("markdownDialog"));
    // The returned future comes from showActionDialog(), and the button's click handler ignores
    // it.
    return showActionDialog(context, dialog);
}

} // namespace plovar
