#pragma once

// Pieces shared by the request functions: the header sets and the ways a
// call answers.
#include "common/models_logging.h"
#include "models/common/http_client.h"
#include "models/common/pod_error.h"
#include "models/common/rest_api.h"

#include <QFuture>

#include <exception>

namespace models::detail {

// "Accept", "Authorization", "Connection", "DPoP".
HttpHeaders readHeaders(const QString &token, const QString &proof);
// The read set plus "Content-Type" and "Content-Length" (UTF-8 bytes of the body).
HttpHeaders writeHeaders(const QString &token, const QString &proof, const QByteArray &contentType,
                         const QByteArray &body);

// A call that fails before it sends anything answers through its future too.
template<typename T, typename Body>
QFuture<T> guarded(Body &&body) {
    try {
        return body();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<T>(std::current_exception());
    }
}

// The text of a read that must have succeeded; fails with "Failed to load
// profile data! ..." otherwise (a ReadError with the status).
inline QString readText(const VersionedText &read, const QString &url) {
    if (read.status != 200) {
        qCWarning(lcModels) << "could not read" << url << ":" << read.status;
        throw ReadError(QLatin1String(message::loadFailed), read.status);
    }
    return read.text;
}

// The folders and files of a container listing as the server writes it.
ContainerList parseListing(const QByteArray &body, const QString &containerUrl);

} // namespace models::detail
