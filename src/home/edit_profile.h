#pragma once

#include "shell/signed_in.h"

#include <models/common/http_client.h>

#include <QFuture>
#include <QString>

namespace plovar {

// Writes one changed profile value into the encrypted private profile: the
// stored profile is read again (with its version), that one value changed in
// it, every other stored value kept, and the result written on that version.
// Once the pod has taken it, the profile map holds the new value too. Fails
// (and changes nothing) when the pod refuses the write, when someone else
// wrote the profile first (models::WriteConflict), or when the stored profile
// cannot be opened or edited.
QFuture<void> editPrivateProfile(const QString &fieldKey, const QString &value,
                                 const AuthDataPtr &authData, const QString &webId,
                                 const SecureKeyHolder &secureKeyObject,
                                 const models::HttpTransport &transport = models::sendRequest);

} // namespace plovar
