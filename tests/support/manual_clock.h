#pragma once

#include <solid_oidc/clock.h>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPromise>

#include <memory>

namespace plovar::test {

// A clock that moves only when told: delays end when advance() passes them.
class ManualClock final : public solid_oidc::Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::currentDateTimeUtc());
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    QFuture<void> delay(std::chrono::milliseconds duration) override;

    void setNow(const QDateTime &now) { m_now = now; }
    // Moves the time on and ends every delay that is over.
    void advance(std::chrono::milliseconds step);
    // The lengths of the delays asked for so far, in order.
    QList<std::chrono::milliseconds> requestedDelays() const { return m_requested; }
    int pendingDelays() const { return int(m_pending.size()); }

private:
    struct Pending {
        QDateTime due;
        std::shared_ptr<QPromise<void>> promise;
    };
    QDateTime m_now;
    QList<Pending> m_pending;
    QList<std::chrono::milliseconds> m_requested;
};

} // namespace plovar::test
