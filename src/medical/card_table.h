#pragma once

// The two-column table of an appointment or medication card: the first row
// is the heading row, in the panel colour; labels bold on the left.

#include <QString>
#include <QStringList>

class QWidget;

namespace plovar {

class DataTable;

// A table of rows [label, value]; the first row is the heading. Row heights
// follow their content; the table is as high as its rows.
DataTable *cardTable(const QList<QStringList> &rows, const QString &objectName, QWidget *parent);

// Puts a widget in a cell of a row (the value cell unless told otherwise);
// in the heading row it takes the heading colour. The widget needs an
// object name.
void setCardCell(DataTable *table, int row, QWidget *cell, int column = 1);

} // namespace plovar
