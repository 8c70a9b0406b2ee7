#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>

namespace plovar::test {

// Runs the event loop until the future is finished or the time is up; answers
// whether it finished. Only tests wait like this; app code chains continuations.
template<typename T>
bool waitFor(const QFuture<T> &future, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!future.isFinished())
            QThread::msleep(1);
    }
    return future.isFinished();
}

} // namespace plovar::test
