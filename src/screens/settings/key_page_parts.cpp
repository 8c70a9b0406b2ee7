/*
 * Builds the parts that the key pages put together: a failure sentence, selectable text, a WebID
 * block, a key field and the page foot. The functions keep no state, and the widgets they make
 * belong to the parent passed in. The foot alone goes on working afterwards, measuring itself
 * again whenever it is resized or shown.
 */
#include "screens/settings/key_page_parts.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "utils/read_failure.h"
#include "utils/responsive.h"
#include "widgets/key_field.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plovar {

// The reason stands between two full sentences with only spaces added, so "Timed out." gives "...
// against your POD. Timed out. Please try again."
QString keyCheckFailedText(const std::exception_ptr &failure) {
    return QStringLiteral("Your security key could not be checked against your POD. ") +
           failureReason(failure) + QStringLiteral(" Please try again.");
}

QLabel *selectable(QLabel *label) {
    // These flags replace the label's earlier ones, they do not add to them.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

// Both labels are children of the block, so the caller has a single widget to place and delete.
QWidget *webIdBlock(const QString &heading, int headingSize, const QString &webId,
                    QWidget *parent) {
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("webIdBlock"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(plainLabel(heading, headingSize, QFont::Bold, Qt::black, block,
                                 QStringLiteral("webIdHeading"), Qt::AlignLeft | Qt::AlignVCenter));
    layout->addWidget(
        selectable(plainLabel(webId, 15, QFont::Normal, colour(argb::black87), block,
                              QStringLiteral("webIdText"), Qt::AlignLeft | Qt::AlignVCenter)));
    return block;
}

QLineEdit *keyInputField(const QString &objectName, const QString &hint, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #9E9E9E; border-radius: 4px; "
                       "padding: 8px 6px; font-size: 15px; background: white; }"
                       "QLineEdit:focus { border: 2px solid #DBBA78; }"));
    // The text colour goes in the palette: set in the style, it would make the
    // hint a lighter shade of it, too light to read.
    QPalette textPalette = field->palette();
    // Starts from the field's own palette, so the other colours stay as they were.
    textPalette.setColor(QPalette::Text, QColor(0x21, 0x21, 0x21));
    field->setPalette(textPalette);
    // The toggle's name follows the field's: "newKey" would give "newKeyToggle". Fields with
    // different names therefore have toggles that can be told apart.
    makeKeyField(field, objectName + QStringLiteral("Toggle"));
    return field;
}

PageFoot::PageFoot(QWidget *parent)
    : QWidget(parent)
    , m_version(selectable(plainLabel(applicationVersion(), 13, QFont::Normal, Qt::black, this,
                                      QStringLiteral("versionText"),
                                      Qt::AlignRight | Qt::AlignVCenter))) {
    setObjectName(QStringLiteral("pageFoot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_version, 0, Qt::AlignTop);
    layout->addStretch(1);
    // Gives a first height; showEvent() measures again when the foot appears.
    fitToWindow();
}

// The gap is cut to whole pixels: a height of 720 gives int(86.4), so 86. With a version text 16
// high the foot is 102, and at desktop width, where the text is hidden, it is 86.
void PageFoot::fitToWindow() {
    m_version->setVisible(!Responsive::isDesktop(this));
    const int gap = int(0.12 * screenHeight(this));
    // Asks whether the label would show if the foot did. isVisible() would be false until the foot
    // is on screen and would leave the text out of the first height.
    const int height = (m_version->isVisibleTo(this) ? m_version->sizeHint().height() : 0) + gap;
    // Setting the height can bring another resize event, which calls this method again. The test
    // ends that loop, since the second pass finds the height already set.
    if (minimumHeight() != height)
        setFixedHeight(height);
}

void PageFoot::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitToWindow();
}

void PageFoot::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fitToWindow();
}

} // namespace plovar
