#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

namespace models {

// A pod call that failed. The message is the text the screens show; it never
// holds a token, a proof or key material.
class PodError : public QException {
public:
    explicit PodError(QString message);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    void raise() const override { throw *this; }
    PodError *clone() const override { return new PodError(*this); }

private:
    QString m_message;
    QByteArray m_what;
};

// The request never got an HTTP answer (no connection, name lookup, TLS).
// The message is the HTTP client's own error text.
class TransportError : public PodError {
public:
    using PodError::PodError;
    void raise() const override { throw *this; }
    TransportError *clone() const override { return new TransportError(*this); }
};

// A read that the pod answered with a status other than the one the call
// needs (a missing file, 404, is answered as nothing by the calls that take
// it as an empty record). The message is the call's own text; status() the
// HTTP status.
class ReadError : public PodError {
public:
    ReadError(QString message, int status);

    int status() const { return m_status; }

    void raise() const override { throw *this; }
    ReadError *clone() const override { return new ReadError(*this); }

private:
    int m_status;
};

// A Turtle text or a text in the app's own formats that a reader cannot take.
class ReaderError : public PodError {
public:
    using PodError::PodError;
    void raise() const override { throw *this; }
    ReaderError *clone() const override { return new ReaderError(*this); }
};

// A write that the server refused because the file had changed since the
// read it was built from (412): someone else wrote first and nothing of this
// write was stored. latestText() holds the record as it was read again after
// the refusal, where the call could open it ("" otherwise).
class WriteConflict : public PodError {
public:
    explicit WriteConflict(QString latestText = {});

    QString latestText() const { return m_latestText; }

    void raise() const override { throw *this; }
    WriteConflict *clone() const override { return new WriteConflict(*this); }

private:
    QString m_latestText;
};

// A request that carries the login was answered with a redirect (3xx). Such a
// request does not follow it: its token and proof were made for the address
// asked. The message names the server and says so.
class RedirectRefused : public PodError {
public:
    using PodError::PodError;
    void raise() const override { throw *this; }
    RedirectRefused *clone() const override { return new RedirectRefused(*this); }
};

// A write whose outcome stayed unknown: it got no clear answer, and either
// the resource could not be read again to see whether it holds the write, or
// it does not hold it and the write could not be kept from landing later
// (settled_write.h). readBackStatus() is the status of the last read (0 when
// it got no answer); why() says which, and the message says so.
class UnsettledWrite : public PodError {
public:
    enum class Why {
        NoReadBack, // the resource could not be read again
        NoVersions, // the server names no versions: nothing to fence on
        NoFence,    // no fence got an answer that settles it
    };
    explicit UnsettledWrite(int readBackStatus = 0, Why why = Why::NoReadBack);

    int readBackStatus() const { return m_readBackStatus; }
    Why why() const { return m_why; }

    void raise() const override { throw *this; }
    UnsettledWrite *clone() const override { return new UnsettledWrite(*this); }

private:
    int m_readBackStatus;
    Why m_why;
};

// A write that got no clear answer and was not stored: the resource read
// again does not hold it, and its precondition was made stale, so a copy of
// it still on its way is refused (settled_write.h). Saving again is safe.
class WriteNotStored : public PodError {
public:
    WriteNotStored();
    void raise() const override { throw *this; }
    WriteNotStored *clone() const override { return new WriteNotStored(*this); }
};

// A write of a whole file that reached the server cut short and was kept so:
// the file holds the first bytes of the write alone, and the file as it was
// could not be put back (settled_write.h). A copy of the write still on its
// way is refused; saving again replaces the cut copy.
class WriteCutShort : public PodError {
public:
    WriteCutShort();
    void raise() const override { throw *this; }
    WriteCutShort *clone() const override { return new WriteCutShort(*this); }
};

} // namespace models
