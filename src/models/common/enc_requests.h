#pragma once

// The pod calls on the encrypted data files: reading a record, replacing it
// after an edit, and replacing IV and value when a clinic update is applied.
//
// Replacements are built on a read and sent as one SPARQL Update (IV and
// value together when both change) with If-Match set to the ETag of that
// read. A refused write is a failure, never "ok"; 412 means someone else
// wrote first and fails with WriteConflict, after the file was read again.

#include "models/common/enc_files.h"
#include "models/common/http_client.h"
#include "models/common/key_store.h"
#include "models/common/rest_api.h"

#include <solid_oidc/auth_data.h>

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace models {

// The record of a data file from the texts of the file and of ind-keys.ttl,
// with the per-file key entry "indEncFile-" + fileName: the plain text, or
// the empty text when it cannot be opened (logged without key material).
// Raises ReaderError when a text is not Turtle.
QString decryptIndKeyFile(const QString &dataText, const QString &keysText, const QString &fileName,
                          const QString &securityKey);

// ind-keys.ttl, read once for all the encrypted files of one page load: the
// read starts when this is made, and every file read handed it waits for that
// one answer instead of reading the key file again. Copies share the read.
class IndKeysRead {
public:
    IndKeysRead(const solid_oidc::AuthData &authData, const QString &webId,
                const HttpTransport &transport = sendRequest);
    // The read's answer; each call gets a future of its own. Fails as
    // fetchVersioned fails.
    QFuture<VersionedText> answer() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The record of the encrypted file at fileUrl, opened with the security key
// in force (getSecureKeyPlain): the plain text; the empty text when the file
// is not there (404), holds no value or does not open under the key. A read
// that fails otherwise fails: ReadError with the pod's status, TransportError
// without an answer, ReaderError for a file that is not Turtle, and the key
// store's own failure. The file and ind-keys.ttl are read at the same time.
QFuture<QString> readIndEncFile(KeyStore &store, const QString &fileUrl, const QString &fileName,
                                const solid_oidc::AuthData &authData, const QString &webId,
                                const SecureKey &holder,
                                const HttpTransport &transport = sendRequest);
// The same with the page load's read of ind-keys.ttl.
QFuture<QString> readIndEncFile(KeyStore &store, const QString &fileUrl, const QString &fileName,
                                const solid_oidc::AuthData &authData, const QString &webId,
                                const SecureKey &holder, const IndKeysRead &keys,
                                const HttpTransport &transport = sendRequest);

// An encrypted data file as read: the text the pod holds ("" when it is not
// there) and its record opened, as readIndEncFile answers it.
struct OpenedEncFile {
    QString stored;
    QString record;
};
// readIndEncFile that answers the stored text too, for the plain statements
// kept beside the record (the clinic record's applied update).
QFuture<OpenedEncFile> readIndEncFileAsStored(KeyStore &store, const QString &fileUrl,
                                              const QString &fileName,
                                              const solid_oidc::AuthData &authData,
                                              const QString &webId, const SecureKey &holder,
                                              const IndKeysRead &keys,
                                              const HttpTransport &transport = sendRequest);

// An encrypted data file as read for a replacement of its record.
struct EncFileState {
    QString webId;
    QString fileUrl;
    QString fileName;
    QByteArray etag; // the data file's version at the read
    EncEnvelope envelope;
    std::optional<IndKeyEntry> entry; // its per-file key entry, when ind-keys.ttl has one
    bool missing = false; // the read found no data file (404): a write creates it
    QString text;         // the data file as read ("" when it was not there)
};

// The request that replaces a file's envelope values: a SPARQL Update
// (PATCH) as a rule; for a value too long for the server's update parser (a
// record of years of readings), the stored document with the value replaced
// (PUT), on the same version.
struct EnvelopeWrite {
    QByteArray method;
    QByteArray contentType;
    QString body;
};
// storedText is the file as read, stored its envelope; a mark is replaced
// with the values (in the document: its one stored value replaced, or the
// statement added when it has none). Throws KeyError when a value is not
// Base64 and PodError when a long update's old values (or a mark's) cannot
// each be found once in the stored text (nothing is then written).
EnvelopeWrite envelopeWrite(const QString &fileUrl, const QString &storedText,
                            const EncEnvelope &stored, const EncEnvelope &updated,
                            const std::optional<EnvelopeMark> &mark = std::nullopt);
// The longest update sent as a SPARQL Update, in characters.
inline constexpr qsizetype largestEnvelopeUpdate = 256 * 1024;

// Reads the data file (with its ETag), then ind-keys.ttl. Fails with
// PodError ("Failed to load profile data! ...") when one cannot be read and
// ReaderError when one is not Turtle.
QFuture<EncFileState> readEncFileState(const solid_oidc::AuthData &authData, const QString &webId,
                                       const QString &fileUrl, const QString &fileName,
                                       const HttpTransport &transport = sendRequest);

// The same for a record that is always replaced whole (the diary): a data
// file that is not there (404) reads as one without a value and without a
// version, so that the write creates it. Any other failure fails as above.
QFuture<EncFileState> readEncFileStateForReplace(const solid_oidc::AuthData &authData,
                                                 const QString &webId, const QString &fileUrl,
                                                 const QString &fileName,
                                                 const HttpTransport &transport = sendRequest);

// Replaces the record of the file read as `state` by body, encrypted under
// its per-file key (the file's IV is kept; a file without a value gets a
// fresh one): the file's envelope values replaced on the version read
// (If-Match), or, for a file that was missing, only while it still is
// (If-None-Match: *). Answers "ok" when the pod took the update, or at once
// when the new value equals the stored one (see envelopeWrite for the
// request). The outcome is settled by the pod (settled_write.h): a write
// without a clear answer is "ok" when the file read back holds the new value.
// Fails with KeyError when the security key does not open the per-file key
// (nothing is sent), WriteConflict when the file changed since the read
// (412), WriteNotStored when the write was not stored and no late copy of it
// can be, UnsettledWrite when the outcome stays unknown, and PodError
// ("Failed to write profile data! ...") for any other refusal.
QFuture<QString> writeEncFile(const EncFileState &state, const QString &body,
                              const QString &securityKey, const solid_oidc::AuthData &authData,
                              const HttpTransport &transport = sendRequest);

// readEncFileState and writeEncFile with the security key in force.
QFuture<QString> updatePrivateEncFile(KeyStore &store, const QString &body,
                                      const solid_oidc::AuthData &authData, const QString &webId,
                                      const QString &fileUrl, const QString &fileName,
                                      const SecureKey &holder,
                                      const HttpTransport &transport = sendRequest);

// Replaces the IV and the value of the encrypted file at fileUrl (a clinic
// update applied to communicare.ttl): one update holding both, If-Match the
// ETag of the read, settled by the pod as writeEncFile is. Answers "ok";
// fails before anything is sent when the file
// cannot be read, holds no value, or a new value is not strict Base64 (the
// IV must be 16 bytes), with WriteConflict on 412, WriteNotStored and
// UnsettledWrite as writeEncFile, and PodError ("Failed to write profile
// data! ...") for any other refusal.
QFuture<QString> updateMedicalData(const solid_oidc::AuthData &authData, const QString &fileUrl,
                                   const QString &newCiphertext, const QString &newIv,
                                   const HttpTransport &transport = sendRequest);

// updateMedicalData on a read of the file that the caller made (the write
// goes on its ETag), with the mark replaced in the same update when one is
// given. Fails as updateMedicalData.
QFuture<QString> updateMedicalDataOnRead(const solid_oidc::AuthData &authData,
                                         const QString &fileUrl, const VersionedText &read,
                                         const QString &newCiphertext, const QString &newIv,
                                         const std::optional<EnvelopeMark> &mark,
                                         const HttpTransport &transport = sendRequest);

} // namespace models
