#pragma once

#include <QString>

namespace plovar {

class DataTable;

// Puts the help icon (touchFingerOval) just after a column's heading text,
// 6.67 to its right, keeping it there as the columns change width.
void addHeadingTouch(DataTable *table, int column, const QString &hint);

} // namespace plovar
