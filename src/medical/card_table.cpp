#include "medical/card_table.h"

#include "constants/colours.h"
#include "widgets/data_table.h"

#include <QHeaderView>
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
    for (int column = 0; column < 2 && table->rowCount() > 0; ++column) {
        if (QTableWidgetItem *item = table->item(0, column))
            item->setBackground(DataTable::headingRowColor());
    }
    table->fitToContents();
    return table;
}

void setCardCell(DataTable *table, int row, QWidget *cell) {
    cell->setAutoFillBackground(false);
    table->setCellWidget(row, 1, cell);
    table->resizeRowToContents(row);
}

} // namespace plovar
