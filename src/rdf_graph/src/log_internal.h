/*
 * Declares how library code reaches the log handler, if any.
 */
#pragma once

#include "rdf_graph/log.h"

#include <string_view>

namespace rdf::detail {

bool logEnabled() noexcept;
void log(LogLevel level, std::string_view logger, std::string_view message);

} // namespace rdf::detail
