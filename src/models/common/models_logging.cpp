/*
 * Defines the category under which the models' log lines can be filtered.
 */
#include "common/models_logging.h"

Q_LOGGING_CATEGORY(lcModels, "plovar.models")
