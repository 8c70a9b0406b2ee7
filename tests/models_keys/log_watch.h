#pragma once

// Keeps every log line a test writes, so that the test can show at its end
// that no secret it used ever reached the log.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace plovar::test {

class LogWatch {
public:
    // Starts keeping lines; the lines still go to the previous handler too.
    static void install() { previous() = qInstallMessageHandler(&LogWatch::handle); }
    static const QStringList &lines() { return store(); }

    // The secrets that were found in some line (none, when all is well).
    static QStringList leaked(const QStringList &secrets) {
        QStringList found;
        for (const QString &secret : secrets) {
            if (secret.isEmpty())
                continue;
            for (const QString &line : store()) {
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
        store().append(text);
        if (previous())
            previous()(type, context, text);
    }
    static QStringList &store() {
        static QStringList lines;
        return lines;
    }
    static QtMessageHandler &previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

} // namespace plovar::test
