#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace plovar::test {

// What the proxy does to a request that a rule picks.
enum class Fault {
    None,
    // The request reaches the server whole and the server answers, but the
    // answer is not passed on: the client's connection is closed instead
    // (the server stored the write; the client never hears of it).
    LoseAnswer,
    // The head and the first `cutAfter` bytes of the body reach the server,
    // then both connections close (a cut upload). The client hears nothing.
    CutBody,
    // The proxy answers `status` itself; the server never sees the request.
    Status,
    // Nothing reaches the server and nothing comes back until the proxy lets
    // go of its hanging requests (releaseHangs) or ends.
    Hang,
    // The request reaches the server whole; of its answer the head comes back
    // at once, the body one byte every `dripMs` (a server that trickles).
    Drip,
    // The request reaches the server whole; the head of its answer comes
    // back as `answerHead` makes it (a server that says something else).
    RewriteAnswerHead,
    // The request passes; its answer comes back without its ETag header, as
    // from a server that names no versions.
    NoEtag,
    // The request is held whole: nothing reaches the server, nothing comes
    // back (the client gives up at its time limit), until `holdMs` has passed
    // or the test lets go of it (forwardHeld); then it goes to the server on
    // a connection of its own, as sent, a request that arrives late (a
    // stalled server, a buffering proxy, a line that comes back). Its answer
    // goes to nobody; lateAnswers() names it.
    HoldThenForward,
};

// Picks requests by method and path. Of the requests it matches, the first
// `skip` pass untouched, the next `times` get the fault (times < 0: every
// one after the skipped), the rest pass untouched again.
struct FaultRule {
    QList<QByteArray> methods; // empty: any method
    QRegularExpression path;   // matched against the request's path; empty: any path
    int skip = 0;
    int times = 1;
    Fault fault = Fault::None;
    int status = 500;    // for Fault::Status
    qint64 cutAfter = 0; // body bytes that reach the server, for Fault::CutBody
    int dripMs = 100;    // for Fault::Drip
    int holdMs = 60000;  // for Fault::HoldThenForward
    // The head of the answer (status line to the blank line) as passed on,
    // from the server's; for Fault::RewriteAnswerHead. It runs on the proxy's
    // thread.
    std::function<QByteArray(const QByteArray &head)> answerHead{};

    // The n-th (1-based) write (PUT, PATCH, POST or DELETE) whose path
    // matches gets the fault.
    static FaultRule nthWrite(int n, Fault fault, const QString &pathPattern = {});
};

// While it lives, the requests of this process that the rule picks, counted
// as the proxy counts them (by method and path, without the query: of those
// that match, the first `skip` pass, the next `times` are picked), run against
// an idle limit of `ms` of their own; every other request keeps the usual
// one. So the app gives up soon on a request that the proxy hangs or holds,
// while the reads and writes around it have limits a busy machine meets.
// One lives at a time.
class FaultedRequestLimit {
public:
    FaultedRequestLimit(const FaultRule &rule, int ms);
    ~FaultedRequestLimit();
    FaultedRequestLimit(const FaultedRequestLimit &) = delete;
    FaultedRequestLimit &operator=(const FaultedRequestLimit &) = delete;

    // How many requests got the limit so far.
    int picked() const;

private:
    struct Count;
    std::shared_ptr<Count> m_count;
};

// A forwarder on a loopback port in front of a server on 127.0.0.1 that
// reads the HTTP/1.1 requests passing through it and breaks the ones its
// rules pick. It runs on a thread of its own; every member may be called
// from the test's thread.
class FaultProxy {
public:
    explicit FaultProxy(quint16 targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    // Listens on 127.0.0.1 at the port (0: a free one); answers the port, 0
    // when it cannot listen.
    quint16 listen(quint16 port = 0);

    // Replaces the rules; their counts start again. Each rule counts the
    // requests that it matches, up to the first rule that picks one: that one
    // decides (so a second rule on the same requests picks among those that
    // the first let pass). A request no rule picks passes untouched.
    void setRules(const QList<FaultRule> &rules);
    void clearRules() { setRules({}); }

    // How many requests got a fault since the rules were set.
    int faultsApplied() const;
    // "METHOD /path" of every request seen since the rules were set, in order,
    // with " !" appended to those that got a fault.
    QStringList seen() const;

    // Closes the connections of the requests held by Fault::Hang (the client
    // then sees its connection end without an answer).
    void releaseHangs();

    // Sends every request held by Fault::HoldThenForward on to the server now.
    void forwardHeld();
    // How many requests Fault::HoldThenForward holds now, not yet sent on.
    int heldCount() const;
    // "METHOD /path STATUS" of each held request that reached the server
    // after it was let go, once the server answered it (STATUS 0: the server
    // closed without an answer), in the order of the answers. Kept until the
    // proxy ends (setRules does not clear it).
    QStringList lateAnswers() const;
    // Sends the requests held on (forwardHeld) and waits, events running, for
    // the server's answer to the first: its line of lateAnswers(), or "" when
    // none was held or no answer came within timeoutMs.
    QString forwardHeldAndAwait(int timeoutMs = 20000);

    struct Shared; // the rules and counts, shared with the proxy's thread

private:
    class Worker;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr; // lives on m_thread
};

} // namespace plovar::test
