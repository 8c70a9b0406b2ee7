/*
 * Tests a security key against the pod's key check file and keeps or drops the master key on the
 * device accordingly. Each pod read goes through one replaceable transport, by default the request
 * layer's versioned fetch. verifyEncKey compares the check value first and touches the key store
 * only after a match.
 */
#include "models/common/enc_client.h"

#include "common/models_logging.h"
#include "models/common/key_files.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"

namespace models {

namespace {

// The authenticated GET of the request layer, with a fresh proof per read.
EncryptClient::Transport requestLayer(std::shared_ptr<const solid_oidc::AuthData> authData) {
    // The shared pointer is captured by value, so the login record lives as long as the transport
    // does.
    return [authData](const QString &url) {
        return fetchVersioned(*authData, url).then([](const VersionedText &read) {
            return HttpReply{read.status, read.text.toUtf8(), read.etag};
        });
    };
}

} // namespace

// authData is copied, not moved, into the first argument: requestLayer(authData) reads it in the
// same call, and the order in which arguments are evaluated is not fixed.
EncryptClient::EncryptClient(std::shared_ptr<const solid_oidc::AuthData> authData, QString webId,
                             KeyStore &store)
    : EncryptClient(authData, std::move(webId), store, requestLayer(authData)) {}

EncryptClient::EncryptClient(std::shared_ptr<const solid_oidc::AuthData> authData, QString webId,
                             KeyStore &store, Transport transport)
    : m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_store(store)
    , m_transport(std::move(transport)) {}

QFuture<QString> EncryptClient::fetchFile(const QString &path) {
    return m_transport(layout::podUrl(m_webId, path)).then([](const Reply &reply) {
        if (reply.status != 200)
            throw PodError(QLatin1String(message::fetchFileFailed));
        return QString::fromUtf8(reply.body);
    });
}

QFuture<void> EncryptClient::setEncKeyStorage(const QString &masterHex) {
    return m_store.write(QLatin1String(encKeyEntry), masterHex);
}

QFuture<bool> EncryptClient::verifyEncKey(const QString &key, bool remember) {
    return verifyEncKey(MasterKey(key), remember);
}

QFuture<bool> EncryptClient::verifyEncKey(const MasterKey &key, bool remember) {
    // Both texts are taken before the request starts, because the key is only a reference and may
    // be gone when the reply arrives.
    const QString checkValue = key.checkValue();
    const QString masterHex = key.hex();
    KeyStore &store = m_store;
    return fetchFile(QLatin1String(encKeyFileLoc))
        .then([checkValue, masterHex, remember, &store](const QString &text) {
            // A mismatch leaves the store as it was, including an "encKey" entry from before.
            if (EncProfile(text).getEncKeyHash() != checkValue)
                return false;
            // The master key opens every file key and both private keys: it
            // stays on the device only when the security key does.
            const QString name = QLatin1String(encKeyEntry);
            (remember ? store.write(name, masterHex) : store.remove(name))
                .onFailed([](const KeyStoreError &error) {
                    // A store failure is only logged: the answer says whether the key matches, not
                    // whether it was kept.
                    qCWarning(lcModels) << "Keeping the master key failed:" << error.message();
                });
            return true;
        });
}

} // namespace models
