#pragma once

#include <QtGlobal>

#include <chrono>
#include <memory>

class QThread;

namespace plovar::test {

// A forwarder on a loopback port that passes every connection on to a target
// port on 127.0.0.1 and holds what the client sends for a fixed time before
// passing it on, so that each request waits as long as it would for a server
// across a network (the answers come back at once: the delay is the round
// trip). Opening a connection costs nothing extra. It runs on a thread of its
// own, so the waits do not depend on the event loop of the test.
class DelayProxy {
public:
    DelayProxy(quint16 targetPort, std::chrono::milliseconds delay);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // Listens on 127.0.0.1 at the port (0: a free one); answers the port, 0
    // when it cannot listen.
    quint16 listen(quint16 port = 0);

private:
    class Worker;
    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr; // lives on m_thread
};

} // namespace plovar::test
