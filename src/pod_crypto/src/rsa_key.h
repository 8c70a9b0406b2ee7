#pragma once

// What the two RSA key classes hold, shared by the files that make and use them.

#include "ossl.h"

namespace pod_crypto {

struct RsaPrivateKey::Impl {
    detail::PKey key;
};

struct RsaPublicKey::Impl {
    detail::PKey key;
};

// Makes the key classes from OpenSSL handles and reads their handles.
struct RsaKeyAccess {
    static RsaPrivateKey makePrivate(detail::PKey key) {
        RsaPrivateKey result;
        result.d = std::make_shared<const RsaPrivateKey::Impl>(RsaPrivateKey::Impl{std::move(key)});
        return result;
    }
    static RsaPublicKey makePublic(detail::PKey key) {
        RsaPublicKey result;
        result.d = std::make_shared<const RsaPublicKey::Impl>(RsaPublicKey::Impl{std::move(key)});
        return result;
    }
    static EVP_PKEY *handle(const RsaPrivateKey &key) { return key.d ? key.d->key.get() : nullptr; }
    static EVP_PKEY *handle(const RsaPublicKey &key) { return key.d ? key.d->key.get() : nullptr; }
};

namespace detail {

// A key from its numbers: n and e, and for a private key d with, optionally,
// the primes and CRT values (all five or none). Null when OpenSSL refuses them.
PKey rsaFromNumbers(const BIGNUM *n, const BIGNUM *e, const BIGNUM *d = nullptr,
                    const BIGNUM *const *crt = nullptr);

} // namespace detail
} // namespace pod_crypto
