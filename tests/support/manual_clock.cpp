/*
 * Holds a promise for each running delay with its due time, and finishes it once advance() has
 * moved the time that far.
 */
#include "manual_clock.h"

namespace plovar::test {

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start)) {}

ManualClock::~ManualClock() {
    // A QPromise destroyed unfinished cancels its future, so these are finished first.
    for (const Pending &pending : std::as_const(m_pending))
        pending.promise->finish();
}

QFuture<void> ManualClock::delay(std::chrono::milliseconds duration) {
    m_requested.append(duration);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_pending.append({m_now.addMSecs(duration.count()), promise});
    return promise->future();
}

void ManualClock::advance(std::chrono::milliseconds step) {
    m_now = m_now.addMSecs(step.count());
    // Collected first: finish() may run a continuation that calls delay() and so changes
    // m_pending.
    QList<Pending> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->due <= m_now) {
            due.append(*it);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending &pending : due)
        pending.promise->finish();
}

} // namespace plovar::test
