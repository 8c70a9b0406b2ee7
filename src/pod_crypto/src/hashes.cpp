/*
 * Hashes byte arrays with SHA-1, SHA-224 or SHA-256 through one helper that takes OpenSSL's name
 * of the algorithm, and turns bytes into hex text.
 */
#include "ossl.h"

#include <stdexcept>

namespace pod_crypto {

namespace {

// Throws instead of answering an empty digest, so callers need no check. EVP_Q_digest sets `size`
// to the true length, 32 for SHA-256, and only that part of the buffer is copied.
QByteArray digest(const char *name, const QByteArray &data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    size_t size = 0;
    if (EVP_Q_digest(nullptr, name, nullptr, data.constData(), size_t(data.size()), md, &size) !=
        1) {
        detail::logFailure(name);
        throw std::runtime_error("The hash function is not available");
    }
    return QByteArray(reinterpret_cast<const char *>(md), qsizetype(size));
}

} // namespace

QByteArray sha1(const QByteArray &data) {
    return digest("SHA1", data);
}

QByteArray sha224(const QByteArray &data) {
    return digest("SHA224", data);
}

QByteArray sha256(const QByteArray &data) {
    return digest("SHA256", data);
}

QString toHex(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toHex());
}

} // namespace pod_crypto
