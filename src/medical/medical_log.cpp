/*
 * Defines the logging category through which the medical code's messages go.
 */
#include "medical/medical_log.h"

namespace plovar {
Q_LOGGING_CATEGORY(lcMedical, "plovar.medical")
} // namespace plovar
