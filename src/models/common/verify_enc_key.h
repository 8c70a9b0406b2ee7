#pragma once

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>

namespace models {

// Whether the typed key matches the pod's key check value: the key's check
// value is compared with the "encKey" value of enc-keys.ttl, read with the
// login's access token under the WebID of its "webid" claim. Nothing is
// cached; every call reads the file again.
//
// Fails (instead of answering false) when the file cannot be read (ReadError
// "Failed to fetch file content! Try again in a while." with the pod's
// status; TransportError without an answer), is not Turtle
// (ReaderError) or holds no "encKey" value (KeyError).
QFuture<bool> verifyEncKey(const QString &key, const solid_oidc::AuthData &authData);

} // namespace models
