#pragma once

// The app's cryptography: hashes, AES-CBC, RSA, EC signature checks, Base64
// and random bytes. This is the only library that talks to OpenSSL; nothing
// of OpenSSL shows in this header.

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace pod_crypto {

// A value or the reason there is none. Error texts never hold key material.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value)) {}
    static Result failure(QString error) { return Result(Error{std::move(error)}); }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return std::get<T>(m_state); }
    T &&value() && { return std::get<T>(std::move(m_state)); }
    QString error() const { return ok() ? QString() : std::get<Error>(m_state).text; }

private:
    struct Error {
        QString text;
    };
    explicit Result(Error error)
        : m_state(std::move(error)) {}
    std::variant<T, Error> m_state;
};

// Bytes that are wiped when they go away: keys and plain texts of secrets.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(QByteArray bytes);
    SecureBytes(const SecureBytes &other);
    SecureBytes &operator=(const SecureBytes &other);
    SecureBytes(SecureBytes &&other) noexcept;
    SecureBytes &operator=(SecureBytes &&other) noexcept;
    ~SecureBytes();

    const QByteArray &bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    void clear();

private:
    QByteArray m_bytes;
};

// ---- Hashes (raw digests) -------------------------------------------------
QByteArray sha1(const QByteArray &data);
QByteArray sha224(const QByteArray &data);
QByteArray sha256(const QByteArray &data);

// ---- Random ---------------------------------------------------------------
// Bytes from the operating system's secure generator. Throws std::runtime_error
// if the generator fails (it never answers predictable bytes).
QByteArray randomBytes(int count);

// ---- Base64 ---------------------------------------------------------------
// Standard alphabet with "=" fill.
QByteArray base64Encode(const QByteArray &data);
// Strict: a character outside the alphabet, bad fill or a bad length fails.
std::optional<QByteArray> base64Decode(const QByteArray &text);
// URL-safe alphabet without fill (JOSE).
QByteArray base64UrlEncode(const QByteArray &data);
std::optional<QByteArray> base64UrlDecode(const QByteArray &text);

// ---- AES in CBC mode with PKCS#7 padding ----------------------------------
// Key of 16, 24 or 32 bytes; IV of 16 bytes.
Result<QByteArray> aesCbcEncrypt(const QByteArray &key, const QByteArray &iv,
                                 const QByteArray &plain);
// Fails on a wrong key length, a bad IV, a ciphertext that is not whole blocks
// or bad padding; never answers partial text.
Result<QByteArray> aesCbcDecrypt(const QByteArray &key, const QByteArray &iv,
                                 const QByteArray &cipher);

// ---- RSA ------------------------------------------------------------------
class RsaPublicKey;
struct RsaKeyAccess;

class RsaPrivateKey {
public:
    RsaPrivateKey();
    ~RsaPrivateKey();
    RsaPrivateKey(const RsaPrivateKey &other);
    RsaPrivateKey &operator=(const RsaPrivateKey &other);
    RsaPrivateKey(RsaPrivateKey &&other) noexcept;
    RsaPrivateKey &operator=(RsaPrivateKey &&other) noexcept;

    // Fewer than 2048 bits are refused.
    static Result<RsaPrivateKey> generate(int bits = 2048);
    // Generation on a worker thread; the future answers on completion. The
    // application object waits for the workers when it is destroyed.
    static QFuture<Result<RsaPrivateKey>> generateAsync(int bits = 2048);

    // The readers refuse a key whose numbers disagree (n = pq, d, CRT values).
    // PEM in PKCS#1 ("RSA PRIVATE KEY") or PKCS#8 ("PRIVATE KEY") armour.
    static Result<RsaPrivateKey> fromPem(const QByteArray &pem);
    // DER of an RSAPrivateKey (PKCS#1) or a PrivateKeyInfo (PKCS#8).
    static Result<RsaPrivateKey> fromPkcs1Der(const QByteArray &der);
    static Result<RsaPrivateKey> fromPkcs8Der(const QByteArray &der);
    // A JWK with "kty":"RSA", "n", "e", "d" and either all or none of
    // "p", "q", "dp", "dq", "qi".
    static Result<RsaPrivateKey> fromJwk(const QJsonObject &jwk);

    bool isNull() const;
    int bits() const;
    SecureBytes toPkcs8Pem() const;
    SecureBytes toPkcs1Pem() const;
    // The public half as SubjectPublicKeyInfo PEM ("PUBLIC KEY").
    QByteArray publicKeyPem() const;
    RsaPublicKey publicKey() const;
    // JSON Web Keys: {"kty","n","e"} and the private one with "d","p","q","dp","dq","qi".
    QJsonObject publicJwk() const;
    QJsonObject privateJwk() const;

    // RSASSA-PKCS1-v1_5 with SHA-256 (JOSE "RS256").
    Result<QByteArray> signSha256(const QByteArray &message) const;
    // RSAES-PKCS1-v1_5.
    Result<SecureBytes> decryptPkcs1v15(const QByteArray &cipher) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> d;
    friend struct RsaKeyAccess;
};

class RsaPublicKey {
public:
    RsaPublicKey();
    ~RsaPublicKey();
    RsaPublicKey(const RsaPublicKey &other);
    RsaPublicKey &operator=(const RsaPublicKey &other);

    // SubjectPublicKeyInfo ("PUBLIC KEY") or PKCS#1 ("RSA PUBLIC KEY") PEM.
    static Result<RsaPublicKey> fromPem(const QByteArray &pem);
    // A JWK with "kty":"RSA", "n" and "e".
    static Result<RsaPublicKey> fromJwk(const QJsonObject &jwk);

    bool isNull() const;
    QByteArray toPem() const;
    QJsonObject toJwk() const;
    bool verifySha256(const QByteArray &message, const QByteArray &signature) const;
    Result<QByteArray> encryptPkcs1v15(const QByteArray &plain) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> d;
    friend struct RsaKeyAccess;
};

// ---- Elliptic curve (ID token checks) -------------------------------------
// ECDSA P-256 with SHA-256 (JOSE "ES256"); the signature is the raw 64-byte
// r||s form of JOSE. The key is a JWK with "kty":"EC","crv":"P-256","x","y".
bool verifyEs256(const QJsonObject &jwk, const QByteArray &message, const QByteArray &signature);

// ---- Threads -----------------------------------------------------------------
// Frees what OpenSSL keeps for the calling thread (its random generators, its
// error queue); the next call on the thread makes them again. A worker thread
// of the app calls it at the end of each task, so that nothing of OpenSSL's is
// left to free when the thread ends: that would happen after the application
// stopped waiting for the thread, and could race OpenSSL's clean-up at exit.
void releaseThreadState();

// ---- Text helpers ---------------------------------------------------------
// Lower-case hexadecimal.
QString toHex(const QByteArray &bytes);
// Random UUID version 4 in its 36-character form.
QString uuidV4();

} // namespace pod_crypto
