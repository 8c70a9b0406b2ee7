#pragma once

#include <solid_oidc/solid_oidc.h>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace models {

// The permission log as read: the "log" values of its entries in file order
// (permissionLogValues), parsed off the window's thread (a large log takes
// long), and whether only the file's newest part was read.
struct PermissionLogRead {
    QStringList values;
    bool cut = false;
};

// Reads the permission log at `url` with the login's token and a fresh proof.
// 404 is a log with nothing in it. The pod is asked for the file's length
// first (HEAD): a file larger than permissionLogReadMiB() is not read whole
// but as two byte ranges asked at once, its last permissionLogReadMiB() MiB
// and its first 64 KiB, whose prefix and base declarations (which the pod
// keeps when entries are added) the end is read under, whatever prefixes
// they name. The answer's body is joined and parsed off the window's thread.
// Fails with ReaderError for a text that is not Turtle, and with PodError (a
// message for the patient) when the pod answers anything else, when the
// request cannot be sent, or when a file too large to read whole cannot be
// read in parts: also when a part is not of the file the HEAD told of (its
// length), or the part sent for the end does not run to the file's last
// byte, or that for the head does not start at its first.
QFuture<PermissionLogRead> readPermissionLog(const solid_oidc::AuthData &authData,
                                             const QString &url);

// A Content-Range of a part ("bytes FIRST-LAST/LENGTH"), when it names one
// within its file: FIRST <= LAST < LENGTH, each a signed 64-bit number.
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 length = 0;
};
std::optional<ContentRange> parseContentRange(const QByteArray &contentRange);

// Whether a part answered (206) with the Content-Range given is all of its
// range (a body of `bodySize` bytes), of a file of `fileLength` bytes (when
// not negative), and runs to the file's last byte, or starts at its first.
bool partEndsAtFileEnd(const QByteArray &contentRange, qsizetype bodySize, qint64 fileLength);
bool partStartsAtFileStart(const QByteArray &contentRange, qsizetype bodySize, qint64 fileLength);

// The most of the log that is read, in MiB (16; tests make it smaller).
int permissionLogReadMiB();
void setPermissionLogReadMiB(int mib);

} // namespace models
