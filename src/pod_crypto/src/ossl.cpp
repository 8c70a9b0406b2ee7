/*
 * Implements the helpers that the OpenSSL code shares: handling the thread's error queue,
 * converting between big numbers and bytes, and moving OpenSSL's allocations into owning types.
 * Failures in the conversions are answered with an empty or null value, so callers have to test
 * for it.
 */
#include "ossl.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCrypto, "plovar.crypto")

namespace pod_crypto::detail {

void logFailure(const char *what) {
    // The code is only peeked at here, as the whole queue is emptied below. With an empty queue
    // the line is logged without a reason.
    const unsigned long code = ERR_peek_last_error();
    const char *reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    qCWarning(lcCrypto).nospace() << what << " failed" << (reason != nullptr ? ": " : "")
                                  << (reason != nullptr ? reason : "");
    ERR_clear_error();
}

void dropErrors() {
    ERR_clear_error();
}

SecureBytes toBytes(const BIGNUM *number, int width) {
    if (number == nullptr)
        return {};
    // The width only pads and never cuts: 65537 takes 3 bytes at width 0 and becomes 00 01 00 01
    // at width 4.
    const int size = std::max(BN_num_bytes(number), width);
    QByteArray bytes(size, Qt::Uninitialized);
    if (BN_bn2binpad(number, reinterpret_cast<unsigned char *>(bytes.data()), size) != size) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return {};
    }
    return SecureBytes(std::move(bytes));
}

BigNum fromBytes(const QByteArray &bytes) {
    return BigNum(BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.constData()),
                            int(bytes.size()), nullptr));
}

BigNum numberParam(const EVP_PKEY *key, const char *name) {
    // Starting from null makes OpenSSL allocate the number, which the returned handle then owns.
    BIGNUM *number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1) {
        dropErrors();
        return {};
    }
    return BigNum(number);
}

SecureBytes takeSecret(unsigned char *data, size_t size) {
    if (data == nullptr)
        return {};
    SecureBytes bytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Runs after the copy above, since it destroys the source.
    OPENSSL_clear_free(data, size);
    return bytes;
}

} // namespace pod_crypto::detail

namespace pod_crypto {

void releaseThreadState() {
    OPENSSL_thread_stop();
}

} // namespace pod_crypto

