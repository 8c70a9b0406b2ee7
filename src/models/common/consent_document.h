#pragma once

// The patient's signed consent document, solid-health/consent_pdf.ttl: the
// values "ivz" and "encryptVal" (read line by line with HealthData), whose
// plain text is the Base64 text of a PDF, AES-256-CBC under the master key.
// The app only reads it; nothing of it is written to disk.

#include "models/common/http_client.h"
#include "models/common/key_store.h"
#include "models/main/secure_key.h"

#include <solid_oidc/auth_data.h>

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace models {

// The PDF of the document's text, opened with the security key. Throws
// KeyError when the text holds no value or IV, a value is not Base64, the key
// does not open it, or what it opens to is not Base64 (a wrong key that still
// unpads); never answers part of it.
QByteArray openConsentDocument(const QString &text, const QString &securityKey);

// Reads the document with its own fresh proof and opens it with the key in
// force (getSecureKeyPlain). Fails with ReadError when the pod answers other
// than 200, 201 or 205 (logged as "Failed to load PDF. Status code: <status>"),
// TransportError when it does not answer, and KeyError as openConsentDocument.
QFuture<QByteArray> loadConsentDocument(KeyStore &store, const solid_oidc::AuthData &authData,
                                        const QString &webId, const SecureKey &holder,
                                        const HttpTransport &transport = sendRequest);

} // namespace models
