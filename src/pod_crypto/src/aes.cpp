/*
 * Encrypts and decrypts byte arrays with AES in CBC mode through OpenSSL's EVP interface. Both
 * public functions go through one shared routine, told apart by a direction flag. It checks the
 * sizes of key, IV and input before OpenSSL is touched, then fetches the cipher, sets up a context
 * and fills a buffer that is cut to the true length at the end. Failures come back as a failed
 * Result with a text. The caller supplies the IV, and it is not put in front of the encrypted
 * text.
 */
#include "ossl.h"

#include <openssl/crypto.h>

namespace pod_crypto {

namespace {

constexpr int blockSize = 16;

// The key length in bytes alone picks the variant: 32 bytes give the 256-bit cipher. Null for
// other lengths is what run turns into its key error.
const char *cipherName(qsizetype keySize) {
    switch (keySize) {
    case 16:
        return "AES-128-CBC";
    case 24:
        return "AES-192-CBC";
    case 32:
        return "AES-256-CBC";
    default:
        return nullptr;
    }
}

// Runs one CBC pass with PKCS#7 padding. On any failure the output is wiped
// and nothing of it is answered.
Result<QByteArray> run(bool encrypt, const QByteArray &key, const QByteArray &iv,
                       const QByteArray &input) {
    const char *name = cipherName(key.size());
    if (name == nullptr)
        return Result<QByteArray>::failure(
            QStringLiteral("The key is not 16, 24 or 32 bytes long"));
    if (iv.size() != blockSize)
        return Result<QByteArray>::failure(QStringLiteral("The IV is not 16 bytes long"));
    // Padding adds 1 to 16 bytes, so encrypted text is never empty: 16 plain bytes become 32.
    // Empty plain text is fine when encrypting and gives one block.
    if (!encrypt && (input.isEmpty() || input.size() % blockSize != 0))
        return Result<QByteArray>::failure(
            QStringLiteral("The encrypted text is not a whole number of blocks"));

    const detail::Cipher cipher(EVP_CIPHER_fetch(nullptr, name, nullptr));
    const detail::CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx) {
        detail::logFailure("AES set-up");
        return Result<QByteArray>::failure(QStringLiteral("AES is not available"));
    }
    const auto *keyData = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivData = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), keyData, ivData, encrypt ? 1 : 0, nullptr) !=
        1) {
        detail::logFailure("AES set-up");
        return Result<QByteArray>::failure(QStringLiteral("AES is not available"));
    }

    // One spare block holds the padding: 20 plain bytes need 32 and get 36.
    QByteArray output(input.size() + blockSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    int last = 0;
    // The order matters: the final step writes behind what the update wrote, so `written` must be
    // set first, and && also skips it after a failed update.
    const bool done = EVP_CipherUpdate(ctx.get(), out, &written,
                                       reinterpret_cast<const unsigned char *>(input.constData()),
                                       int(input.size())) == 1 &&
                      EVP_CipherFinal_ex(ctx.get(), out + written, &last) == 1;
    if (!done) {
        OPENSSL_cleanse(output.data(), size_t(output.size()));
        detail::dropErrors();
        return Result<QByteArray>::failure(encrypt ? QStringLiteral("Encryption failed")
                                                   : QStringLiteral("Decryption failed"));
    }
    // Wipe the unused tail before shrinking; resize keeps the allocation.
    OPENSSL_cleanse(output.data() + written + last, size_t(output.size() - written - last));
    output.truncate(written + last);
    return output;
}

} // namespace

Result<QByteArray> aesCbcEncrypt(const QByteArray &key, const QByteArray &iv,
                                 const QByteArray &plain) {
    return run(true, key, iv, plain);
}

Result<QByteArray> aesCbcDecrypt(const QByteArray &key, const QByteArray &iv,
                                 const QByteArray &cipher) {
    return run(false, key, iv, cipher);
}

} // namespace pod_crypto
