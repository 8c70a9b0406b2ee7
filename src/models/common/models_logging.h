#pragma once

#include <solid_oidc/http_util.h>

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcModels)

namespace models {
// Text from a server or a pod file goes into log lines through this.
using solid_oidc::logText;
} // namespace models
