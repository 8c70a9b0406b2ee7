#include "widgets/choice_box.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

namespace plovar {

ChoiceBox::ChoiceBox(QWidget *parent)
    : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentTextChanged, this, &ChoiceBox::updateToolTip);
}

QString ChoiceBox::wholeText() const {
    return currentIndex() < 0 ? placeholderText() : currentText();
}

// The text cut to the box's text field, as the style lays it out: a pixel
// kept free on either side, and the icon's room taken off.
QString ChoiceBox::elided(const QString &text, const QStyleOptionComboBox &option) const {
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int width = field.width() - 2;
    if (!option.currentIcon.isNull())
        width -= option.iconSize.width() + 4;
    return fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, width));
}

QString ChoiceBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elided(wholeText(), option);
}

void ChoiceBox::updateToolTip() {
    const QString whole = wholeText();
    setToolTip(!isEditable() && shownText() != whole ? whole : QString());
}

QSize ChoiceBox::minimumSizeHint() const {
    // Room for a few letters: a longer text is elided rather than pushing the
    // page wider than its window.
    QSize hint = QComboBox::minimumSizeHint();
    const int letters = minimumContentsLength() > 0
                            ? minimumContentsLength() * fontMetrics().horizontalAdvance(u'X')
                            : 6 * fontMetrics().horizontalAdvance(u'x');
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize few = style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                QSize(letters, hint.height()), this);
    hint.setWidth(qMin(hint.width(), few.width()));
    return hint;
}

void ChoiceBox::showPopup() {
    QComboBox::showPopup();
    // The list is widened to its longest option within the screen: an option
    // it still cuts shows its whole text as its tooltip.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int listWidth = view()->window()->width();
    for (int row = 0; row < count(); ++row) {
        const QString text = itemText(row);
        const QSize needed = style()->sizeFromContents(
            QStyle::CT_ComboBox, &option, QSize(fontMetrics().horizontalAdvance(text), 0), this);
        setItemData(row, needed.width() > listWidth ? QVariant(text) : QVariant(), Qt::ToolTipRole);
    }
}

bool ChoiceBox::event(QEvent *event) {
    // The hint has no signal of its own when it changes.
    if (event->type() == QEvent::ToolTip)
        updateToolTip();
    return QComboBox::event(event);
}

void ChoiceBox::changeEvent(QEvent *event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateToolTip();
}

void ChoiceBox::paintEvent(QPaintEvent *) {
    // As the drop-down draws itself, with its text elided.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    if (!isEditable())
        option.currentText = elided(option.currentText, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ChoiceBox::resizeEvent(QResizeEvent *event) {
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void ChoiceBox::showEvent(QShowEvent *event) {
    QComboBox::showEvent(event);
    updateToolTip();
}

void ChoiceBox::wheelEvent(QWheelEvent *event) {
    // The open list takes the wheel itself; this is a turn over the closed box.
    event->ignore();
}

} // namespace plovar
