#pragma once

// Keeps every log line a test writes, so that the test can show at its end
// that no secret it used ever reached the log. Workers log too: the lines are
// kept under a lock.

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace plovar::test {

class LogWatch {
public:
    // Starts keeping lines; the lines still go to the previous handler too.
    static void install() { previous() = qInstallMessageHandler(&LogWatch::handle); }
    static QStringList lines() {
        const QMutexLocker lock(&mutex());
        return store();
    }

    // The secrets that were found in some line (none, when all is well).
    static QStringList leaked(const QStringList &secrets) {
        const QStringList kept = lines();
        QStringList found;
        for (const QString &secret : secrets) {
            if (secret.isEmpty())
                continue;
            for (const QString &line : kept) {
                if (line.contains(secret)) {
                    found.append(QStringLiteral("secret %1").arg(secrets.indexOf(secret)));
                    break;
                }
            }
        }
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        {
            const QMutexLocker lock(&mutex());
            store().append(text);
        }
        if (previous())
            previous()(type, context, text);
    }
    static QStringList &store() {
        static QStringList lines;
        return lines;
    }
    static QMutex &mutex() {
        static QMutex lock;
        return lock;
    }
    static QtMessageHandler &previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

} // namespace plovar::test
