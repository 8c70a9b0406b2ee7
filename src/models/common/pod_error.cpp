#include "models/common/pod_error.h"

#include "models/common/rest_api.h"

namespace models {

PodError::PodError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8()) {}

ReadError::ReadError(QString message, int status)
    : PodError(std::move(message))
    , m_status(status) {}

WriteConflict::WriteConflict(QString latestText)
    : PodError(QLatin1String(message::writeConflict))
    , m_latestText(std::move(latestText)) {}

} // namespace models
