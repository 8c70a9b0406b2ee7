/*
 * Turns plain bytes into the pair of Base64 ciphertext and Base64 IV, and back. encryptFresh draws
 * a random IV and leaves the rest to encryptWithIv; decryptBase64 is the way back and answers
 * SecureBytes. The last two report a failure in their Result, while encryptFresh throws it as
 * KeyError.
 */
#include "common/key_crypto.h"

#include <QStringDecoder>

#include <algorithm>

namespace models::detail {

using pod_crypto::Result;
using pod_crypto::SecureBytes;

namespace {

std::optional<QByteArray> decodeText(const QString &text) {
    return pod_crypto::base64Decode(text.toLatin1());
}
} // namespace

WrappedValue encryptFresh(const QByteArray &plain, const QByteArray &key) {
    // With a new IV on each call, equal plain texts under one key give different ciphertexts.
    const QString ivz =
        QString::fromLatin1(pod_crypto::base64Encode(pod_crypto::randomBytes(ivLength)));
    Result<QString> value = encryptWithIv(plain, key, ivz);
    if (!value)
        throw KeyError(value.error());
    return {std::move(value).value(), ivz};
}

Result<QString> encryptWithIv(const QByteArray &plain, const QByteArray &key, const QString &ivz) {
    const std::optional<QByteArray> iv = decodeText(ivz);
    if (!iv)
        return Result<QString>::failure(QStringLiteral("The IV is not Base64"));
    const Result<QByteArray> cipher = pod_crypto::aesCbcEncrypt(key, *iv, plain);
    if (!cipher)
        return Result<QString>::failure(cipher.error());
    return QString::fromLatin1(pod_crypto::base64Encode(cipher.value()));
}

Result<SecureBytes> decryptBase64(const QString &value, const QString &ivz, const QByteArray &key) {
    const std::optional<QByteArray> cipher = decodeText(value);
    const std::optional<QByteArray> iv = decodeText(ivz);
    if (!cipher || !iv)
        return Result<SecureBytes>::failure(QStringLiteral("A stored value is not Base64"));
    Result<QByteArray> plain = pod_crypto::aesCbcDecrypt(key, *iv, *cipher);
    if (!plain)
        return Result<SecureBytes>::failure(plain.error());
    return SecureBytes(std::move(plain).value());
}

std::optional<QString> strictUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The Stateless flag makes a sequence cut off at the end an error: the lone byte C3 gives
    // nothing. The declared type QString matters too, since decode() does its work only on that
    // conversion and hasError() reads the outcome.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isUtf8(const QByteArray &bytes) {
    std::optional<QString> text = strictUtf8(bytes);
    if (text && !text->isEmpty())
        std::fill(text->begin(), text->end(), QChar());
    return text.has_value();
}

bool isPlainLiteral(const QString &text) {
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\' || c == u'\n' || c == u'\r')
            return false;
    }
    return true;
}

} // namespace models::detail
