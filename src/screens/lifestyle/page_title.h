#pragma once

#include <QString>

class QWidget;

namespace plovar {

// The title row of the lifestyle pages: a lock icon and the title in bold,
// 25 pixels on small-mobile windows (below 500), else 30. The title label is
// named objectName.
QWidget *lockedTitleRow(const QString &title, const QString &objectName, QWidget *parent);

} // namespace plovar
