// What a drop-down shows of its texts, as drawn: the closed box's text, and
// each option of its open list. A text that does not fit is cut at its end
// with "…" and held whole where the patient can read it.
#pragma once

#include "readable_texts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>

namespace plovar::test {

// Whether the drawn text shows all its letters: no clip cuts it.
inline bool drawnWhole(const DrawnText &text) {
    return text.rect.width() + 0.5 >= QFontMetricsF(text.font).horizontalAdvance(text.text);
}

// Empty when the closed box draws `whole` within its width, or its start
// ending in "…" with the whole text as the box's tooltip; else what it does.
inline QString closedTextFault(QComboBox *box, const QString &whole) {
    const std::vector<DrawnText> texts = drawPage(box).texts;
    if (texts.size() != 1)
        return QStringLiteral("%1 texts drawn").arg(texts.size());
    const DrawnText &text = texts.front();
    const QString describe = QStringLiteral("\"%1\" drawn in %2 px, tooltip \"%3\"")
                                 .arg(text.text)
                                 .arg(box->width())
                                 .arg(box->toolTip());
    if (!drawnWhole(text) || text.rect.right() > box->width())
        return QStringLiteral("cut: ") + describe;
    if (text.text == whole)
        return box->toolTip().isEmpty() ? QString()
                                        : QStringLiteral("needless tooltip: ") + describe;
    const bool elided = text.text.endsWith(u'…') && whole.startsWith(text.text.chopped(1));
    if (!elided || box->toolTip() != whole)
        return QStringLiteral("not elided with the whole text as tooltip: ") + describe;
    return {};
}

// The options that the open list neither draws whole within its width nor
// holds whole as their tooltip. The list is opened and closed again.
inline QStringList optionsCutInTheList(QComboBox *box) {
    box->showPopup();
    QWidget *list = box->view()->window();
    const std::vector<DrawnText> texts = drawPage(list).texts;
    QStringList cut;
    for (int row = 0; row < box->count(); ++row) {
        const QString option = box->itemText(row);
        bool whole = false;
        for (const DrawnText &text : texts)
            whole = whole ||
                    (text.text == option && drawnWhole(text) && text.rect.right() <= list->width());
        if (!whole && box->itemData(row, Qt::ToolTipRole).toString() != option)
            cut.append(option);
    }
    box->hidePopup();
    return cut;
}

} // namespace plovar::test
