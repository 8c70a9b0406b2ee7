#pragma once

// AES-CBC on the Base64 texts the pod files hold, shared by the key files,
// the encrypted data files and the clinic's update files.

#include "models/common/key_files.h"

#include <pod_crypto/pod_crypto.h>

namespace models::detail {

// The bytes of a per-file key (AES-256) and of an IV.
constexpr int fileKeyLength = 32;
constexpr int ivLength = 16;
// The key file names a per-file key's entry with this prefix and the file's name.
constexpr QLatin1String fileKeyEntryPrefix("indEncFile-");

// The bytes under the key with a fresh 16-byte IV; both Base64.
WrappedValue encryptFresh(const QByteArray &plain, const QByteArray &key);
// The bytes under the key and the given IV (Base64); the ciphertext in Base64.
pod_crypto::Result<QString> encryptWithIv(const QByteArray &plain, const QByteArray &key,
                                          const QString &ivz);
// The plain bytes of a Base64 ciphertext and IV. Fails on bad Base64, an IV
// that is not 16 bytes, a wrong key or bad padding; never answers part of it.
pod_crypto::Result<pod_crypto::SecureBytes> decryptBase64(const QString &value, const QString &ivz,
                                                          const QByteArray &key);

// Strict UTF-8: the text of the bytes, or nothing when they are not UTF-8.
std::optional<QString> strictUtf8(const QByteArray &bytes);
// Whether the bytes are UTF-8; the decoded copy is wiped (for secrets).
bool isUtf8(const QByteArray &bytes);

// Whether a text can stand between double quotes of a Turtle or SPARQL text
// as it is: no quote, backslash or line break.
bool isPlainLiteral(const QString &text);

} // namespace models::detail
