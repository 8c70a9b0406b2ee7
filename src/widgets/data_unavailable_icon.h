#pragma once

#include <QString>

class QWidget;

namespace plovar {

// The notice that a list has no data: a red warning icon (48), a 20-pixel gap
// and "No <kind> data available" in red, bold, 20. Kinds: "permission",
// "shared", "medication", "appointment", "health", "observation".
QWidget *dataUnavailableIcon(const QString &kind, QWidget *parent = nullptr);

} // namespace plovar
