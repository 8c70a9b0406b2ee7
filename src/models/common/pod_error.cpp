/*
 * Builds the message that goes with a failed pod call. Each constructor here hands a text to
 * PodError, which keeps it twice: as a QString for the screens and as UTF-8 bytes, so that what()
 * can return a pointer that lives as long as the error.
 */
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

namespace {

// NoReadBack leaves the switch and takes the last return, which also answers for a value outside
// the enum.
const char *unsettledMessage(UnsettledWrite::Why why) {
    switch (why) {
    case UnsettledWrite::Why::NoVersions:
        return message::writeMayArriveUnversioned;
    case UnsettledWrite::Why::NoFence:
        return message::writeMayArrive;
    case UnsettledWrite::Why::NoReadBack:
        break;
    }
    return message::writeUnsettled;
}

} // namespace

UnsettledWrite::UnsettledWrite(int readBackStatus, Why why)
    : PodError(QLatin1String(unsettledMessage(why)))
    , m_readBackStatus(readBackStatus)
    , m_why(why) {}

WriteNotStored::WriteNotStored()
    : PodError(QLatin1String(message::writeNotStored)) {}

WriteCutShort::WriteCutShort()
    : PodError(QLatin1String(message::writeCutShort)) {}

} // namespace models
