#pragma once

#include <QLoggingCategory>

namespace plovar {
// The medical page's log: its loads and saves.
Q_DECLARE_LOGGING_CATEGORY(lcMedical)
} // namespace plovar
