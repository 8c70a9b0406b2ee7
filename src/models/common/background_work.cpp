#include "models/common/background_work.h"

#include <pod_crypto/pod_crypto.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

namespace models::detail {

namespace {

QMutex workersMutex;
bool waitRegistered = false; // for the application object of now

// The pool is never deleted: its threads are waited for when the application
// object goes, before static objects are destroyed.
QThreadPool &workers() {
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("background work"));
        return threads;
    }();
    return *pool;
}

void waitForWorkers() {
    workers().waitForDone();
    const QMutexLocker lock(&workersMutex);
    waitRegistered = false;
}

} // namespace

void startBackgroundTask(std::function<void()> task) {
    {
        const QMutexLocker lock(&workersMutex);
        if (!waitRegistered && QCoreApplication::instance()) {
            qAddPostRoutine(waitForWorkers);
            waitRegistered = true;
        }
    }
    workers().start([task = std::move(task)] {
        task();
        // A task may have decrypted: OpenSSL's state for this thread goes
        // with the task, not with the thread.
        pod_crypto::releaseThreadState();
    });
}

} // namespace models::detail
