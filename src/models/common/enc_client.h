#pragma once

#include "models/common/http_client.h"
#include "models/common/key_store.h"

#include <solid_oidc/auth_data.h>

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace models {

// The pod path of the key check file.
inline constexpr const char *encKeyFileLoc = "solid-health/encryption/enc-keys.ttl";

// The encryption client of the first-run setup: it tests a typed key against
// the pod's key check file and, when it matches and the patient asked to
// remember the key, keeps the master key in the secure key store under
// "encKey".
class EncryptClient {
public:
    using Reply = HttpReply;
    // Sends an authenticated GET of the URL with a fresh DPoP proof and
    // answers the server's reply, whatever its status.
    using Transport = std::function<QFuture<Reply>(const QString &url)>;

    // Reads through the request layer with the login's access token and key.
    // The store must outlive the calls.
    EncryptClient(std::shared_ptr<const solid_oidc::AuthData> authData, QString webId,
                  KeyStore &store);
    // Reads through the transport given; the store and the transport must
    // outlive the calls.
    EncryptClient(std::shared_ptr<const solid_oidc::AuthData> authData, QString webId,
                  KeyStore &store, Transport transport);

    // The login record and the parts of it the client uses.
    const solid_oidc::AuthData &authData() const { return *m_authData; }
    const QString &webId() const { return m_webId; }
    const solid_oidc::RsaInfo &rsaInfo() const { return m_authData->rsaInfo; }
    const solid_oidc::RsaKeyPair &rsa() const { return m_authData->rsaInfo.rsa; }
    const QJsonObject &pubKeyJwk() const { return m_authData->rsaInfo.pubKeyJwk; }
    const QString &accessToken() const { return m_authData->accessToken; }

    // Whether the key's check value is the one in the pod's key check file.
    // When it is, the master key is stored if `remember` is set, and an
    // "encKey" entry from before is removed if not (without waiting for
    // either). Fails as fetchFile does.
    QFuture<bool> verifyEncKey(const QString &key, bool remember);
    // The same for a key derived where it was typed.
    QFuture<bool> verifyEncKey(const MasterKey &key, bool remember);
    // Writes the master key's hexadecimal text under "encKey".
    QFuture<void> setEncKeyStorage(const QString &masterHex);
    // The text of the pod file at the path (under the pod root). Any status
    // but 200 fails with "Failed to fetch file content! Try again in a while.".
    QFuture<QString> fetchFile(const QString &path);

private:
    std::shared_ptr<const solid_oidc::AuthData> m_authData;
    QString m_webId;
    KeyStore &m_store;
    Transport m_transport;
};

} // namespace models
