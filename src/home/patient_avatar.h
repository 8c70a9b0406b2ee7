#pragma once

#include "shell/signed_in.h"

#include <models/common/http_client.h>

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>

#include <optional>
#include <stdexcept>

namespace plovar {

// The patient's picture: "profile/patient-avatar.png" in the pod, and a copy
// in the documents folder named after the pod. Both requests are sent here
// with their own proof, outside the pod request functions.

// A chosen picture that cannot be uploaded, or an upload the pod refused;
// the message is for the patient.
class AvatarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr qint64 maxAvatarBytes = 10 * 1024 * 1024;

// The pod address of the picture.
QString avatarUrl(const QString &webId);

// The local copy's file name, one per pod: "avatar-", the WebID's host, port
// and path before "profile/card" joined by "-" (at most 48 characters, each
// outside A-Z, a-z, 0-9, "." and "-" as "_"), "-", the first 12 hexadecimal
// digits of the WebID's SHA-256 and ".png".
QString avatarFileName(const QString &webId);

// Where the local copies go: the standard documents folder, or the folder a
// test set (an empty text brings back the standard one).
QString avatarFolder();
void setAvatarFolder(const QString &folder);

// Removes the local copy of the WebID's picture (at logout).
void removeAvatarCopy(const QString &webId);

struct LoadedAvatar {
    QImage image;
    QString localFile; // the copy written ("" when none could be)
};

// The picture's version as a read of it found it: the upload that replaces
// it is sent on it.
struct AvatarVersion {
    bool missing = false; // the pod holds no picture (404)
    QByteArray etag;      // otherwise its ETag ("" when the server sent none)
    // The picture's bytes as read (none when only its version was asked): an
    // upload cut short on its way, which the server kept, gives way to them.
    std::optional<QByteArray> bytes = std::nullopt;
};

struct AvatarLoad {
    std::optional<LoadedAvatar> picture;
    // Nothing when the read got no answer, or another than 200 or 404.
    std::optional<AvatarVersion> version;
};

// Reads the picture from the pod (200, 201 or 205) and stores the local copy,
// the picture encoded again as PNG; no picture for any other answer, a failed
// request or bytes that are no PNG picture. Never fails.
QFuture<AvatarLoad> loadPatientAvatar(const QString &webId, const AuthDataPtr &authData,
                                      const models::HttpTransport &transport = models::sendRequest);

// The chosen file as PNG bytes: read (at most 10 MB), decoded and encoded
// again as PNG. Throws AvatarError with the patient's message.
QByteArray avatarPngFromFile(const QString &path);

// Uploads PNG bytes as the picture (PUT, "image/png") on the version given,
// the picture as the card read it (If-Match its ETag, or If-None-Match: *
// where there was none); without one, the version is asked first (HEAD).
// Settled by the pod (models/common/settled_write.h: a PUT without a clear
// answer is done when the picture read back is these bytes; a cut copy that
// the server kept is replaced by the picture as read, where the version has
// it). Fails with AvatarError "Failed to update resource! Try again in a
// while." when the pod refused it, models::WriteConflict when the picture was
// replaced elsewhere since that read, models::WriteNotStored when it was not
// stored and can no longer be, models::WriteCutShort when the pod keeps a cut
// copy of it, and models::UnsettledWrite when that cannot be told.
QFuture<void> uploadPatientAvatar(const QString &webId, const AuthDataPtr &authData,
                                  const QByteArray &png,
                                  const std::optional<AvatarVersion> &version,
                                  const models::HttpTransport &transport = models::sendRequest);

} // namespace plovar
