#include "pod_crypto/pod_crypto.h"

#include "ossl.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPromise>
#include <QThreadPool>

namespace pod_crypto {

namespace {

QMutex workersMutex;
bool waitRegistered = false; // for the application object of now

// The workers that make key pairs. The pool is never deleted: a static one
// could be destroyed after OpenSSL's exit clean-up or before it.
QThreadPool &keyWorkers() {
    static QThreadPool *pool = [] {
        auto *workers = new QThreadPool;
        workers->setObjectName(QStringLiteral("RSA key generation"));
        return workers;
    }();
    return *pool;
}

// Run when the application object is destroyed, that is before the program
// exits and OpenSSL cleans up behind a worker still inside it.
void waitForKeyWorkers() {
    keyWorkers().waitForDone();
    const QMutexLocker lock(&workersMutex);
    waitRegistered = false;
}

} // namespace

// Key generation takes long enough to be felt, so it runs on a worker; the
// future reports the key to the event loop that waits for it. The application
// waits for every worker when it ends, so no key pair is still being made
// while the program exits.
QFuture<Result<RsaPrivateKey>> RsaPrivateKey::generateAsync(int bits) {
    auto promise = std::make_shared<QPromise<Result<RsaPrivateKey>>>();
    QFuture<Result<RsaPrivateKey>> future = promise->future();
    promise->start();
    {
        const QMutexLocker lock(&workersMutex);
        if (!waitRegistered && QCoreApplication::instance()) {
            qAddPostRoutine(waitForKeyWorkers);
            waitRegistered = true;
        }
    }
    keyWorkers().start([promise, bits] {
        Result<RsaPrivateKey> key = generate(bits);
        releaseThreadState();
        promise->addResult(std::move(key));
        promise->finish();
    });
    return future;
}

} // namespace pod_crypto
