#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <QThread>
#include <QTimer>

#include <exception>
#include <optional>
#include <type_traits>

namespace plovar::test {

// Runs the event loop until the future is finished or the time is up; answers
// whether it finished. Only tests wait like this; app code chains continuations.
template<typename T>
bool waitFor(const QFuture<T> &future, int timeoutMs = 60000);

// Handles the events that are waiting, or sleeps until one comes, for at most
// the time given. A test that waits for something in a loop calls this, not
// processEvents(AllEvents, ms), which returns at once when no event is waiting
// and so turns the loop into one that keeps a core busy: on a machine with few
// cores that time is taken from the server and the other tests.
inline void waitForEvents(int maxWaitMs) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(maxWaitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until the condition holds or the time is up, the way
// the app's own loop runs: asleep while no event comes, so that a wait costs
// no processor time (a timer looks at the condition every 20 ms as well).
// Answers whether the condition held.
template<typename Condition>
bool runEventsUntil(Condition done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A future that finishes on a worker wakes no event here: the loop looks at it
// again every 20 ms.
template<typename T>
bool waitFor(const QFuture<T> &future, int timeoutMs) {
    return runEventsUntil([&future] { return future.isFinished(); }, timeoutMs);
}

// The future's value; the test run stops when it does not finish or fails.
template<typename T>
T valueOf(const QFuture<T> &future, int timeoutMs = 60000) {
    if (!waitFor(future, timeoutMs))
        qFatal("a call did not finish in time");
    try {
        return future.result();
    } catch (const std::exception &error) {
        qFatal("a call failed: %s", error.what());
    }
}

// The text of the future's failure, "" when it succeeded.
template<typename T>
QString failureOf(QFuture<T> future, int timeoutMs = 60000) {
    if (!waitFor(future, timeoutMs))
        qFatal("a call did not finish in time");
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            future.result();
        return {};
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

// The future's failure when it is of the type E, else nothing.
template<typename E, typename T>
std::optional<E> failureAs(QFuture<T> future, int timeoutMs = 60000) {
    if (!waitFor(future, timeoutMs))
        qFatal("a call did not finish in time");
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            future.result();
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace plovar::test
