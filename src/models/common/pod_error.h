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

} // namespace models
