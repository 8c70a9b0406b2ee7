/*
 * Builds a QLabel, changing its font and palette through copies so that settings not named here
 * stay as the label had them.
 */
#include "widgets/plain_label.h"

namespace plovar {

QLabel *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour,
                   QWidget *parent, const QString &objectName, Qt::Alignment alignment) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    // Wrapping also gives the label a height for a width, which MsgBox needs to measure its texts.
    label->setWordWrap(true);
    label->setAlignment(alignment);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace plovar
