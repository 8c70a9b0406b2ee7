#include "models/common/update_decryption.h"

#include "common/key_crypto.h"

namespace models {

using pod_crypto::SecureBytes;

namespace {

bool isSessionKeyLength(qsizetype length) {
    return length == 16 || length == 24 || length == 32;
}

// The first line of a PKCS#1 or PKCS#8 private key PEM, ended by "\n" or "\r\n".
bool beginsPrivateKeyPem(const QByteArray &text) {
    for (const char *armour : {"-----BEGIN RSA PRIVATE KEY-----", "-----BEGIN PRIVATE KEY-----"}) {
        const QByteArray line(armour);
        if (text.startsWith(line + '\n') || text.startsWith(line + "\r\n"))
            return true;
    }
    return false;
}

} // namespace

pod_crypto::RsaPrivateKey openFileTransferKey(const EncKeysValues &keys,
                                              const QString &securityKey) {
    if (keys.fileTransPrvKey.isEmpty() || keys.fileTransIvz.isEmpty())
        throw KeyError(QStringLiteral("The key check file holds no file-transfer key"));
    const auto pem = detail::decryptBase64(keys.fileTransPrvKey, keys.fileTransIvz,
                                           deriveMasterKey(securityKey).bytes());
    if (!pem)
        throw KeyError(QStringLiteral("The security key does not open the file-transfer key"));
    if (!beginsPrivateKeyPem(pem.value().bytes()))
        throw KeyError(QStringLiteral("The file-transfer key is not a private key"));
    auto key = pod_crypto::RsaPrivateKey::fromPem(pem.value().bytes());
    if (!key)
        throw KeyError(QStringLiteral("The file-transfer key is not a private key"));
    return std::move(key).value();
}

QString decryptUpdateFile(const UpdateFileValues &update, const pod_crypto::RsaPrivateKey &key) {
    const std::optional<QByteArray> wrapped =
        pod_crypto::base64Decode(update.encryptSessionKey.toLatin1());
    if (!wrapped)
        throw KeyError(QStringLiteral("The update file's session key is not Base64"));
    const auto sessionKey = key.decryptPkcs1v15(*wrapped);
    if (!sessionKey)
        throw KeyError(QStringLiteral("The update file's session key cannot be opened"));
    // The key is the UTF-8 bytes of the decrypted text, so they must be UTF-8.
    if (!detail::isUtf8(sessionKey.value().bytes()) ||
        !isSessionKeyLength(sessionKey.value().size()))
        throw KeyError(QStringLiteral("The update file's session key is malformed"));
    const auto content =
        detail::decryptBase64(update.encryptVal, update.ivz, sessionKey.value().bytes());
    if (!content)
        throw KeyError(QStringLiteral("The update file cannot be decrypted"));
    std::optional<QString> text = detail::strictUtf8(content.value().bytes());
    if (!text)
        throw KeyError(QStringLiteral("The update file cannot be decrypted"));
    return std::move(*text);
}

} // namespace models
