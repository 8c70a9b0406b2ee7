/*
 * Checks ES256 signatures against a public key given as a JWK. The two coordinates are decoded and
 * joined into a curve point from which OpenSSL builds a key, while the raw signature is rewritten
 * as DER. Only when both conversions succeed is the SHA-256 digest of the message verified.
 * Malformed keys, malformed signatures and signatures that do not match all end in the same false,
 * and the error queue is emptied on the way out.
 */
#include "ossl.h"

#include <openssl/ec.h>

#include <QJsonValue>

// ECDSA signature checks on P-256 for the ID tokens of an issuer.

namespace pod_crypto {

namespace {

using EcdsaSig = std::unique_ptr<ECDSA_SIG, detail::Deleter<ECDSA_SIG_free>>;

constexpr int coordinateSize = 32;

// Reads one coordinate of the point. The length must be exactly 32 bytes, leading zeros included,
// because the point format has no separators and a shorter x would shift y.
std::optional<QByteArray> coordinate(const QJsonObject &jwk, const char *name) {
    const QJsonValue value = jwk.value(QLatin1String(name));
    if (!value.isString())
        return std::nullopt;
    std::optional<QByteArray> bytes = base64UrlDecode(value.toString().toLatin1());
    if (!bytes || bytes->size() != coordinateSize)
        return std::nullopt;
    return bytes;
}

// The public key of the JWK; null unless it is a point of P-256.
detail::PKey p256Key(const QJsonObject &jwk) {
    if (jwk.value(QLatin1String("kty")).toString() != QLatin1String("EC") ||
        jwk.value(QLatin1String("crv")).toString() != QLatin1String("P-256"))
        return {};
    const std::optional<QByteArray> x = coordinate(jwk, "x");
    const std::optional<QByteArray> y = coordinate(jwk, "y");
    if (!x || !y)
        return {};
    // An uncompressed point: 0x04, x, y.
    const QByteArray point = QByteArray(1, '\x04') + *x + *y;
    const detail::ParamBld bld(OSSL_PARAM_BLD_new());
    if (!bld ||
        OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) !=
            1 ||
        OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(),
                                         size_t(point.size())) != 1) {
        detail::logFailure("EC parameters");
        return {};
    }
    // The builder keeps only pointers to the pushed data until this call copies it, so `point`
    // must still be alive here.
    const detail::Params params(OSSL_PARAM_BLD_to_param(bld.get()));
    const detail::PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    // EVP_PKEY_fromdata allocates the key into this raw pointer, and the returned handle takes it
    // over.
    EVP_PKEY *key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        detail::dropErrors();
        return {};
    }
    return detail::PKey(key);
}

// JOSE carries r||s; OpenSSL checks the DER form of ECDSA-Sig-Value.
std::optional<QByteArray> derSignature(const QByteArray &signature) {
    // For P-256 this is 64 bytes: r in the first 32, s in the last 32.
    if (signature.size() != 2 * coordinateSize)
        return std::nullopt;
    EcdsaSig sig(ECDSA_SIG_new());
    detail::BigNum r = detail::fromBytes(signature.left(coordinateSize));
    detail::BigNum s = detail::fromBytes(signature.mid(coordinateSize));
    // ECDSA_SIG_set0 takes over r and s only when it succeeds. On failure the handles still own
    // them and free them, so the release has to wait until after this test.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1)
        return std::nullopt;
    // The signature owns the numbers now.
    (void)r.release();
    (void)s.release();
    // A null pointer makes i2d_ECDSA_SIG allocate the buffer itself. It is copied below and must
    // be given back with OPENSSL_free.
    unsigned char *der = nullptr;
    const int size = i2d_ECDSA_SIG(sig.get(), &der);
    if (size <= 0)
        return std::nullopt;
    QByteArray bytes(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return bytes;
}

} // namespace

bool verifyEs256(const QJsonObject &jwk, const QByteArray &message, const QByteArray &signature) {
    const detail::PKey key = p256Key(jwk);
    const std::optional<QByteArray> der = derSignature(signature);
    if (!key || !der) {
        detail::dropErrors();
        return false;
    }
    const detail::MdCtx ctx(EVP_MD_CTX_new());
    // EVP_DigestVerify answers 1 for a match, and 0 or a negative number otherwise, so the result
    // is compared with 1 and not used as a truth value.
    const bool valid =
        ctx &&
        EVP_DigestVerifyInit_ex(ctx.get(), nullptr, "SHA256", nullptr, nullptr, key.get(),
                                nullptr) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(der->constData()),
                         size_t(der->size()),
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         size_t(message.size())) == 1;
    detail::dropErrors();
    return valid;
}

} // namespace pod_crypto
