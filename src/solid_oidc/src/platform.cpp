#include "solid_oidc/clock.h"
#include "solid_oidc/url_launcher.h"

#include <QDesktopServices>
#include <QPromise>
#include <QTimer>

namespace solid_oidc {

bool DesktopUrlLauncher::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

QFuture<void> SystemClock::delay(std::chrono::milliseconds duration) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(duration, [promise] { promise->finish(); });
    return promise->future();
}

SystemClock &SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

} // namespace solid_oidc
