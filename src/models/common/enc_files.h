#pragma once

#include "models/common/key_files.h"

#include <pod_crypto/pod_crypto.h>

#include <QString>
#include <QStringList>

#include <optional>

// The encrypted data files: each holds its record as AES-256-CBC under a
// per-file key in an envelope (its "ivz" and "encryptVal" values), and the
// per-file key lies in ind-keys.ttl, wrapped under the master key. These are
// the pure steps of reading and replacing such a record; the pod calls read
// the two files, take the values by local name and hand them here.
namespace models {

// The envelope values of an encrypted data file, both Base64. An empty text
// counts as absent.
struct EncEnvelope {
    QString ivz;
    QString encryptVal;

    bool hasValue() const { return !ivz.isEmpty() && !encryptVal.isEmpty(); }
};

// The standard Base64 of 16 fresh secure random bytes (24 characters).
QString generateRandomBase64String();

// The per-file key of an entry: its "indKey" opened under the master key and
// "ivz", Base64-decoded; fails unless that gives 32 bytes.
pod_crypto::Result<pod_crypto::SecureBytes> decryptIndKey(const IndKeyEntry &entry,
                                                          const pod_crypto::SecureBytes &masterKey);

// The record of a data file: its value opened under the per-file key, as
// UTF-8 text. Fails on an absent value, bad Base64, a wrong key, bad padding
// or bytes that are not UTF-8; never answers part of the text.
pod_crypto::Result<QString> decryptEncValue(const EncEnvelope &file,
                                            const pod_crypto::SecureBytes &fileKey);

// The record of a data file whose key entry is `entry` (nothing when the key
// file has no entry for it), under the security key; the empty text on any
// failure, which is logged without key material.
QString decryptIndKeyFile(const EncEnvelope &file, const std::optional<IndKeyEntry> &entry,
                          const QString &securityKey);

// A record made ready for writing.
struct UpdatedFileBody {
    QString newCiphertext; // empty when it could not be made
    QString oldCiphertext; // the stored value ("" when absent)
    QString ivz;           // the IV of the new value
    bool ivzIsNew = false; // the file had no value: the IV is fresh and must be written too
};

// Encrypts `body` under the file's per-file key. A file with a value keeps
// its IV (so an unchanged body gives the stored ciphertext again); a file
// without one gets a fresh IV. On any failure the new ciphertext is empty and
// the failure is logged.
UpdatedFileBody encryptUpdatedFileBody(const QString &body, const EncEnvelope &file,
                                       const std::optional<IndKeyEntry> &entry,
                                       const QString &securityKey);

// A plain value of <#me> kept beside the envelope's values and replaced in
// the same write (the clinic record's mark of the update it holds): the
// statements <#me> sh-onto:<name> "value", those the file holds now (each
// removed) and the one it holds afterwards. Readers that take a file's values
// by name (ivz, encryptVal) pass over it.
struct EnvelopeMark {
    QString name;       // the predicate's local name in the health ontology
    QStringList stored; // the values the file holds now
    QString updated;    // the value it holds after the write
};

// The one SPARQL Update that replaces an envelope's values on <#me>: only the
// value when the IV stays, otherwise the IV and the value together, so that
// nothing is half-written; a mark, when given, is replaced in the same update.
// Throws KeyError when an old value is not Base64 (a value from the pod never
// goes into the request unchecked); a mark's values go in escaped.
QString envelopeUpdateQuery(const EncEnvelope &stored, const EncEnvelope &updated,
                            const std::optional<EnvelopeMark> &mark = std::nullopt);

} // namespace models
