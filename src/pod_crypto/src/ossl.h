#pragma once

// Owning handles for OpenSSL objects and the small conversions shared by the
// files of this library. Private to pod_crypto.

#include "pod_crypto/pod_crypto.h"

#include <QLoggingCategory>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcCrypto)

namespace pod_crypto::detail {

template<auto Free>
struct Deleter {
    template<typename T>
    void operator()(T *p) const {
        Free(p);
    }
};

using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX_free>>;
using Cipher = std::unique_ptr<EVP_CIPHER, Deleter<EVP_CIPHER_free>>;
using Md = std::unique_ptr<EVP_MD, Deleter<EVP_MD_free>>;
using ParamBld = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM_free>>;
using DecoderCtx = std::unique_ptr<OSSL_DECODER_CTX, Deleter<OSSL_DECODER_CTX_free>>;
using EncoderCtx = std::unique_ptr<OSSL_ENCODER_CTX, Deleter<OSSL_ENCODER_CTX_free>>;
// Numbers of private keys are cleared before they are freed.
using BigNum = std::unique_ptr<BIGNUM, Deleter<BN_clear_free>>;

// Logs the reason of the last OpenSSL failure under `what` and empties the
// thread's error queue, so that no stale error is read by a later call.
// OpenSSL's reason texts name the failing step, never key material.
void logFailure(const char *what);
// Empties the thread's error queue after an expected failure.
void dropErrors();
// Big-endian bytes of a number, at least `width` bytes long (zeros in front).
SecureBytes toBytes(const BIGNUM *number, int width = 0);
BigNum fromBytes(const QByteArray &bytes);

// The number parameter `name` of a key, or null.
BigNum numberParam(const EVP_PKEY *key, const char *name);

// Wraps bytes that OpenSSL allocated and wipes and frees them.
SecureBytes takeSecret(unsigned char *data, size_t size);

} // namespace pod_crypto::detail
