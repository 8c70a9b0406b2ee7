#pragma once

// Writes that cannot be sent on a version. A write built on a read is sent
// with If-Match set to that read's ETag, so that it is refused when someone
// else wrote in between. A server that sends no ETag, or only weak ones
// (W/"…", which If-Match never matches), leaves nothing to send: such a write
// goes out without a condition, and a change made elsewhere at the same time
// would be replaced unseen. Each such write is logged; the first on a server
// that has sent no strong ETag at all, or that refused a version it names,
// is told to the patient by unversionedServer(), and not again once the
// patient has closed the notice (markTold()).

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

namespace models {

namespace message {
inline constexpr const char *noVersions =
    "Your pod's server does not say which version of a file it holds, so a change made "
    "elsewhere (in another app or on another device) at the same time as yours cannot be "
    "detected: the later change replaces the earlier one.";
} // namespace message

class VersionNotice : public QObject {
    Q_OBJECT
public:
    static VersionNotice &instance();

    // Notes a read of a resource that a write may be built on (200): whether
    // its server sent an ETag.
    void noteRead(const QString &url, const QByteArray &etag);
    // A write built on a read without an ETag goes out without a condition.
    void noteUnconditionalWrite(const QString &url);
    // The server refused a write on the version that it still names for the
    // resource: the write goes again without one (told also on a server that
    // sends ETags).
    void noteRefusedVersion(const QString &url);
    // A file just made was read back without an ETag: its later writes will
    // go without a condition (told as such a write is).
    void noteUnversionedFile(const QString &url);
    // The patient has closed the notice of the server (its origin, as
    // unversionedServer() named it).
    void markTold(const QString &origin);
    bool wasTold(const QString &origin) const { return m_told.contains(origin); }

    // Forgets every server (for tests).
    void reset();

signals:
    // At the first write without an ETag on a server that sent none so far;
    // not again while its notice is open, nor once it was closed. origin is
    // "scheme://host:port".
    void unversionedServer(const QString &host, const QString &origin);

private:
    VersionNotice() = default;
    // Tells of the server of url, unless it sent an ETag (and its versions
    // are not refused) or was told already.
    void tell(const QString &url, bool versionsRefused = false);

    QSet<QString> m_versioned; // origins that sent an ETag
    QSet<QString> m_shown;     // origins whose notice is open
    QSet<QString> m_told;      // origins whose notice the patient closed
};

} // namespace models
