#pragma once

#include <QDateTime>
#include <QFuture>
#include <chrono>

namespace solid_oidc {

// Wall-clock time and delays, injectable so that expiry and waits are testable.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // A future that finishes once the given time has passed, on the calling thread's event loop.
    virtual QFuture<void> delay(std::chrono::milliseconds duration) = 0;
};

// The real clock: the system time and single-shot timers.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QFuture<void> delay(std::chrono::milliseconds duration) override;
    // The clock the app uses when no other is given.
    static SystemClock &instance();
};

} // namespace solid_oidc
