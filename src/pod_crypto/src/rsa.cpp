/*
 * Reads, writes, makes and uses RSA keys on top of OpenSSL's EVP interface. Private keys that are
 * read from PEM, DER or JWK pass a consistency check before they are wrapped, while JWK numbers,
 * private or public, are first assembled into a key by one shared function. Signing, encryption
 * and decryption share a helper that asks for the output size and then fills the buffer. Set-up
 * failures are mostly logged, whereas failures that bad input can cause just empty the error
 * queue. A key object without a key is allowed and gives empty results, false or a failure.
 */
#include "rsa_key.h"

#include <openssl/crypto.h>
#include <openssl/rsa.h>

#include <QJsonValue>

#include <array>

// RSA keys: reading and writing PEM, DER and JWK, signatures with SHA-256 and
// PKCS#1 v1.5 encryption, all through the EVP interfaces.

namespace pod_crypto {

using detail::BigNum;
using detail::PKey;

namespace {

constexpr int minimumBits = 2048;

// The names of a private JWK's CRT members and of the matching key numbers.
constexpr std::array<std::pair<const char *, const char *>, 5> crtMembers{{
    {"p", OSSL_PKEY_PARAM_RSA_FACTOR1},
    {"q", OSSL_PKEY_PARAM_RSA_FACTOR2},
    {"dp", OSSL_PKEY_PARAM_RSA_EXPONENT1},
    {"dq", OSSL_PKEY_PARAM_RSA_EXPONENT2},
    {"qi", OSSL_PKEY_PARAM_RSA_COEFFICIENT1},
}};

// Encrypted PEM is not used here; refuse any request for a passphrase so that
// OpenSSL never asks on a terminal.
int refusePassphrase(char *, size_t, size_t *, const OSSL_PARAM[], void *) {
    return 0;
}

// Decodes a key in the format `input`, either PEM or DER. A null `structure` leaves the container
// open, and `selection` says whether the key pair or just the public part is wanted. The "RSA"
// argument limits the decoders to that key type. Answers null on failure, which the callers turn
// into their own error text.
PKey decode(const QByteArray &data, const char *input, const char *structure, int selection) {
    EVP_PKEY *key = nullptr;
    const detail::DecoderCtx ctx(
        OSSL_DECODER_CTX_new_for_pkey(&key, input, structure, "RSA", selection, nullptr, nullptr));
    if (!ctx || OSSL_DECODER_CTX_get_num_decoders(ctx.get()) == 0) {
        detail::logFailure("RSA decoder set-up");
        return {};
    }
    OSSL_DECODER_CTX_set_passphrase_cb(ctx.get(), refusePassphrase, nullptr);
    // The decoder moves this pointer forward and lowers the size as it reads, so it works on local
    // copies.
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    size_t size = size_t(data.size());
    if (OSSL_DECODER_from_data(ctx.get(), &bytes, &size) != 1) {
        detail::dropErrors();
        // No handle owns the key yet, so it is freed by hand; EVP_PKEY_free accepts null.
        EVP_PKEY_free(key);
        return {};
    }
    return PKey(key);
}

// OpenSSL's DER readers take either structure whichever is asked for. The two
// differ in the member after the version: RSAPrivateKey (RFC 8017 A.1.2)
// goes on with the modulus, an INTEGER; PrivateKeyInfo (RFC 5208 section 5)
// with the AlgorithmIdentifier, a SEQUENCE.
constexpr int derInteger = 0x02;
constexpr int derSequence = 0x30;

// Answers the tag of the member after the version, or -1 when the start does not have the expected
// form. For 30 82 04 A4 02 01 00 02 the byte 82 announces two length bytes, so the version starts
// at index 4 and the tag is read at index 7: 02, an INTEGER, which means PKCS#1. The outer length
// itself is skipped and not compared with the data.
int secondMemberTag(const QByteArray &der) {
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    const qsizetype size = der.size();
    if (size < 2 || p[0] != derSequence)
        return -1;
    // The outer length: short form, or 0x8n followed by n bytes.
    qsizetype at = 2 + ((p[1] & 0x80) != 0 ? (p[1] & 0x7f) : 0);
    // The version: INTEGER of one byte.
    if (at + 3 >= size || p[at] != derInteger || p[at + 1] != 1)
        return -1;
    return p[at + 3];
}

// A private key whose numbers agree: a corrupted key file is refused here
// rather than giving wrong results later. A key without its primes (a JWK
// may leave them out) cannot be checked and is taken as it is.
bool isSoundPrivateKey(EVP_PKEY *key) {
    // Without the private exponent there is only a public key, which must not pass as a private
    // one.
    if (detail::numberParam(key, OSSL_PKEY_PARAM_RSA_D) == nullptr)
        return false;
    if (detail::numberParam(key, OSSL_PKEY_PARAM_RSA_FACTOR1) == nullptr)
        return true;
    const detail::PKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    const bool sound = ctx && EVP_PKEY_pairwise_check(ctx.get()) == 1;
    // A failed check leaves entries in the queue that a later logFailure would report as its own
    // reason.
    detail::dropErrors();
    return sound;
}

// The common end of the PEM and DER readers. A null key is expected here and gives the same error
// as a key that fails the check; `what` only names the format in the text.
Result<RsaPrivateKey> privateFrom(PKey key, const char *what) {
    if (!key || !isSoundPrivateKey(key.get()))
        return Result<RsaPrivateKey>::failure(
            QStringLiteral("Not a valid RSA private key (%1)").arg(QLatin1String(what)));
    return RsaKeyAccess::makePrivate(std::move(key));
}

// Writes the selected part of the key as `output`, in the given structure. The result is
// SecureBytes even for public keys, since the same path carries private ones. Empty on failure,
// after logging the reason.
SecureBytes encode(const EVP_PKEY *key, int selection, const char *output, const char *structure) {
    const detail::EncoderCtx ctx(
        OSSL_ENCODER_CTX_new_for_pkey(key, selection, output, structure, nullptr));
    unsigned char *data = nullptr;
    size_t size = 0;
    if (!ctx || OSSL_ENCODER_CTX_get_num_encoders(ctx.get()) == 0 ||
        OSSL_ENCODER_to_data(ctx.get(), &data, &size) != 1) {
        detail::logFailure("RSA key encoding");
        return {};
    }
    return detail::takeSecret(data, size);
}

// Base64url of the shortest big-endian form, without fill, as JWK wants it: 65537 is 01 00 01 and
// becomes "AQAB".
QString jwkNumber(const BIGNUM *number) {
    const SecureBytes bytes = detail::toBytes(number);
    return QString::fromLatin1(base64UrlEncode(bytes.bytes()));
}

QString jwkNumber(const EVP_PKEY *key, const char *name) {
    // The temporary handle lives until the full expression ends, so the raw pointer stays valid
    // during the conversion.
    return jwkNumber(detail::numberParam(key, name).get());
}

// A JWK member holding a Base64url number, or null when absent or malformed.
BigNum jwkMember(const QJsonObject &jwk, const char *name) {
    const QJsonValue value = jwk.value(QLatin1String(name));
    if (!value.isString())
        return {};
    const std::optional<QByteArray> bytes = base64UrlDecode(value.toString().toLatin1());
    // Empty text decodes to no bytes, which would turn into the number zero; it is treated as
    // malformed instead.
    if (!bytes || bytes->isEmpty())
        return {};
    const SecureBytes secret(*bytes);
    return detail::fromBytes(secret.bytes());
}

// A missing "kty" reads as an empty string and so is not RSA.
bool isRsaJwk(const QJsonObject &jwk) {
    return jwk.value(QLatin1String("kty")).toString() == QLatin1String("RSA");
}

// Runs an OpenSSL call that first answers the size it needs and then fills a
// buffer of that size. On failure the buffer is wiped and nothing answered.
template<typename Call>
std::optional<QByteArray> sizedOutput(Call call) {
    // `call` runs twice and must allow that. The first run gets a null buffer and only sets the
    // size; the second takes the size as the room available and sets it to the length really
    // written.
    size_t size = 0;
    if (call(nullptr, &size) != 1) {
        detail::dropErrors();
        return std::nullopt;
    }
    QByteArray output(qsizetype(size), Qt::Uninitialized);
    if (call(reinterpret_cast<unsigned char *>(output.data()), &size) != 1) {
        OPENSSL_cleanse(output.data(), size_t(output.size()));
        detail::dropErrors();
        return std::nullopt;
    }
    // The first answer may be only an upper limit. Decrypting with a 2048-bit key can ask for 256
    // bytes and then write 16; the other 240 are wiped before the cut, as truncating does not
    // clear them.
    OPENSSL_cleanse(output.data() + size, size_t(output.size()) - size);
    output.truncate(qsizetype(size));
    return output;
}

// A context for PKCS#1 v1.5 encryption or decryption with the key.
detail::PKeyCtx pkcs1Context(EVP_PKEY *key, bool encrypt) {
    // The init call has to come before the padding, because it fixes the operation that the
    // padding setting applies to. A null context tells the callers that set-up failed.
    detail::PKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx ||
        (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
        detail::logFailure("RSA encryption set-up");
        return {};
    }
    return ctx;
}

// A null number is skipped and counts as success. This is how a public key is built without `d`;
// whether the numbers present are enough is left to EVP_PKEY_fromdata.
bool pushNumber(OSSL_PARAM_BLD *bld, const char *name, const BIGNUM *number) {
    return number == nullptr || OSSL_PARAM_BLD_push_BN(bld, name, number) == 1;
}

} // namespace

namespace detail {

// Builds a key from its numbers, which stay owned by the caller. A null `d` makes a public key.
// `crt` is null or points to five entries in the order of crtMembers: p, q, dp, dq, qi. No check
// is made here that the numbers agree; fromJwk does that afterwards for private keys.
PKey rsaFromNumbers(const BIGNUM *n, const BIGNUM *e, const BIGNUM *d, const BIGNUM *const *crt) {
    const ParamBld bld(OSSL_PARAM_BLD_new());
    if (!bld || !pushNumber(bld.get(), OSSL_PKEY_PARAM_RSA_N, n) ||
        !pushNumber(bld.get(), OSSL_PKEY_PARAM_RSA_E, e) ||
        !pushNumber(bld.get(), OSSL_PKEY_PARAM_RSA_D, d)) {
        logFailure("RSA parameters");
        return {};
    }
    if (crt != nullptr) {
        for (size_t i = 0; i < crtMembers.size(); ++i) {
            if (!pushNumber(bld.get(), crtMembers[i].second, crt[i])) {
                logFailure("RSA parameters");
                return {};
            }
        }
    }
    // The builder holds only pointers to the numbers until this call copies them, so they must
    // live at least this long.
    const Params params(OSSL_PARAM_BLD_to_param(bld.get()));
    const PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, d != nullptr ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) != 1) {
        dropErrors();
        return {};
    }
    return PKey(key);
}

} // namespace detail

// ---- RsaPrivateKey ---------------------------------------------------------

RsaPrivateKey::RsaPrivateKey() = default;
// The destructor, copies and moves are generated here, where the type behind `d` is complete.
RsaPrivateKey::~RsaPrivateKey() = default;
RsaPrivateKey::RsaPrivateKey(const RsaPrivateKey &other) = default;
RsaPrivateKey &RsaPrivateKey::operator=(const RsaPrivateKey &other) = default;
RsaPrivateKey::RsaPrivateKey(RsaPrivateKey &&other) noexcept = default;
RsaPrivateKey &RsaPrivateKey::operator=(RsaPrivateKey &&other) noexcept = default;

Result<RsaPrivateKey> RsaPrivateKey::generate(int bits) {
    // Refused before OpenSSL is asked: 2047 fails, 2048 passes.
    if (bits < minimumBits)
        return Result<RsaPrivateKey>::failure(
            QStringLiteral("RSA keys are made with at least %1 bits").arg(minimumBits));
    const detail::PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
        EVP_PKEY_generate(ctx.get(), &key) != 1) {
        detail::logFailure("RSA key generation");
        return Result<RsaPrivateKey>::failure(QStringLiteral("The RSA key could not be made"));
    }
    // A key just generated goes straight into the wrapper, without the check that keys read from
    // outside get.
    return RsaKeyAccess::makePrivate(PKey(key));
}

// No structure is named, so both PKCS#1 and PKCS#8 PEM are accepted.
Result<RsaPrivateKey> RsaPrivateKey::fromPem(const QByteArray &pem) {
    return privateFrom(decode(pem, "PEM", nullptr, EVP_PKEY_KEYPAIR), "PEM");
}

Result<RsaPrivateKey> RsaPrivateKey::fromPkcs1Der(const QByteArray &der) {
    // The decoder would accept PKCS#8 here as well, so the tag decides first. The null key gives
    // the usual error text for this format.
    if (secondMemberTag(der) != derInteger)
        return privateFrom(PKey(), "PKCS#1");
    return privateFrom(decode(der, "DER", "type-specific", EVP_PKEY_KEYPAIR), "PKCS#1");
}

Result<RsaPrivateKey> RsaPrivateKey::fromPkcs8Der(const QByteArray &der) {
    // The mirror of the PKCS#1 test: a SEQUENCE after the version marks PrivateKeyInfo, so PKCS#1
    // data is refused.
    if (secondMemberTag(der) != derSequence)
        return privateFrom(PKey(), "PKCS#8");
    return privateFrom(decode(der, "DER", "PrivateKeyInfo", EVP_PKEY_KEYPAIR), "PKCS#8");
}

// Needs n, e and d. The five CRT members must be either all there or all absent; a key without
// them is accepted but can't be checked for agreement.
Result<RsaPrivateKey> RsaPrivateKey::fromJwk(const QJsonObject &jwk) {
    const auto failure = [] {
        return Result<RsaPrivateKey>::failure(QStringLiteral("Not a valid RSA private JWK"));
    };
    if (!isRsaJwk(jwk))
        return failure();
    const BigNum n = jwkMember(jwk, "n");
    const BigNum e = jwkMember(jwk, "e");
    const BigNum d = jwkMember(jwk, "d");
    if (!n || !e || !d)
        return failure();
    std::array<BigNum, crtMembers.size()> crt;
    int present = 0;
    for (size_t i = 0; i < crt.size(); ++i) {
        // jwkMember answers null for absent and malformed alike, so the presence of the name is
        // counted apart. A member that is there but unreadable fails at once instead of passing as
        // left out.
        present += jwk.contains(QLatin1String(crtMembers[i].first)) ? 1 : 0;
        crt[i] = jwkMember(jwk, crtMembers[i].first);
        if (!crt[i] && jwk.contains(QLatin1String(crtMembers[i].first)))
            return failure();
    }
    // A JWK with only p and q counts 2 of 5 and is refused.
    if (present != 0 && present != int(crt.size()))
        return failure();
    // These are borrowed pointers into `crt`, which must stay alive until the key has been built.
    std::array<const BIGNUM *, crtMembers.size()> crtValues{};
    for (size_t i = 0; i < crt.size(); ++i)
        crtValues[i] = crt[i].get();
    PKey key = detail::rsaFromNumbers(n.get(), e.get(), d.get(),
                                      present != 0 ? crtValues.data() : nullptr);
    // The numbers come from outside and may not belong together, so the finished key is checked,
    // not just its parts.
    if (!key || !isSoundPrivateKey(key.get()))
        return failure();
    return RsaKeyAccess::makePrivate(std::move(key));
}

bool RsaPrivateKey::isNull() const {
    return !d;
}

int RsaPrivateKey::bits() const {
    // Zero stands for a null key.
    return d ? EVP_PKEY_get_bits(d->key.get()) : 0;
}

SecureBytes RsaPrivateKey::toPkcs8Pem() const {
    return d ? encode(d->key.get(), EVP_PKEY_KEYPAIR, "PEM", "PrivateKeyInfo") : SecureBytes();
}

// "type-specific" is OpenSSL's name for the key type's own format, which for RSA is PKCS#1.
SecureBytes RsaPrivateKey::toPkcs1Pem() const {
    return d ? encode(d->key.get(), EVP_PKEY_KEYPAIR, "PEM", "type-specific") : SecureBytes();
}

QByteArray RsaPrivateKey::publicKeyPem() const {
    return publicKey().toPem();
}

// Makes a new key from n and e alone, so the result holds none of the private numbers. If a number
// can't be read or the build fails, the answer is a null public key.
RsaPublicKey RsaPrivateKey::publicKey() const {
    RsaPublicKey result;
    if (!d)
        return result;
    const BigNum n = detail::numberParam(d->key.get(), OSSL_PKEY_PARAM_RSA_N);
    const BigNum e = detail::numberParam(d->key.get(), OSSL_PKEY_PARAM_RSA_E);
    PKey key = detail::rsaFromNumbers(n.get(), e.get());
    return key ? RsaKeyAccess::makePublic(std::move(key)) : result;
}

QJsonObject RsaPrivateKey::publicJwk() const {
    return publicKey().toJwk();
}

// Extends the public JWK with the private members. A null key gives an empty object, because
// publicJwk has nothing to write either.
QJsonObject RsaPrivateKey::privateJwk() const {
    QJsonObject jwk = publicJwk();
    if (!d)
        return jwk;
    jwk.insert(QStringLiteral("d"), jwkNumber(d->key.get(), OSSL_PKEY_PARAM_RSA_D));
    for (const auto &[member, param] : crtMembers) {
        // CRT numbers that the key lacks are left out, not written as empty text, which fromJwk
        // would refuse as malformed.
        if (const BigNum number = detail::numberParam(d->key.get(), param))
            jwk.insert(QLatin1String(member), jwkNumber(number.get()));
    }
    return jwk;
}

// No padding is set, so OpenSSL's default for RSA signatures applies, PKCS#1 v1.5; verifySha256
// relies on the same default and the two must change together.
Result<QByteArray> RsaPrivateKey::signSha256(const QByteArray &message) const {
    const detail::MdCtx ctx(EVP_MD_CTX_new());
    // `!d` is tested first, since d->key is read further along the same condition.
    if (!d || !ctx ||
        EVP_DigestSignInit_ex(ctx.get(), nullptr, "SHA256", nullptr, nullptr, d->key.get(),
                              nullptr) != 1) {
        detail::logFailure("RSA signature set-up");
        return Result<QByteArray>::failure(QStringLiteral("The message could not be signed"));
    }
    const auto *data = reinterpret_cast<const unsigned char *>(message.constData());
    // Of the two runs in sizedOutput, the first only asks for the length, 256 bytes for a 2048-bit
    // key; the second hashes the message and signs it.
    std::optional<QByteArray> signature = sizedOutput([&](unsigned char *out, size_t *size) {
        return EVP_DigestSign(ctx.get(), out, size, data, size_t(message.size()));
    });
    if (!signature)
        return Result<QByteArray>::failure(QStringLiteral("The message could not be signed"));
    return std::move(*signature);
}

// A null key, an empty text and a failed OpenSSL call all end in the same error text. The plain
// text is moved into SecureBytes on success.
Result<SecureBytes> RsaPrivateKey::decryptPkcs1v15(const QByteArray &cipher) const {
    const detail::PKeyCtx ctx = d ? pkcs1Context(d->key.get(), false) : detail::PKeyCtx();
    std::optional<QByteArray> plain;
    if (ctx && !cipher.isEmpty())
        plain = sizedOutput([&](unsigned char *out, size_t *size) {
            return EVP_PKEY_decrypt(ctx.get(), out, size,
                                    reinterpret_cast<const unsigned char *>(cipher.constData()),
                                    size_t(cipher.size()));
        });
    if (!plain)
        return Result<SecureBytes>::failure(QStringLiteral("RSA decryption failed"));
    return SecureBytes(std::move(*plain));
}

// ---- RsaPublicKey ----------------------------------------------------------

RsaPublicKey::RsaPublicKey() = default;
RsaPublicKey::~RsaPublicKey() = default;
RsaPublicKey::RsaPublicKey(const RsaPublicKey &other) = default;
RsaPublicKey &RsaPublicKey::operator=(const RsaPublicKey &other) = default;

Result<RsaPublicKey> RsaPublicKey::fromPem(const QByteArray &pem) {
    // Only the public part is asked for, so the check for private keys is not run.
    PKey key = decode(pem, "PEM", nullptr, EVP_PKEY_PUBLIC_KEY);
    if (!key)
        return Result<RsaPublicKey>::failure(QStringLiteral("Not a valid RSA public key (PEM)"));
    return RsaKeyAccess::makePublic(std::move(key));
}

Result<RsaPublicKey> RsaPublicKey::fromJwk(const QJsonObject &jwk) {
    // With another key type both numbers stay null, so that case and missing or malformed members
    // share the one failure below.
    const BigNum n = isRsaJwk(jwk) ? jwkMember(jwk, "n") : BigNum();
    const BigNum e = isRsaJwk(jwk) ? jwkMember(jwk, "e") : BigNum();
    PKey key = n && e ? detail::rsaFromNumbers(n.get(), e.get()) : PKey();
    if (!key)
        return Result<RsaPublicKey>::failure(QStringLiteral("Not a valid RSA public JWK"));
    return RsaKeyAccess::makePublic(std::move(key));
}

bool RsaPublicKey::isNull() const {
    return !d;
}

// Writes the general public key structure, the one with the PEM label "PUBLIC KEY", and not the
// PKCS#1 form. Empty for a null key.
QByteArray RsaPublicKey::toPem() const {
    return d ? encode(d->key.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "SubjectPublicKeyInfo").bytes()
             : QByteArray();
}

QJsonObject RsaPublicKey::toJwk() const {
    if (!d)
        return {};
    return QJsonObject{
        {QStringLiteral("kty"), QStringLiteral("RSA")},
        {QStringLiteral("n"), jwkNumber(d->key.get(), OSSL_PKEY_PARAM_RSA_N)},
        {QStringLiteral("e"), jwkNumber(d->key.get(), OSSL_PKEY_PARAM_RSA_E)},
    };
}

// False covers a null key, a set-up failure and a signature that does not match; the caller cannot
// tell them apart.
bool RsaPublicKey::verifySha256(const QByteArray &message, const QByteArray &signature) const {
    if (!d)
        return false;
    const detail::MdCtx ctx(EVP_MD_CTX_new());
    const bool valid =
        ctx &&
        EVP_DigestVerifyInit_ex(ctx.get(), nullptr, "SHA256", nullptr, nullptr, d->key.get(),
                                nullptr) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                         size_t(signature.size()),
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         size_t(message.size())) == 1;
    // A mismatch can leave errors in the queue, so it is emptied whatever the outcome.
    detail::dropErrors();
    return valid;
}

// PKCS#1 v1.5 padding takes at least 11 bytes, so a 2048-bit key, 256 bytes long, can encrypt up
// to 245 bytes of text. The result is as long as the key's modulus.
Result<QByteArray> RsaPublicKey::encryptPkcs1v15(const QByteArray &plain) const {
    const detail::PKeyCtx ctx = d ? pkcs1Context(d->key.get(), true) : detail::PKeyCtx();
    std::optional<QByteArray> cipher;
    if (ctx)
        cipher = sizedOutput([&](unsigned char *out, size_t *size) {
            return EVP_PKEY_encrypt(ctx.get(), out, size,
                                    reinterpret_cast<const unsigned char *>(plain.constData()),
                                    size_t(plain.size()));
        });
    // Too long a text for the key is the usual reason.
    if (!cipher)
        return Result<QByteArray>::failure(QStringLiteral("RSA encryption failed"));
    return std::move(*cipher);
}

} // namespace pod_crypto
