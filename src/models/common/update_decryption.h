#pragma once

#include "models/common/key_files.h"

#include <pod_crypto/pod_crypto.h>

#include <QString>

// The clinic's update files: the content is AES-CBC under a session key, and
// the session key is RSA (PKCS#1 v1.5) under the patient's file-transfer
// public key, whose private half lies in enc-keys.ttl under the master key.
namespace models {

// The three values of an update file, each standard Base64.
struct UpdateFileValues {
    QString encryptSessionKey;
    QString ivz;
    QString encryptVal;
};

// The file-transfer private key from the values of enc-keys.ttl, opened
// with the security key. Its text must begin with the PKCS#1 or PKCS#8
// private key armour line. Throws KeyError on a wrong key or a damaged key.
pod_crypto::RsaPrivateKey openFileTransferKey(const EncKeysValues &keys,
                                              const QString &securityKey);

// The content of an update file: the session key (16, 24 or 32 bytes of
// UTF-8 text) opened with the private key, then the content under it, as
// UTF-8 text. Throws KeyError on any failure; never answers part of it.
QString decryptUpdateFile(const UpdateFileValues &update, const pod_crypto::RsaPrivateKey &key);

} // namespace models
