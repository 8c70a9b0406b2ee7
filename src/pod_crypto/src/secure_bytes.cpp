#include "pod_crypto/pod_crypto.h"

#include <openssl/crypto.h>

namespace pod_crypto {

namespace {

// Wipes the bytes unless another QByteArray shares them (a copy that the
// caller took from bytes() still reads them, and stays the caller's care).
void wipe(QByteArray &bytes) {
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

// A copy that shares no storage with the original.
QByteArray deepCopy(const QByteArray &bytes) {
    return QByteArray(bytes.constData(), bytes.size());
}

} // namespace

SecureBytes::SecureBytes(QByteArray bytes)
    : m_bytes(std::move(bytes)) {}

SecureBytes::SecureBytes(const SecureBytes &other)
    : m_bytes(deepCopy(other.m_bytes)) {}

SecureBytes &SecureBytes::operator=(const SecureBytes &other) {
    if (this != &other) {
        wipe(m_bytes);
        m_bytes = deepCopy(other.m_bytes);
    }
    return *this;
}

SecureBytes::SecureBytes(SecureBytes &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, QByteArray())) {}

SecureBytes &SecureBytes::operator=(SecureBytes &&other) noexcept {
    if (this != &other) {
        wipe(m_bytes);
        m_bytes = std::exchange(other.m_bytes, QByteArray());
    }
    return *this;
}

SecureBytes::~SecureBytes() {
    wipe(m_bytes);
}

void SecureBytes::clear() {
    wipe(m_bytes);
    m_bytes.clear();
}

} // namespace pod_crypto
