#pragma once

// The longest time the event loop of this thread went without turning, while
// a benchmark runs: a timer of one millisecond notes the turns, and the
// longest stretch between two of its ticks is the longest the window would
// have been frozen (to within that millisecond). A zero-interval timer would
// note every turn but keep the thread busy between them, taking the core from
// the app's own workers when the process runs on one core.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace bench {

class EventLoopGaps : public QObject {
public:
    EventLoopGaps() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    // Starts noting from now, forgetting what was noted before.
    void start() {
        m_longestNs = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Stops noting; the time since the last tick counts as a gap too.
    void stop() {
        tick();
        m_timer.stop();
    }
    double longestMs() const { return double(m_longestNs) / 1e6; }

private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
};

} // namespace bench
