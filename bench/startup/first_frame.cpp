// Linked into each program that the start-up benchmark starts: prints
// "first-frame <ns>" (the monotonic clock) and "rss-first <KiB>" (its resident
// memory) once the program's first window has been exposed and drawn, watches
// 1.5 seconds longer, prints "shown <n>", how often a top-level window was
// shown meanwhile, and "rss-later <KiB>", and ends the program.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// VmRSS of /proc/self/status, in KiB.
long residentKiB() {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atol(line + 6);
    }
    std::fclose(status);
    return kib;
}

class FirstFrameReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isTopLevel())
            return false;
        if (event->type() == QEvent::Show)
            ++m_shown;
        if (event->type() == QEvent::Expose && window->isExposed() && !m_reported) {
            m_reported = true;
            // The expose is handled, the frame drawn and flushed, before the
            // event loop comes to this.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-frame %lld\n", static_cast<long long>(monotonicNs()));
                std::printf("rss-first %ld\n", residentKiB());
                std::fflush(stdout);
                QTimer::singleShot(1500, this, [this] {
                    std::printf("shown %d\n", m_shown);
                    std::printf("rss-later %ld\n", residentKiB());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
        }
        return false;
    }

private:
    bool m_reported = false;
    int m_shown = 0;
};

void installReporter() {
    QCoreApplication::instance()->installEventFilter(
        new FirstFrameReporter(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installReporter)
