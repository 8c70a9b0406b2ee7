#pragma once

#include <solid_oidc/solid_oidc.h>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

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
// but as one byte range, its last permissionLogReadMiB() MiB, so that the
// newest entries can still be shown. Its statements are read under the
// declarations the app writes at the head of the log (which the pod keeps
// when entries are added); only an end that names a prefix they do not
// declare has the head read too, as a small byte range, for its own.
// The answer's body is joined and parsed off the window's thread. Fails with
// ReaderError for a text that is not Turtle, and with PodError (a message for
// the patient) when the pod answers anything else, when the request cannot
// be sent, or when a file too large to read whole cannot be read in parts
// (also when the part sent for its end does not run to the file's end).
QFuture<PermissionLogRead> readPermissionLog(const solid_oidc::AuthData &authData,
                                             const QString &url);

// Whether a part answered (206) with the Content-Range given runs to the end
// of the file ("bytes FIRST-LAST/LENGTH" with LAST the file's last byte) and
// the body of `bodySize` bytes is all of it.
bool partEndsAtFileEnd(const QByteArray &contentRange, qsizetype bodySize);

// The declarations the app writes at the head of the permission log.
QByteArray permissionLogOwnDeclarations();

// The most of the log that is read, in MiB (16; tests make it smaller).
int permissionLogReadMiB();
void setPermissionLogReadMiB(int mib);

} // namespace models
