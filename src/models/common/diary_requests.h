#pragma once

// The pod side of the food diary's save: its folder and its one record.

#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>

namespace models {

// Makes sure the diary folder (solid-health/diary/) is there. The probe is
// authenticated, so that a folder the owner cannot see anonymously still
// counts; the folder is created only when the pod answers 404. Answers
// "exist", or "ok" when it was created. A probe answered otherwise fails
// with PodError ("Failed to create resource! ...") and creates nothing; a
// refused creation fails as createItem does.
QFuture<QString> ensureDiaryFolder(const solid_oidc::AuthData &authData, const QString &webId);

// The stored diary record (solid-health/diary/diary.ttl) as plain Turtle,
// opened under its per-file key with the security key: "" when the pod holds
// none (no file, or a file without a value). Fails with PodError when the
// file or ind-keys.ttl cannot be read (a read is never taken for an empty
// record), KeyError when the key does not open it.
QFuture<QString> readDiaryRecordText(const solid_oidc::AuthData &authData, const QString &webId,
                                     const QString &securityKey,
                                     const HttpTransport &transport = sendRequest);

// Replaces the diary record (solid-health/diary/diary.ttl) by the plain
// Turtle text, encrypted under the file's per-file key opened with the
// security key: the file is read afresh and written once on that read's
// version; a file that is not there is created. Answers "ok"; fails as
// writeEncFile does (KeyError when the key does not open the per-file key,
// WriteConflict on 412, PodError for any other refusal or a failed read).
QFuture<QString> writeDiaryRecord(const solid_oidc::AuthData &authData, const QString &webId,
                                  const QString &record, const QString &securityKey,
                                  const HttpTransport &transport = sendRequest);

} // namespace models
