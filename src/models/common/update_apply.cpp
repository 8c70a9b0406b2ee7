/*
 * Replaces the clinic record in the pod with the content of one update file and checks the result
 * by reading it back. applyClinicUpdate is one chain: update file, keys file, record, write,
 * record again. Each step waits for the one before, so a failure ahead of the write leaves the
 * record as it was. Which update the record holds is told by marks in the record itself, which
 * fetchAppliedUpdateTime reads too.
 */
#include "models/common/update_apply.h"

#include "common/key_crypto.h"
#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/applied_update.h"
#include "models/common/enc_files.h"
#include "models/common/enc_requests.h"
#include "models/common/enc_values.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/update_requests.h"
#include "models/rdf/readers.h"

namespace models {

using detail::guarded;
using detail::readText;
using pod_crypto::SecureBytes;

namespace {

// The record's per-file key from the text of ind-keys.ttl.
SecureBytes recordKey(const QString &keysText, const QString &securityKey) {
    // Two layers of keys: the security key gives the master key, which opens this entry, and the
    // key inside it is the one the record is encrypted with. A missing entry ends in PodError and
    // one that does not open in KeyError, so a caller can tell them apart.
    const std::optional<IndKeyEntry> entry =
        readIndKeyEntry(keysText, QLatin1String(layout::file::communicare));
    if (!entry)
        throw PodError(QLatin1String(message::noIndividualKey));
    pod_crypto::Result<SecureBytes> key = decryptIndKey(*entry, deriveMasterKey(securityKey));
    if (!key)
        throw KeyError(key.error());
    return std::move(key).value();
}

} // namespace

AppliedNotReadBack::AppliedNotReadBack()
    : PodError(QLatin1String(message::appliedNotReadBack)) {}

// Carries the time of the update that the record holds, so a caller can show it without reading
// the record again.
NewerUpdateApplied::NewerUpdateApplied(QDateTime applied)
    : PodError(QStringLiteral("The clinic record holds a newer update than this one."))
    , m_applied(std::move(applied)) {}

QFuture<QString> applyClinicUpdate(const solid_oidc::AuthData &authData, const QString &webId,
                                   const QString &updateFileUrl, const QString &securityKey,
                                   const HttpTransport &transport, const ApplyGuard &guard) {
    return guarded<QString>([&] {
        const QString keysUrl = layout::podUrl(webId, layout::indKeysPath());
        const QString recordUrl =
            layout::podUrl(webId, layout::path(layout::folder::medical, layout::file::communicare));
        // The time comes from the file's name, the part after the last slash of its URL. When the
        // name gives none, the check for a newer update is skipped and the write goes without a
        // mark.
        const std::optional<QDateTime> stamp =
            updateFileTime(updateFileUrl.section(QLatin1Char('/'), -1));
        // The continuations capture by value because they run after this function has returned,
        // when the references it was given may be gone.
        return fetchUpdateFileContent(authData, webId, updateFileUrl, securityKey, transport)
            .then([=](const QString &content) {
                // A content that no reader can take never replaces the record.
                (void)getFileContent(content, WrittenBy::Others);
                return fetchVersioned(authData, keysUrl, transport)
                    .then([=](const VersionedText &keys) {
                        // Opened before the record is fetched, so a key that does not fit ends the
                        // chain with the record neither read nor written.
                        const SecureBytes fileKey = recordKey(readText(keys, keysUrl), securityKey);
                        return fetchVersioned(authData, recordUrl, transport)
                            .then([=](const VersionedText &record) {
                                const QStringList marks =
                                    appliedUpdateMarks(readText(record, recordUrl), recordUrl);
                                const std::optional<QDateTime> applied = appliedUpdateTime(marks);
                                std::optional<EnvelopeMark> mark;
                                if (stamp) {
                                    // With a record marked 12:00, a file stamped 10:00 stops here
                                    // unless guard.overNewer is set. The dereference below relies
                                    // on isOlderThanApplied being false when the record has no
                                    // applied time.
                                    if (!guard.overNewer && isOlderThanApplied(*stamp, applied)) {
                                        qCInfo(lcModels)
                                            << "the clinic record holds a newer update; nothing "
                                               "was written";
                                        throw NewerUpdateApplied(*applied);
                                    }
                                    // The marks just read go along with the new one, so the writer
                                    // knows which are already in the record. The time of applying
                                    // is guard.now, given by the caller, and not read from the
                                    // clock here.
                                    mark = EnvelopeMark{
                                        QLatin1String(appliedUpdateName), marks,
                                        markText(appliedUpdateMark(*stamp, guard.now))};
                                }
                                const WrappedValue encrypted =
                                    detail::encryptFresh(content.toUtf8(), fileKey.bytes());
                                // Gets the record as read above, the same read whose marks were
                                // checked, so the check and the write rest on one state of the
                                // record.
                                return updateMedicalDataOnRead(authData, recordUrl, record,
                                                               encrypted.value, encrypted.ivz, mark,
                                                               transport);
                            })
                            .unwrap()
                            .then([=](const QString &) {
                                // The write is settled as done: a read-back that
                                // fails does not undo it.
                                return fetchVersioned(authData, recordUrl, transport)
                                    .onFailed([](const TransportError &) -> VersionedText {
                                        // Only a TransportError is turned into this failure;
                                        // others pass on as they are, and an answer with an
                                        // unwanted status is dealt with in the next step.
                                        throw AppliedNotReadBack();
                                    });
                            })
                            .unwrap()
                            .then([=](const VersionedText &stored) {
                                // Even a 404 counts as not read back, since the write before it
                                // was already settled as done.
                                if (stored.status != 200) {
                                    qCWarning(lcModels) << "the clinic record could not be read "
                                                           "back:"
                                                        << stored.status;
                                    throw AppliedNotReadBack();
                                }
                                const pod_crypto::Result<QString> readBack = decryptEncValue(
                                    readEnvelope(readText(stored, recordUrl)), fileKey);
                                // Compared after decryption, which also shows that the stored
                                // value opens with the record's key. The write has been made by
                                // now, so this failure does not mean that the old record is still
                                // in place.
                                if (!readBack || readBack.value() != content) {
                                    qCWarning(lcModels)
                                        << "the clinic record read back does not open to the "
                                           "update";
                                    throw ReaderError(QStringLiteral(
                                        "The clinic record read back is not the update."));
                                }
                                return content;
                            });
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

// Needs no security key: the marks are read from the record's text without decrypting its value.
QFuture<std::optional<QDateTime>> fetchAppliedUpdateTime(const solid_oidc::AuthData &authData,
                                                         const QString &webId,
                                                         const HttpTransport &transport) {
    using Applied = std::optional<QDateTime>;
    return guarded<Applied>([&] {
        const QString recordUrl =
            layout::podUrl(webId, layout::path(layout::folder::medical, layout::file::communicare));
        return fetchVersioned(authData, recordUrl, transport)
            .then([recordUrl](const VersionedText &record) -> Applied {
                // No record means that no update was applied, which is an empty result and not a
                // failure. Other statuses are left to readText.
                if (record.status == 404)
                    return std::nullopt;
                return appliedUpdateTime(
                    appliedUpdateMarks(readText(record, recordUrl), recordUrl));
            });
    });
}

} // namespace models
