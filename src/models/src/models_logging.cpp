/*
 * Defines the logging category that filter rules address as "plovar.models".
 */
#include "models_logging.h"

Q_LOGGING_CATEGORY(lcModels, "plovar.models")
