#include "medical/card_table.h"

#include "constants/colours.h"
#include "widgets/data_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidgetItem>

namespace plovar {

DataTable *cardTable(const QList<QStringList> &rows, const QString &objectName, QWidget *parent) {
    auto *table = new DataTable({QString(), QString()}, parent);
    table->setObjectName(objectName);
    // The heading row holds a value of the entry, which may need a link: it
    // is the first row, drawn in the heading colour.
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QStringList &cells : rows)
        table->addTextRow(cells, {0});
    // The heading row's cells carry the heading colour themselves.
    for (int column = 0; column < 2 && table->rowCount() > 0; ++column) {
        QTableWidgetItem *item = table->item(0, column);
        auto *cell = new QLabel(item ? item->text() : QString(), table);
        cell->setObjectName(QStringLiteral("headingCell"));
        cell->setTextFormat(Qt::PlainText);
        cell->setWordWrap(true);
        QFont font = cell->font();
        font.setBold(column == 0);
        cell->setFont(font);
        setCardCell(table, 0, cell, column);
    }
    table->fitToContents();
    return table;
}

void setCardCell(DataTable *table, int row, QWidget *cell, int column) {
    if (row == 0) {
        cell->setAttribute(Qt::WA_StyledBackground);
        cell->setStyleSheet(QStringLiteral("#%1 { background: %2; padding: 3px; color: black; }")
                                .arg(cell->objectName(), DataTable::headingRowColor().name()));
    }
    table->setCellWidget(row, column, cell);
    table->resizeRowToContents(row);
}

} // namespace plovar
