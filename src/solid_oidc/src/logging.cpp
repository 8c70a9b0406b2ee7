#include "logging.h"

Q_LOGGING_CATEGORY(lcOidc, "plovar.oidc")
