#pragma once

#include "models/common/pod_error.h"

#include <pod_crypto/pod_crypto.h>

#include <QString>

// The security key the patient chose and what is derived from it. Every
// encryption under the master key (key files, per-file keys, the consent
// document) follows the rules below; stored pods rely on them unchanged.
namespace models {

// The security key typed in this run: the key when the patient chose not to
// remember it, the empty text when it is remembered in the secure key store.
// It travels with the signed-in state; the key input sets it.
struct SecureKey {
    QString secureKeyStr;
};

// The master key: the first 32 characters of the lower-case hexadecimal
// SHA-256 of the key's UTF-8 bytes, taken as bytes (an AES-256 key whose
// bytes are the codes of 0-9 and a-f).
pod_crypto::SecureBytes deriveMasterKey(const QString &securityKey);

// The key check value kept in the pod's key check file: the first 32
// characters of the lower-case hexadecimal SHA-224 of the key's UTF-8 bytes.
QString keyCheckValue(const QString &securityKey);

// The security key as the encryption uses it: the master key and the key
// check value, derived once where the key is typed and handed on from there,
// so that one submission derives them once. It keeps no copy of the key.
class MasterKey {
public:
    explicit MasterKey(const QString &securityKey);

    // The AES-256 key.
    const pod_crypto::SecureBytes &bytes() const { return m_key; }
    // Its 32 hexadecimal characters, as the key store keeps them.
    QString hex() const { return QString::fromLatin1(m_key.bytes()); }
    const QString &checkValue() const { return m_checkValue; }

private:
    pod_crypto::SecureBytes m_key;
    QString m_checkValue;
};

// Key material that cannot be opened or is malformed: a wrong security key,
// a damaged key file, bad Base64. Unlike the other pod failures, trying again
// does not help; a caller that shows pod failures catches it as a PodError.
// The message never holds key material.
class KeyError : public PodError {
public:
    using PodError::PodError;
    void raise() const override { throw *this; }
    KeyError *clone() const override { return new KeyError(*this); }
};

} // namespace models
