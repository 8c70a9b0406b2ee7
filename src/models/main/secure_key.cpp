/*
 * Turns a security key into two hexadecimal texts: the master key from its SHA-256 and a check
 * value from its SHA-224. MasterKey computes both from the same input, and hexPrefix() shortens
 * both to the same length.
 */
#include "models/main/secure_key.h"

namespace models {

namespace {

constexpr int derivedLength = 32;

// The first 32 lower-case hexadecimal characters of a digest, written
// straight into the buffer that is answered; the digest is wiped.
pod_crypto::SecureBytes hexPrefix(QByteArray digest) {
    static constexpr char digits[] = "0123456789abcdef";
    const pod_crypto::SecureBytes owned(std::move(digest));
    QByteArray hex(derivedLength, Qt::Uninitialized);
    // Each byte gives two characters, so 16 bytes fill all 32 places of the uninitialized buffer;
    // 0xa7 becomes "a7".
    for (int i = 0; i < derivedLength / 2; ++i) {
        // Without the unsigned cast, a byte above 0x7f could be negative and index outside the
        // digits.
        const auto byte = static_cast<unsigned char>(owned.bytes().at(i));
        hex[2 * i] = digits[byte >> 4];
        hex[2 * i + 1] = digits[byte & 0x0f];
    }
    return pod_crypto::SecureBytes(std::move(hex));
}

QByteArray utf8(const QString &text) {
    return text.toUtf8();
}

} // namespace

pod_crypto::SecureBytes deriveMasterKey(const QString &securityKey) {
    const pod_crypto::SecureBytes key(utf8(securityKey));
    return hexPrefix(pod_crypto::sha256(key.bytes()));
}

QString keyCheckValue(const QString &securityKey) {
    const pod_crypto::SecureBytes key(utf8(securityKey));
    return QString::fromLatin1(hexPrefix(pod_crypto::sha224(key.bytes())).bytes());
}

MasterKey::MasterKey(const QString &securityKey)
    : m_key(deriveMasterKey(securityKey))
    , m_checkValue(keyCheckValue(securityKey)) {}

} // namespace models
