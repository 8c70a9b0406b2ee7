#pragma once

#include <solid_oidc/solid_oidc.h>

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace models {

// The permission log as read, before it is parsed (which takes long for a
// large log and runs off the window's thread).
struct PermissionLogBytes {
    QByteArray body; // the whole file, or its last permissionLogReadMiB() MiB when cut
    QByteArray head; // when cut: the file's first bytes, with its prefixes
    bool cut = false;
    // The Turtle text to read, in UTF-8: the body, or the cut body's
    // statements under the head's prefixes (permissionLogTail). Raises
    // ReaderError.
    QByteArray turtle() const;
};

// Reads the permission log at `url` with the login's token and a fresh proof.
// 404 is a log with nothing in it. A file larger than permissionLogReadMiB()
// is not read whole: its last permissionLogReadMiB() MiB and its head are
// read as byte ranges instead, so the newest entries can still be shown.
// Fails with PodError (a message for the patient) when the pod answers
// anything else, when the request cannot be sent, or when a file too large
// to read whole cannot be read in parts (also when the part sent for its end
// does not run to the file's end).
QFuture<PermissionLogBytes> readPermissionLog(const solid_oidc::AuthData &authData,
                                              const QString &url);

// Whether a part answered (206) with the Content-Range given runs to the end
// of the file ("bytes FIRST-LAST/LENGTH" with LAST the file's last byte) and
// the body of `bodySize` bytes is all of it.
bool partEndsAtFileEnd(const QByteArray &contentRange, qsizetype bodySize);

// The most of the log that is read, in MiB (16; tests make it smaller).
int permissionLogReadMiB();
void setPermissionLogReadMiB(int mib);

} // namespace models
