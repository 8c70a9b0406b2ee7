#pragma once

// The pod work of the first-run setup: what key material the missing
// resources call for, where it comes from (made by the setup form once, or
// read from the key files a pod already has), the values of the initial
// files, and the creation of the missing folders and files.
//
// A pod can be partly set up (an earlier submission failed half-way, or the
// app stopped during one). The rules that keep such a pod consistent:
//   - key pairs are new only when enc-keys.ttl is missing; otherwise a
//     missing public-key file gets the public half of the stored private key;
//   - per-file keys are new only when ind-keys.ttl is missing; otherwise a
//     missing data file is sealed under its stored per-file key;
//   - whatever the form made is kept and used again by its next submission,
//     so files made by one attempt and key files made by the next agree;
//   - the key files are made first, and a file that would depend on a key
//     file that could not be made is left for a later run, so that even a
//     new form (with new material) finds nothing sealed under lost keys.

#include "models/common/initial_files.h"
#include "models/common/ordered_map.h"
#include "models/common/structure_check.h"
#include "models/main/secure_key.h"

#include <pod_crypto/pod_crypto.h>
#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace models {

// What the missing resources ask of the key material.
struct FirstRunNeeds {
    bool newKeyPairs = false;           // enc-keys.ttl is missing: new key pairs
    bool mainPublicKey = false;         // public-key.ttl is missing
    bool fileTransferPublicKey = false; // file-transfer-public-key.ttl is missing
    bool newFileKeys = false;           // ind-keys.ttl is missing: new per-file keys
    QStringList dataFiles;              // the missing encrypted data files, in key-file order

    bool publicKeys() const { return mainPublicKey || fileTransferPublicKey; }
    bool anyKeyMaterial() const {
        return newKeyPairs || publicKeys() || newFileKeys || !dataFiles.isEmpty();
    }
    // The typed key is tested against the pod's key check file first.
    bool verifyTypedKey() const { return anyKeyMaterial() && !newKeyPairs; }
    // The private keys come from enc-keys.ttl.
    bool storedKeyPairs() const { return publicKeys() && !newKeyPairs; }
    // The per-file keys come from ind-keys.ttl: for the missing data files,
    // and to prove that the typed key opens them when enc-keys.ttl is new.
    bool storedFileKeys() const { return !newFileKeys && (!dataFiles.isEmpty() || newKeyPairs); }
};

FirstRunNeeds firstRunNeeds(const MissingResources &missing);

// Key material in force for one submission. Parts that are not needed stay
// empty (a null key, no per-file keys).
struct FirstRunKeys {
    pod_crypto::RsaPrivateKey mainKey;
    pod_crypto::RsaPrivateKey fileTransferKey;
    QHash<QString, pod_crypto::SecureBytes> fileKeys; // by data file name
};

// Makes what the needs call for and the form's material still lacks: the
// two key pairs one after the other, each on a worker thread, and the five
// per-file keys. Material the form already has is never made again. Call it
// on the thread of the app's event loop: the pairs are stored there, also when
// the screen that asked for them has gone meanwhile. The future fails with
// KeyError when a key pair cannot be made.
QFuture<void> makeFormKeys(const std::shared_ptr<FirstRunKeys> &form, const FirstRunNeeds &needs);

// The material the needs take from the pod's key files, opened under the
// master key: the private keys of enc-keys.ttl (storedKeyPairs) and the
// per-file keys of ind-keys.ttl (storedFileKeys). Answers nothing when a
// stored value does not open under the key (the key is not the pod's), and
// fails with KeyError when a key file cannot be read or lacks a value (also
// when ind-keys.ttl, read only to prove the key, holds no keys at all).
QFuture<std::optional<FirstRunKeys>> readStoredKeys(const solid_oidc::AuthData &authData,
                                                    const QString &webId,
                                                    const MasterKey &masterKey,
                                                    const FirstRunNeeds &needs);

// The plain texts the data files start with: the private profile built from
// the form's values, the observations and blood-glucose templates.
QHash<QString, QString> firstRunInitialBodies(const OrderedMap<QString> &profileValues,
                                              const solid_oidc::AuthData &authData);

// The values of the initial files for the needs, sealed under the master
// key: the key check file and the public keys from `pairs`, the data files
// and the per-file key file from `fileKeys`. Throws KeyError when a needed
// key is missing.
InitialFileValues firstRunFileValues(const QString &webId, const QString &fullName,
                                     const MasterKey &masterKey,
                                     const QHash<QString, QString> &initialBodies,
                                     const FirstRunKeys &keys, const FirstRunNeeds &needs);

// Creates the missing folders, then the missing files with their bodies, one
// after the other: the key files first, then the rest in the order given
// (each file before its access-control document). Each is made at its own
// address (the address the structure check found missing) by PUT while there
// is none (createItem), a folder's ending in "/". Every resource is tried,
// except that when enc-keys.ttl cannot be made the public-key files are not
// tried, and when ind-keys.ttl cannot be made the data files are not (nor
// their access lists), so a later run can still make them all under one set
// of keys.
//
// A write's answer does not decide whether it was made: each file is read
// back and counts as made when it holds its text; one that does not read back
// whole (nothing stored, or the first part of its text from a cut upload) is
// written once more, while it is still missing or on the version read, and
// read back again; one that holds another text is someone else's and is left
// as it is. A folder whose write got no success answer is looked for the same
// way. Before the first write the texts
// go into the journal of this device (first_run_journal.h), which goes once
// everything was made. Answers whether all were made.
QFuture<bool> createFirstRunResources(const solid_oidc::AuthData &authData, const QString &webId,
                                      const MissingResources &missing,
                                      const InitialFileValues &values);

} // namespace models
