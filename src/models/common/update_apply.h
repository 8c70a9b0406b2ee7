#pragma once

// Applying a clinic update: the content of an update file becomes the
// patient's clinic record, solid-health/medical/communicare.ttl, replacing
// the old record as a whole.

#include "models/common/http_client.h"
#include "models/common/pod_error.h"

#include <solid_oidc/auth_data.h>

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

namespace models {

namespace message {
inline constexpr const char *noIndividualKey =
    "No individual key recorded for the aggregated data file";
inline constexpr const char *appliedNotReadBack =
    "The update was applied: your clinic record now holds it. The record could not be read "
    "back to check it, so the update file is still listed; you can delete it from the list.";
} // namespace message

// An apply that wrote nothing because the clinic record holds a newer update
// than the one applied (applied(): the time stamp of the update it holds).
class NewerUpdateApplied : public PodError {
public:
    explicit NewerUpdateApplied(QDateTime applied);

    QDateTime applied() const { return m_applied; }

    void raise() const override { throw *this; }
    NewerUpdateApplied *clone() const override { return new NewerUpdateApplied(*this); }

private:
    QDateTime m_applied;
};

// An apply whose write the pod took, but whose record could not be read back
// afterwards to check it: the record holds the update (the write was
// settled), and the update file is left where it is.
class AppliedNotReadBack : public PodError {
public:
    AppliedNotReadBack();
    void raise() const override { throw *this; }
    AppliedNotReadBack *clone() const override { return new AppliedNotReadBack(*this); }
};

// How an apply treats the clinic record's mark of the update it holds
// (applied_update.h).
struct ApplyGuard {
    // Applies also over a record that holds a newer update (the patient chose
    // so); otherwise such an apply fails with NewerUpdateApplied.
    bool overNewer = false;
    // The time of applying, for the mark of an update stamped in the future.
    QDateTime now = QDateTime::currentDateTime();
};

// Replaces the clinic record by the content of the update file at
// updateFileUrl, opened with the security key in force:
//   1. enc-keys.ttl and the update file are read and the content opened
//      (fetchUpdateFileContent); it must be Turtle.
//   2. ind-keys.ttl is read for the record's per-file key, opened under the
//      master key.
//   3. The record is read; when it holds a newer update than this one (its
//      mark is later than the file name's time stamp) the apply stops here,
//      unless the guard says to go over it.
//   4. The content is encrypted under the per-file key with a fresh IV, and
//      IV, value and the record's mark are replaced together on that read
//      (updateMedicalDataOnRead: one update, If-Match its ETag).
//   5. The record is read back and must open to the content.
// Nothing is written before step 4, so any failure there leaves the pod as it
// was; the update file is never touched here. Answers the content. A file
// name without a time stamp is applied without the check, the mark kept.
//
// Fails with PodError ("Failed to load profile data! ...") when a file cannot
// be read (UpdateFileGone when the update file is not there), ReaderError
// when a text or the content is not Turtle, KeyError for a wrong security key
// or damaged key material, PodError with
// message::noIndividualKey when ind-keys.ttl has no entry for the record,
// NewerUpdateApplied as said in step 3, WriteConflict when the record changed
// since its read, WriteNotStored and UnsettledWrite as the write settled it
// (settled_write.h), PodError ("Failed to write profile data! ...") for a
// refused write, AppliedNotReadBack when the write was taken and the record
// could not be read back, and ReaderError when the record read back does not
// open to the content.
QFuture<QString> applyClinicUpdate(const solid_oidc::AuthData &authData, const QString &webId,
                                   const QString &updateFileUrl, const QString &securityKey,
                                   const HttpTransport &transport = sendRequest,
                                   const ApplyGuard &guard = {});

// The time stamp of the update that the clinic record holds (its mark);
// nothing when it holds none or is not there (404). Fails as fetchVersioned
// when the read gets no answer, with ReadError for another status and
// ReaderError for a record that is not Turtle.
QFuture<std::optional<QDateTime>>
fetchAppliedUpdateTime(const solid_oidc::AuthData &authData, const QString &webId,
                       const HttpTransport &transport = sendRequest);

} // namespace models
