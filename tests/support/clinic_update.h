// Clinic update files as the clinic's record system writes them, made here
// with OpenSSL (through pod_crypto): the content under a session key with
// AES-CBC, the session key under the patient's file-transfer public key with
// RSA PKCS#1 v1.5, each value in Base64.
#pragma once

#include <pod_crypto/pod_crypto.h>

#include <QByteArray>
#include <QString>

namespace plovar::test {

inline QString clinicUpdateFileText(const pod_crypto::RsaPublicKey &key,
                                    const QByteArray &sessionKey, const QByteArray &content) {
    const QByteArray iv = pod_crypto::randomBytes(16);
    const QByteArray cipher = pod_crypto::aesCbcEncrypt(sessionKey, iv, content).value();
    const auto b64 = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes.toBase64());
    };
    return QStringLiteral("@prefix : <#>.\n@prefix upd: <https://clinic.example/update#>.\n"
                          ":file upd:encryptSessionKey \"%1\";\n    upd:ivz \"%2\";\n"
                          "    upd:encryptVal \"%3\".")
        .arg(b64(key.encryptPkcs1v15(sessionKey).value()), b64(iv), b64(cipher));
}

} // namespace plovar::test
