/*
 * Lays out a heading row from a plain-text label and a divider from widgets/divider.h, all in the
 * constructor, so the class offers no way to change the label afterwards.
 */
#include "components/profile_menu_item.h"

#include "constants/colours.h"
#include "widgets/divider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace plovar {

ProfileMenuItem::ProfileMenuItem(const QString &label, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("sectionLabel"));
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, colour(argb::inactiveText));
    text->setPalette(palette);
    layout->addWidget(text);
    layout->addSpacing(10);

    // Stretch factor 1 gives the divider the width the label leaves; a longer label shortens the
    // line.
    layout->addWidget(divider(colour(argb::inactive), this, QStringLiteral("sectionDivider")), 1);
}

} // namespace plovar
