/*
 * Opens and seals the envelopes of the encrypted data files without any network access. The
 * security key gives the master key, which opens the per-file key of an entry, which in turn opens
 * or encrypts the record. The inner steps report failures as Result values; the two functions that
 * take a security key log them and answer with empty text instead. envelopeUpdateQuery then turns
 * an old and a new envelope into one update request.
 */
#include "models/common/enc_files.h"

#include "models/main/namespaces.h"

#include "common/key_crypto.h"
#include "common/models_logging.h"
#include "rdf/turtle_access.h"

namespace models {

using pod_crypto::Result;
using pod_crypto::SecureBytes;

using detail::fileKeyLength;
using detail::ivLength;

QString generateRandomBase64String() {
    return QString::fromLatin1(pod_crypto::base64Encode(pod_crypto::randomBytes(ivLength)));
}

Result<SecureBytes> decryptIndKey(const IndKeyEntry &entry, const SecureBytes &masterKey) {
    const Result<SecureBytes> keyText =
        detail::decryptBase64(entry.indKey, entry.ivz, masterKey.bytes());
    if (!keyText)
        return Result<SecureBytes>::failure(
            QStringLiteral("The per-file key does not open: %1").arg(keyText.error()));
    std::optional<QByteArray> key = pod_crypto::base64Decode(keyText.value().bytes());
    // The opened text is itself Base64 and must decode to exactly 32 bytes. This also catches a
    // wrong master key whose output happens to unpad.
    if (!key || key->size() != fileKeyLength) {
        if (key) {
            const SecureBytes wiped(std::move(*key));
        }
        return Result<SecureBytes>::failure(QStringLiteral("The per-file key is damaged"));
    }
    return SecureBytes(std::move(*key));
}

Result<QString> decryptEncValue(const EncEnvelope &file, const SecureBytes &fileKey) {
    if (!file.hasValue())
        return Result<QString>::failure(QStringLiteral("The file holds no encrypted value"));
    const Result<SecureBytes> plain =
        detail::decryptBase64(file.encryptVal, file.ivz, fileKey.bytes());
    if (!plain)
        return Result<QString>::failure(plain.error());
    // Strict decoding refuses invalid bytes instead of substituting characters, so the output of a
    // wrong key is not passed on as a record.
    std::optional<QString> text = detail::strictUtf8(plain.value().bytes());
    if (!text)
        return Result<QString>::failure(QStringLiteral("The decrypted value is not UTF-8 text"));
    return std::move(*text);
}

// Since "" stands for failure here, a caller that must tell a missing value from one that does not
// open has to check hasValue() first.
QString decryptIndKeyFile(const EncEnvelope &file, const std::optional<IndKeyEntry> &entry,
                          const QString &securityKey) {
    if (!entry) {
        qCWarning(lcModels) << "No per-file key entry for the file";
        return {};
    }
    const Result<SecureBytes> fileKey = decryptIndKey(*entry, deriveMasterKey(securityKey));
    if (!fileKey) {
        qCWarning(lcModels).noquote() << logText(entry->name) << fileKey.error();
        return {};
    }
    Result<QString> text = decryptEncValue(file, fileKey.value());
    if (!text) {
        qCWarning(lcModels).noquote() << logText(entry->name) << text.error();
        return {};
    }
    return std::move(text).value();
}

UpdatedFileBody encryptUpdatedFileBody(const QString &body, const EncEnvelope &file,
                                       const std::optional<IndKeyEntry> &entry,
                                       const QString &securityKey) {
    UpdatedFileBody result;
    // Set before the first return, so that even a failed result carries the stored value.
    result.oldCiphertext = file.encryptVal;
    if (!entry) {
        qCWarning(lcModels) << "No per-file key entry for the file";
        return result;
    }
    const Result<SecureBytes> fileKey = decryptIndKey(*entry, deriveMasterKey(securityKey));
    if (!fileKey) {
        qCWarning(lcModels).noquote() << logText(entry->name) << fileKey.error();
        return result;
    }
    // One absent half is enough: a file with an IV but no value also gets a fresh IV. With the old
    // IV kept, equal bodies give equal ciphertexts, which writeEncFile uses to skip a needless
    // write.
    result.ivzIsNew = !file.hasValue();
    result.ivz = result.ivzIsNew ? generateRandomBase64String() : file.ivz;
    const Result<QString> cipher =
        detail::encryptWithIv(body.toUtf8(), fileKey.value().bytes(), result.ivz);
    if (!cipher) {
        qCWarning(lcModels).noquote() << logText(entry->name) << cipher.error();
        // The IV is already filled in at this point, so callers must judge success by
        // newCiphertext alone.
        return result;
    }
    result.newCiphertext = cipher.value();
    return result;
}

QString envelopeUpdateQuery(const EncEnvelope &stored, const EncEnvelope &updated,
                            const std::optional<EnvelopeMark> &mark) {
    // Base64 has no quotes or backslashes, so a value that passes cannot end its literal early and
    // change the update.
    for (const QString &value : {stored.ivz, stored.encryptVal, updated.ivz, updated.encryptVal}) {
        if (!pod_crypto::base64Decode(value.toLatin1()))
            throw KeyError(QStringLiteral("An envelope value is not Base64"));
    }
    const auto value = [](const char *name, const QString &text) {
        return QStringLiteral("sh-onto:%1 %2").arg(QLatin1String(name), detail::quoted(text));
    };
    QStringList removed;
    QStringList inserted;
    // For stored {A, B} and updated {A, C}, only encryptVal "B" is removed and "C" inserted; the
    // IV is not mentioned.
    if (stored.ivz != updated.ivz) {
        removed << value("ivz", stored.ivz);
        inserted << value("ivz", updated.ivz);
    }
    removed << value("encryptVal", stored.encryptVal);
    inserted << value("encryptVal", updated.encryptVal);
    if (mark) {
        // The local keeps the bytes alive, because value() takes a bare pointer into them.
        const QByteArray name = mark->name.toLatin1();
        for (const QString &old : mark->stored)
            removed << value(name.constData(), old);
        inserted << value(name.constData(), mark->updated);
    }
    // The three texts go in through one arg() call, which replaces the markers in a single pass: a
    // "%2" inside a mark's value stays as it is.
    return QStringLiteral("PREFIX : <#> PREFIX sh-onto: <%1> DELETE DATA {:me %2;}; "
                          "INSERT DATA {:me %3;};")
        .arg(ns::shOnto(), removed.join(QStringLiteral("; ")), inserted.join(QStringLiteral("; ")));
}

} // namespace models
