#pragma once

// Applying a clinic update: the content of an update file becomes the
// patient's clinic record, solid-health/medical/communicare.ttl, replacing
// the old record as a whole.

#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>

namespace models {

namespace message {
inline constexpr const char *noIndividualKey =
    "No individual key recorded for the aggregated data file";
} // namespace message

// Replaces the clinic record by the content of the update file at
// updateFileUrl, opened with the security key in force:
//   1. enc-keys.ttl and the update file are read and the content opened
//      (fetchUpdateFileContent); it must be Turtle.
//   2. ind-keys.ttl is read for the record's per-file key, opened under the
//      master key.
//   3. The content is encrypted under that key with a fresh IV, and IV and
//      value are replaced together on a fresh read of the record
//      (updateMedicalData: one update, If-Match its ETag).
//   4. The record is read back and must open to the content.
// Nothing is written before step 3, so any failure there leaves the pod as it
// was; the update file is never touched here. Answers the content.
//
// Fails with PodError ("Failed to load profile data! ...") when a file cannot
// be read, ReaderError when a text or the content is not Turtle, KeyError for
// a wrong security key or damaged key material, PodError with
// message::noIndividualKey when ind-keys.ttl has no entry for the record,
// WriteConflict when the record changed since its read, PodError ("Failed to
// write profile data! ...") for a refused write, and ReaderError when the
// record read back does not open to the content.
QFuture<QString> applyClinicUpdate(const solid_oidc::AuthData &authData, const QString &webId,
                                   const QString &updateFileUrl, const QString &securityKey,
                                   const HttpTransport &transport = sendRequest);

} // namespace models
