#pragma once

// The longest event the window's thread handled while a benchmark measures,
// and what it was (receiver's class and name, event type): what a long gap
// of the event loop was spent on. A gap far longer than every event is the
// system's scheduling of a busy machine, not the app's work.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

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
        const QString what =
            depth == 1 ? QStringLiteral("%1 %2 (%3)")
                             .arg(receiver->metaObject()->className(), receiver->objectName())
                             .arg(int(event->type()))
                       : QString();
        const bool done = QApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        --m_depth;
        if (depth == 1 && ms > m_longest) {
            m_longest = ms;
            m_longestWhat = what;
        }
        return done;
    }
    void startMeasuring() {
        m_measuring = true;
        m_longest = 0;
        m_longestWhat.clear();
    }
    // The longest event since startMeasuring, in ms.
    double longestMs() const { return m_longest; }
    // The same with what it was, as text.
    QString stopMeasuring() {
        m_measuring = false;
        return QStringLiteral("%1 ms: %2").arg(m_longest, 0, 'f', 1).arg(m_longestWhat);
    }

    static TimedApplication *instance() {
        return static_cast<TimedApplication *>(QCoreApplication::instance());
    }

private:
    bool m_measuring = false;
    int m_depth = 0;
    double m_longest = 0;
    QString m_longestWhat;
};

} // namespace bench
