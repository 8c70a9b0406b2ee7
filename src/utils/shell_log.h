#pragma once

#include <QLoggingCategory>

namespace plovar {
// The app shell's log: start-up, navigation and the shared controls.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
} // namespace plovar
