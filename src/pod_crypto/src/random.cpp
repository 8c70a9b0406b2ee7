/*
 * Draws random bytes from OpenSSL's generator and builds version 4 UUIDs from them; a generator
 * failure is thrown, so unfilled bytes are not returned.
 */
#include "ossl.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace pod_crypto {

QByteArray randomBytes(int count) {
    if (count < 0)
        throw std::invalid_argument("A negative count of random bytes");
    QByteArray bytes(count, Qt::Uninitialized);
    // A count of zero skips the generator and answers an empty array.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1) {
        detail::logFailure("Random generator");
        throw std::runtime_error("The secure random generator failed");
    }
    return bytes;
}

QString uuidV4() {
    QByteArray bytes = randomBytes(16);
    // The masks keep the random low bits: 0xff becomes 0x4f here and 0xbf below.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    const QString hex = toHex(bytes);
    // 16 bytes give 32 hex digits, cut into groups of 8, 4, 4, 4 and 12.
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) +
           u'-' + hex.mid(20);
}

} // namespace pod_crypto
