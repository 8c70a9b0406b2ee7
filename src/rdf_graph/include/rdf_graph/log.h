#pragma once

#include <string_view>

namespace rdf {

enum class LogLevel { Debug, Info, Warning };

// Receives the library's log records; logger is the module's name ("term").
using LogHandler = void (*)(LogLevel level, std::string_view logger, std::string_view message);

// No handler is set by default, and then records are dropped. Pass nullptr to remove it.
void setLogHandler(LogHandler handler) noexcept;

} // namespace rdf
