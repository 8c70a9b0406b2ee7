// Starts making two key pairs and ends the application after the given
// number of milliseconds, as a patient who closes the window during a login
// does. Exits 0; what goes wrong at exit shows on the error output.
#include <pod_crypto/pod_crypto.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char *argv[]) {
    const int delayMs = argc > 1 ? std::atoi(argv[1]) : 0;
    QCoreApplication app(argc, argv);
    QList<QFuture<pod_crypto::Result<pod_crypto::RsaPrivateKey>>> pairs;
    for (int i = 0; i < 2; ++i)
        pairs.append(pod_crypto::RsaPrivateKey::generateAsync(2048));
    QTimer::singleShot(delayMs, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
