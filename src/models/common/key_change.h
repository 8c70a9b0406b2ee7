#pragma once

// The change of the security key, as one transaction over the pod:
//   1. read enc-keys.ttl and ind-keys.ttl (with their ETags) and the
//      consent document;
//   2. open everything with the old key and check it (each private key is a
//      PEM text, each per-file key the Base64 of 32 bytes, the consent
//      document opens) and build the new texts; any failure ends the change
//      here, with nothing written;
//   3. write enc-keys.ttl, ind-keys.ttl and the consent document in this
//      order, each by PUT with If-Match; when a write fails, the files
//      already written get their original texts back;
//   4. only then put the new key in force: in the key store when the remember
//      flag is "true", else in the in-memory holder.
// The data files themselves are never re-encrypted: only their keys are
// wrapped anew.

#include "models/common/http_client.h"
#include "models/common/key_store.h"

#include <solid_oidc/auth_data.h>

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace models {

// One file of a key change: as read, and as it is to be written.
struct KeyChangeFile {
    QString url;
    QByteArray etag;     // its version at the read
    QString original;    // the text read: put back when a later write fails
    QString replacement; // the text under the new key
};

struct KeyChangePlan {
    KeyChangeFile encKeys;
    KeyChangeFile indKeys;
    // None when the pod holds no consent document, or one without a value.
    std::optional<KeyChangeFile> consent;
};

// Steps 1 and 2. Fails with PodError when a file cannot be read, ReaderError
// when one is not in its form, and KeyError when the old key does not open
// the key material or something opened is damaged.
QFuture<KeyChangePlan> prepareKeyChange(const QString &oldKey, const QString &newKey,
                                        const solid_oidc::AuthData &authData, const QString &webId,
                                        const HttpTransport &transport = sendRequest);

// The single writes of step 3: the file's new text by PUT, If-Match its
// read; "ok" when the pod took it, "error" when it refused. They put nothing
// back: changeSecurityKey runs them as the transaction.
QFuture<QString> updateEncKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport = sendRequest);
QFuture<QString> updateIndKeyFile(const KeyChangePlan &plan, const solid_oidc::AuthData &authData,
                                  const HttpTransport &transport = sendRequest);

// The whole change; the holder (not null) is the session's key holder. The
// remember flag is read first. Answers "ok" when every file was written and
// the new key is in force: stored under the WebID (the holder emptied) when
// the flag is "true"; otherwise held in the holder, and a key stored under the
// WebID removed. Answers "error" when a write was refused and the files
// written before it were put back (the pod then opens with the old key, and
// the store and the holder are unchanged). Fails as prepareKeyChange does, or
// with the store's failure to read the flag, before anything is written;
// fails with PodError when a file could not be put back, and passes a later
// failure of the store on (the pod then opens with the new key).
QFuture<QString> changeSecurityKey(KeyStore &store, std::shared_ptr<SecureKey> holder,
                                   const QString &oldKey, const QString &newKey,
                                   const solid_oidc::AuthData &authData, const QString &webId,
                                   const HttpTransport &transport = sendRequest);

} // namespace models
