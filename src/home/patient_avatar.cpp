/*
 * Reads, stores and replaces the patient's picture. A load keeps two separate results, the decoded
 * picture and the version found in the pod, and the version is what a later upload is sent on, so
 * that it does not overwrite a picture changed in between. A chosen file goes through
 * avatarPngFromFile() first, and the bytes it returns are what uploadPatientAvatar() sends.
 * Loading turns failures into an empty result, while uploading reports them through its future.
 */
#include "home/patient_avatar.h"

#include "utils/shell_log.h"

#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/common/settled_write.h>
#include <models/common/version_notice.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace plovar {

namespace {

// Shared by the whole process; empty stands for the documents folder. Setting it moves no file, so
// copies written before are no longer found by removeAvatarCopy() until the earlier folder is set
// again.
QString g_avatarFolder;

bool accepted(int status) {
    return status == 200 || status == 201 || status == 205;
}

models::HttpHeaders podHeaders(const models::RsaInfoAccessToken &credentials, const QString &url,
                               const QByteArray &method) {
    // The proof is made for one URL and one method, so headers built for a GET do not serve a PUT.
    // DPoP has to stay the last entry: the upload takes the last header off and puts it back after
    // the content headers.
    return {{"Accept", "*/*"},
            {"Authorization", "DPoP " + credentials.accessToken.toUtf8()},
            {"Connection", "keep-alive"},
            {"DPoP", models::makeProof(credentials, url, method).toUtf8()}};
}

// The picture encoded as PNG; empty when it cannot be.
QByteArray pngBytes(const QImage &image) {
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return {};
    return png;
}

// Writes the copy; "" when it cannot be written.
QString writeLocalCopy(const QString &webId, const QByteArray &bytes) {
    // pngBytes() gives empty bytes when encoding fails; stopping here keeps an earlier copy from
    // being replaced by an empty file.
    if (bytes.isEmpty())
        return {};
    const QString folder = avatarFolder();
    if (!QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(avatarFileName(webId));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
    // write leaves the earlier copy as it was. The order matters: commit() is reached only when
    // all bytes were written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcShell) << "the avatar's local copy could not be written:" << file.errorString();
        return {};
    }
    return path;
}

} // namespace

QString avatarUrl(const QString &webId) {
    return models::layout::podUrl(webId, QLatin1String(models::layout::avatarPath));
}

QString avatarFileName(const QString &webId) {
    // Host "pod.example", port 8443 and path "/ann/profile/card" give "pod.example-8443-ann", so
    // the file is "avatar-pod.example-8443-ann-", twelve hexadecimal digits and ".png".
    const QUrl url(webId);
    QString pod = url.host();
    // QUrl gives -1 when the WebID names no port; nothing is added then.
    if (url.port() != -1)
        pod += u'-' + QString::number(url.port());
    QString path = url.path();
    // The test includes the leading slash but the chop leaves it: sizeof counts the closing zero,
    // so 13 - 1 = 12 characters go and "/ann/profile/card" becomes "/ann/". The split below skips
    // the empty parts.
    if (path.endsWith(QLatin1String("/profile/card")))
        path.chop(qsizetype(sizeof("profile/card")) - 1);
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts))
        pod += u'-' + segment;
    QString readable;
    for (const QChar c : pod.left(48)) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
        readable.append(kept ? c : u'_');
    }
    // The readable part is cut at 48 characters and has characters replaced, so two WebIDs can
    // share it. The hash is taken over the whole WebID and tells them apart.
    const QByteArray hash =
        QCryptographicHash::hash(webId.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return QStringLiteral("avatar-") + readable + u'-' + QString::fromLatin1(hash) +
           QStringLiteral(".png");
}

QString avatarFolder() {
    if (!g_avatarFolder.isEmpty())
        return g_avatarFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setAvatarFolder(const QString &folder) {
    g_avatarFolder = folder;
}

void removeAvatarCopy(const QString &webId) {
    const QString path = QDir(avatarFolder()).filePath(avatarFileName(webId));
    // A copy that does not exist is no failure. One that cannot be removed is logged and stays on
    // the disk; the caller is not told.
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcShell) << "the avatar's local copy could not be removed";
}

QFuture<AvatarLoad> loadPatientAvatar(const QString &webId, const AuthDataPtr &authData,
                                      const models::HttpTransport &transport) {
    if (!authData)
        return QtFuture::makeReadyFuture(AvatarLoad());
    models::RsaInfoAccessToken credentials;
    try {
        credentials = models::getRsaInfoAccessToken(*authData);
    } catch (const std::exception &) {
        return QtFuture::makeReadyFuture(AvatarLoad());
    }
    const QString url = avatarUrl(webId);
    // With the application object as context, the continuations run on its thread, whichever
    // thread the transport answers on.
    QObject *context = QCoreApplication::instance();
    return transport("GET", QUrl(url), podHeaders(credentials, url, "GET"), {},
                     models::Credentials::Attached)
        .then(context,
              [webId](const models::HttpReply &reply) {
                  AvatarLoad load;
                  // The version is set before the picture is judged, so it survives a picture that
                  // cannot be used: after a 404, or a 200 whose bytes are no PNG, an upload can
                  // still be sent on what was found. A 201 or 205 can give a picture but no
                  // version.
                  if (reply.status == 404)
                      load.version = AvatarVersion{true, {}};
                  else if (reply.status == 200)
                      load.version = AvatarVersion{false, reply.etag, reply.body};
                  if (!accepted(reply.status))
                      return load;
                  // Read as PNG only: a format guessed from the bytes (an SVG
                  // can name files on this disk) could draw what is not in them.
                  QImage image;
                  if (!image.loadFromData(reply.body, "PNG"))
                      return load;
                  // The copy is the decoded picture written again, nothing else
                  // that the bytes held.
                  load.picture = LoadedAvatar{image, writeLocalCopy(webId, pngBytes(image))};
                  // The image is returned even when its copy could not be written; localFile is
                  // then empty.
                  return load;
              })
        .onFailed(context, [] { return AvatarLoad(); });
}

QByteArray avatarPngFromFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AvatarError("The chosen file could not be read.");
    if (file.size() > maxAvatarBytes)
        throw AvatarError("The chosen picture is larger than 10 MB. Please choose a smaller one.");
    // The size check above turns a large file away before reading it. One byte more than the limit
    // is asked for because the reported size may not match what is read: 10485760 bytes pass, and
    // a 10485761st shows that the file is too large.
    const QByteArray bytes = file.read(maxAvatarBytes + 1);
    // Covers an empty file and a failed read alike, since read() returns an empty array for both.
    if (bytes.isEmpty()) {
        qCInfo(lcShell) << "Empty or invalid image data.";
        throw AvatarError("Empty or invalid image data.");
    }
    if (bytes.size() > maxAvatarBytes)
        throw AvatarError("The chosen picture is larger than 10 MB. Please choose a smaller one.");
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Has to be set before read(). The PNG is made from the pixels, so a photo whose file says it
    // is to be shown turned must be turned here.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const QByteArray png = image.isNull() ? QByteArray() : pngBytes(image);
    if (png.isEmpty())
        throw AvatarError("Empty or invalid image data.");
    return png;
}

namespace {

// The picture's version as a HEAD finds it, for an upload that has none.
QFuture<AvatarVersion> askVersion(const models::RsaInfoAccessToken &credentials, const QString &url,
                                  const models::HttpTransport &transport) {
    return transport("HEAD", QUrl(url), podHeaders(credentials, url, "HEAD"), {},
                     models::Credentials::Attached)
        .then([](const models::HttpReply &reply) {
            if (reply.status == 404)
                return AvatarVersion{true, {}};
            if (reply.status != 200) {
                qCWarning(lcShell) << "the picture's version could not be read:" << reply.status;
                throw AvatarError("Failed to update resource! Try again in a while.");
            }
            // The bytes stay unset, as a HEAD brings none, so an upload on this version has no
            // earlier picture to hand over as the original.
            return AvatarVersion{false, reply.etag};
        });
}

} // namespace

QFuture<void> uploadPatientAvatar(const QString &webId, const AuthDataPtr &authData,
                                  const QByteArray &png,
                                  const std::optional<AvatarVersion> &version,
                                  const models::HttpTransport &transport) {
    const char *refused = "Failed to update resource! Try again in a while.";
    // Refusals before the first request come back as failed futures and are not thrown, so the
    // caller has one place to handle errors.
    if (!authData || png.isEmpty())
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(AvatarError(refused)));
    models::RsaInfoAccessToken credentials;
    try {
        credentials = models::getRsaInfoAccessToken(*authData);
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
    const QString url = avatarUrl(webId);
    QObject *context = QCoreApplication::instance();
    // A version given by the caller costs no request. Asking now protects only against changes
    // after the HEAD, not against those since the card read the picture.
    QFuture<AvatarVersion> sentOn =
        version ? QtFuture::makeReadyFuture(*version) : askVersion(credentials, url, transport);
    return sentOn
        .then(context,
              [authData, credentials, url, png, transport](const AvatarVersion &on) {
                  // A picture without an ETag cannot be named in If-Match, so its PUT goes out
                  // without a condition, and this is noted before it is sent.
                  if (!on.missing && on.etag.isEmpty())
                      models::VersionNotice::instance().noteUnconditionalWrite(url);
                  // The PUT with its condition: none, or If-None-Match or If-Match.
                  const auto put = [credentials, url, png, transport](const QByteArray &name,
                                                                      const QByteArray &value) {
                      // Built anew at each call, so that a repeated send carries its own proof and
                      // not one already used.
                      models::HttpHeaders headers = podHeaders(credentials, url, "PUT");
                      // The proof goes last, as the pod's other requests send it.
                      const auto proof = headers.takeLast();
                      headers.append({QByteArray("Content-Type"), QByteArray("image/png")});
                      headers.append(
                          {QByteArray("Content-Length"), QByteArray::number(png.size())});
                      headers.append(proof);
                      // An empty value leaves the condition out altogether. That is the case for
                      // sendUnversioned and for a version whose ETag is empty.
                      if (!value.isEmpty())
                          headers.append({name, value});
                      return transport("PUT", QUrl(url), headers, png,
                                       models::Credentials::Attached);
                  };
                  models::PodWrite write{"PUT",
                                         url,
                                         [put, on] {
                                             return on.missing ? put("If-None-Match", "*")
                                                               : put("If-Match", on.etag);
                                         },
                                         models::holdsBytes(png),
                                         on.missing ? models::Precondition::IfNoneMatch
                                                    : models::Precondition::IfMatch,
                                         on.etag};
                  write.whole = png;
                  // Where no picture was found, "If-None-Match: *" needs no ETag, so there is
                  // neither an unversioned send nor an original to go back to.
                  if (!on.missing) {
                      write.sendUnversioned = [put, url] {
                          models::VersionNotice::instance().noteUnconditionalWrite(url);
                          return put({}, {});
                      };
                      write.original = on.bytes;
                  }
                  // settleWrite() returns a future of its own; unwrap() below flattens the two, so
                  // the last step sees the outcome itself.
                  return models::settleWrite(*authData, write, transport);
              })
        .unwrap()
        .then(context, [refused](const models::WriteOutcome &outcome) {
            if (!outcome.done) {
                qCWarning(lcShell) << "Failed to upload image. Status code:" << outcome.status;
                // A failed condition (412), a fenced write and a cut one go to throwNotDone(),
                // which gets the general text as well; other outcomes end as the plain
                // AvatarError.
                if (outcome.status == 412 || outcome.fenced || outcome.cut)
                    models::throwNotDone(outcome, refused);
                throw AvatarError(refused);
            }
            qCInfo(lcShell) << "Image uploaded successfully.";
        });
}

} // namespace plovar
