/*
 * Defines the shell's logging category; filter rules address it as plovar.shell.
 */
#include "utils/shell_log.h"

namespace plovar {
Q_LOGGING_CATEGORY(lcShell, "plovar.shell")
} // namespace plovar
