#pragma once

#include "models/main/secure_key.h"

#include <pod_crypto/pod_crypto.h>

#include <QHash>
#include <QList>
#include <QString>

// The two key files of the pod's solid-health/encryption/ folder, byte for
// byte, and the pure steps of making and re-keying them:
//   enc-keys.ttl  the key check value and the two RSA private keys
//   ind-keys.ttl  the per-file key of each encrypted data file
// Every value in them is AES-256-CBC under the master key, in Base64.
namespace models {

// ---- Predicates of the key files (full IRIs) --------------------------------
QString ivzPred();              // medical "ivz": IV of the main private key
QString encKeyPred();           // terms "encKey": key check value
QString prvKeyPred();           // terms "prvKey": main private key
QString transferpPvKeyIvPred(); // terms "fileTransIvz": IV of the file-transfer private key
QString transferpPvKeyPred();   // terms "fileTransPrvKey": file-transfer private key
QString pubKeyPred();           // terms "pubKey": main public key
QString transferPubKeyPred();   // terms "fileTransPubKey": file-transfer public key

// ---- enc-keys.ttl ----------------------------------------------------------------

// The file as the first-run setup writes it: title, ivz, encKey, prvKey,
// fileTransIvz, fileTransPrvKey.
QString genEncKeyBody(const QString &checkValue, const QString &encPrvKey, const QString &prvKeyIv,
                      const QString &encFileTransPrvKey, const QString &fileTransIv,
                      const QString &fileUrl);

// The file after a key change: title, encKey, ivz, prvKey, fileTransIvz,
// fileTransPrvKey; without the last two when encFileTransPrvKey is empty.
QString updateEncKeyBody(const QString &checkValue, const QString &encPrvKey,
                         const QString &prvKeyIv, const QString &encFileTransPrvKey,
                         const QString &fileTransIv, const QString &fileUrl);

// The text of enc-keys.ttl, read line by line.
class EncProfile {
public:
    explicit EncProfile(QString text);
    // The key check value in the text, or the empty text. A text with
    // "@prefix" is searched for "sh-data:encKey" lines, any other for the full
    // encKey IRI; the value is the quoted text of the line's second word, and
    // the last such line holds. Throws KeyError when such a line has no
    // blank or its second word no quote.
    QString getEncKeyHash() const;

private:
    QString m_text;
};

// The values of enc-keys.ttl (as its reader finds them by local name).
// An empty text counts as absent.
struct EncKeysValues {
    QString encKey;
    QString ivz;
    QString prvKey;
    QString fileTransIvz;
    QString fileTransPrvKey;
};

// ---- ind-keys.ttl ----------------------------------------------------------------

// The key material made for one encrypted data file at first run.
struct IndKeyMaterial {
    QString fileName;                // "communicare.ttl", ...
    pod_crypto::SecureBytes fileKey; // the per-file key, 32 bytes
    QString encryptVal;              // the data file's first ciphertext (Base64)
    QString ivz;                     // the data file's IV (Base64)
    QString indKey;                  // the per-file key under the master key (Base64)
    QString indKeyIvz;               // the IV of that encryption (Base64)
};

// For each of the five encrypted data files, in the key file's order
// (communicare, observations, blood-glucose, profile, diary): a fresh
// per-file key and IV, the file's initial body under them (one blank for a
// file not in initialBodies), and the per-file key's Base64 text wrapped
// under the master key with another fresh IV.
QList<IndKeyMaterial> createIndKeys(const QString &securityKey,
                                    const QHash<QString, QString> &initialBodies);
// The same under per-file keys made before (by file name, 32 bytes each); a
// file without one gets a fresh key. IVs are always fresh.
QList<IndKeyMaterial> createIndKeys(const QString &securityKey,
                                    const QHash<QString, QString> &initialBodies,
                                    const QHash<QString, pod_crypto::SecureBytes> &fileKeys);
QList<IndKeyMaterial> createIndKeys(const MasterKey &masterKey,
                                    const QHash<QString, QString> &initialBodies,
                                    const QHash<QString, pod_crypto::SecureBytes> &fileKeys);

// One entry of ind-keys.ttl: the subject "indEncFile-<file name>" and its values.
struct IndKeyEntry {
    QString name; // "indEncFile-communicare.ttl", ...
    QString filePath;
    QString ivz;
    QString indKey;

    bool operator==(const IndKeyEntry &other) const = default;
};

// The first-run ind-keys.ttl for createIndKeys's material.
QString genIndKeyFileBody(const QList<IndKeyMaterial> &indKeys);

// ind-keys.ttl for the entries, in their order. Throws KeyError when an
// entry's name is not a plain local name or a value would break the text.
QString updateIndKeyFileBody(const QList<IndKeyEntry> &entries);

// The entry name of a data file: "indEncFile-" + the file name.
QString indKeyEntryName(const QString &fileName);

// ---- Public keys -------------------------------------------------------------------

// The Base64 body of a public key PEM on one line: the text split at "\n"
// without its armour lines (PKCS#1 or SubjectPublicKeyInfo), joined.
QString dividePubKeyStr(const QString &pem);

// ---- Key change ---------------------------------------------------------------------
// Nothing is written here: these build the new texts from what was read, or
// throw KeyError, so that a failure leaves the pod as it was.

// A value wrapped under a master key: ciphertext and IV, both Base64.
struct WrappedValue {
    QString value;
    QString ivz;
};

// The bytes wrapped under a master key with a fresh IV: how the first-run
// setup stores each private key's PEM text in enc-keys.ttl.
WrappedValue wrapValue(const QByteArray &plain, const pod_crypto::SecureBytes &masterKey);

// Opens a value under the old key and wraps the plain bytes under the new one
// with a fresh IV. Throws KeyError when the old key does not open it.
WrappedValue rewrapValue(const WrappedValue &stored, const pod_crypto::SecureBytes &oldMasterKey,
                         const pod_crypto::SecureBytes &newMasterKey);

// The new enc-keys.ttl for a new security key: each private key is opened
// with the old key and must be a PEM text ("-----BEGIN"), then wrapped under
// the new key with a fresh IV; the key check value is the new key's.
// Throws KeyError when prvKey or ivz is missing or a key does not open.
QString reencryptEncKeys(const EncKeysValues &stored, const QString &oldKey, const QString &newKey,
                         const QString &fileUrl);

// The entries of ind-keys.ttl for a new security key: each per-file key is
// opened with the old key and must be the Base64 of 32 bytes, then wrapped
// under the new key with a fresh IV ("filePath" kept). Only the
// "indEncFile-" entries are carried over. Throws KeyError when there is none
// or one does not open.
QList<IndKeyEntry> reencryptIndKeys(const QList<IndKeyEntry> &stored, const QString &oldKey,
                                    const QString &newKey);

// Whether every per-file key of the "indEncFile-" entries opens with the key
// to the Base64 of 32 bytes (true when there is none).
bool indKeysOpenWith(const QList<IndKeyEntry> &stored, const QString &key);

} // namespace models
