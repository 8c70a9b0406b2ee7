#include "pod_crypto/pod_crypto.h"

#include <QPromise>
#include <QThread>

namespace pod_crypto {

// Key generation takes long enough to be felt, so it runs on a thread of its
// own; the future reports the key to the event loop that waits for it.
QFuture<Result<RsaPrivateKey>> RsaPrivateKey::generateAsync(int bits) {
    auto promise = std::make_shared<QPromise<Result<RsaPrivateKey>>>();
    QFuture<Result<RsaPrivateKey>> future = promise->future();
    promise->start();
    QThread *thread = QThread::create([promise, bits] {
        promise->addResult(generate(bits));
        promise->finish();
    });
    thread->setObjectName(QStringLiteral("RSA key generation"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}

} // namespace pod_crypto
