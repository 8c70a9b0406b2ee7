/*
 * Fetches the encrypted consent document from the pod and opens it to the bytes of a PDF.
 * loadConsentDocument reads the document, then gets the key from the store, and hands both to
 * openConsentDocument, which decrypts the value and undoes its Base64. A refused read fails with
 * ReadError, and a text that does not open with KeyError, which keeps the two cases apart for the
 * caller.
 */
#include "models/common/consent_document.h"

#include "common/key_crypto.h"
#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/rdf/readers.h"

namespace models {

using detail::guarded;

namespace {

bool isAnswered(int status) {
    return status == 200 || status == 201 || status == 205;
}

} // namespace

QByteArray openConsentDocument(const QString &text, const QString &securityKey) {
    OrderedMap<QString> values;
    try {
        values = HealthData(text).getFileInfo();
    } catch (const ReaderError &) {
        throw KeyError(QStringLiteral("The consent document is not in the form of an encrypted "
                                      "file."));
    }
    const QString value = values.value(QStringLiteral("encryptVal"));
    const QString ivz = values.value(QStringLiteral("ivz"));
    if (value.isEmpty() || ivz.isEmpty())
        throw KeyError(QStringLiteral("The consent document holds no value."));
    const pod_crypto::Result<pod_crypto::SecureBytes> plain =
        detail::decryptBase64(value, ivz, deriveMasterKey(securityKey).bytes());
    if (!plain)
        throw KeyError(QStringLiteral("The consent document does not open: ") + plain.error());
    // The plain text is the PDF in Base64; a wrong key that happens to unpad
    // yields bytes that are not.
    const QByteArray::FromBase64Result pdf = QByteArray::fromBase64Encoding(
        plain.value().bytes().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The strict option matters here: by default Qt skips characters that are not Base64, and
    // garbage would pass for a document. Outer white space is trimmed first because strict
    // decoding would reject it. Empty text decodes without an error, hence the separate test.
    if (!pdf || pdf.decoded.isEmpty())
        throw KeyError(QStringLiteral("The consent document does not open to a document."));
    return pdf.decoded;
}

// The continuation holds the store by reference, so it must outlive the returned future's work;
// the holder and webId are copied.
QFuture<QByteArray> loadConsentDocument(KeyStore &store, const solid_oidc::AuthData &authData,
                                        const QString &webId, const SecureKey &holder,
                                        const HttpTransport &transport) {
    return guarded<QByteArray>([&] {
        const QString url = layout::podUrl(webId, layout::consentPath());
        return fetchVersioned(authData, url, transport)
            .then([&store, holder, webId](const VersionedText &read) {
                // Checked before the key is asked for, so a refused read never reaches the key
                // store.
                if (!isAnswered(read.status)) {
                    qCWarning(lcModels).nospace()
                        << "Failed to load PDF. Status code: " << read.status;
                    throw ReadError(QLatin1String(message::loadFailed), read.status);
                }
                return getSecureKeyPlain(store, holder, webId)
                    .then([text = read.text](const QString &key) {
                        return openConsentDocument(text, key);
                    });
            })
            .unwrap();
    });
}

} // namespace models
