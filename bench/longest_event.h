#pragma once

// The longest event the window's thread handled while a benchmark measures,
// and what it was (receiver's class and name, event type): what a long gap
// of the event loop was spent on. A gap far longer than every event is the
// system's scheduling of a busy machine, not the app's work; so is an event
// whose time on the thread's CPU is far shorter than its time on the clock
// (the thread waited for the core while other threads or processes ran).

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <ctime>

namespace bench {

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        if (!m_measuring || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const int depth = ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        const QString what =
            depth == 1 ? QStringLiteral("%1 %2 (%3)")
                             .arg(receiver->metaObject()->className(), receiver->objectName())
                             .arg(int(event->type()))
                       : QString();
        const bool done = QApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double cpuMs = threadCpuMs() - cpuStart;
        --m_depth;
        if (depth == 1 && ms > m_longest) {
            m_longest = ms;
            m_longestCpu = cpuMs;
            m_longestWhat = what;
        }
        if (depth == 1)
            m_longestCpuOfAll = std::max(m_longestCpuOfAll, cpuMs);
        return done;
    }
    void startMeasuring() {
        m_measuring = true;
        m_longest = 0;
        m_longestCpu = 0;
        m_longestCpuOfAll = 0;
        m_longestWhat.clear();
    }
    // The longest event since startMeasuring, in ms.
    double longestMs() const { return m_longest; }
    // The longest time any one event since then spent on the thread's CPU, in ms.
    double longestCpuMs() const { return m_longestCpuOfAll; }
    // The longest event with its time on the CPU and what it was, as text.
    QString stopMeasuring() {
        m_measuring = false;
        return QStringLiteral("%1 ms (%2 ms on the CPU): %3")
            .arg(m_longest, 0, 'f', 1)
            .arg(m_longestCpu, 0, 'f', 1)
            .arg(m_longestWhat);
    }

    static TimedApplication *instance() {
        return static_cast<TimedApplication *>(QCoreApplication::instance());
    }

private:
    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    bool m_measuring = false;
    int m_depth = 0;
    double m_longest = 0;
    double m_longestCpu = 0;       // of the longest event
    double m_longestCpuOfAll = 0;  // of the event that spent the most on the CPU
    QString m_longestWhat;
};

} // namespace bench
