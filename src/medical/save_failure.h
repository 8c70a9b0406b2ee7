#pragma once

#include <QString>

#include <exception>

namespace plovar {

// Why a save of the patient's measurements failed, in words for the patient:
// the stored record could not be read or opened (nothing was written), someone
// else wrote first, or the pod refused or could not be reached.
QString saveFailureReason(const std::exception &error);

} // namespace plovar
