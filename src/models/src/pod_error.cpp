/*
 * Keeps an error's message both as a QString and as UTF-8 bytes.
 */
#include "models/pod_error.h"

namespace models {

// m_what is made from the member because the parameter has been moved from by then; m_message must
// therefore be declared first.
PodError::PodError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8()) {}

} // namespace models
