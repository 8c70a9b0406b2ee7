#pragma once

// The app's network manager of the login-road tests, noting when each request
// starts and ends, for the benchmarks that run the app against a test server.

#include "faulty_network.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkReply>

#include <algorithm>
#include <functional>

namespace bench {

// Times are milliseconds on the network's own clock.
class TimedNetwork : public plovar::test::FaultyNetwork {
public:
    struct Timed {
        QString request; // "METHOD path"
        double startMs = 0;
        double endMs = -1;
    };
    QElapsedTimer clock;
    QList<Timed> timeline;

    double firstStart(const std::function<bool(const QString &)> &match) const {
        for (const Timed &timed : timeline) {
            if (match(timed.request))
                return timed.startMs;
        }
        return -1;
    }
    const Timed *first(const std::function<bool(const QString &)> &match) const {
        for (const Timed &timed : timeline) {
            if (match(timed.request))
                return &timed;
        }
        return nullptr;
    }

    // Runs the event loop until no request is open and none has started for
    // quietMs; false when that did not come within timeoutMs.
    bool waitUntilQuiet(int timeoutMs, int quietMs = 300) {
        QDeadlineTimer deadline(timeoutMs);
        QElapsedTimer quiet;
        quiet.start();
        qsizetype seenCount = timeline.size();
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const bool open = std::any_of(timeline.cbegin(), timeline.cend(),
                                          [](const Timed &timed) { return timed.endMs < 0; });
            if (open || timeline.size() != seenCount) {
                seenCount = timeline.size();
                quiet.restart();
            } else if (quiet.elapsed() >= quietMs) {
                return true;
            }
        }
        return false;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *data) override {
        QNetworkReply *reply = FaultyNetwork::createRequest(op, request, data);
        const qsizetype index = timeline.size();
        timeline.append({seen.last(), nowMs()});
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, index] {
            if (index < timeline.size())
                timeline[index].endMs = nowMs();
        });
        return reply;
    }

private:
    double nowMs() const { return double(clock.nsecsElapsed()) / 1e6; }
};


} // namespace bench
