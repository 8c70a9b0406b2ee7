/*
 * Keeps one process-wide log handler in an atomic pointer; while it is null, messages are dropped.
 */
#include "log_internal.h"

#include <atomic>

namespace rdf {
namespace {
std::atomic<LogHandler> handler{nullptr};
}

void setLogHandler(LogHandler newHandler) noexcept {
    handler.store(newHandler, std::memory_order_release);
}

namespace detail {

bool logEnabled() noexcept {
    return handler.load(std::memory_order_acquire) != nullptr;
}

void log(LogLevel level, std::string_view logger, std::string_view message) {
    // Loaded once, so a concurrent reset cannot null it before the call.
    if (LogHandler current = handler.load(std::memory_order_acquire))
        current(level, logger, message);
}

} // namespace detail
} // namespace rdf
