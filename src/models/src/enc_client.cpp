/*
 * Reads files of the pod and checks a master key against the one the pod's key file belongs to.
 * Reads go through m_transport, which is either handed in or made from the authenticated request
 * layer. verifyEncKey() fetches the key file, compares its stored hash with the key's check value
 * and, on a match, also writes the key to the key store.
 */
#include "models/enc_client.h"

#include "models/key_files.h"
#include "models/pod_layout.h"
#include "models/rest_api.h"
#include "models_logging.h"

namespace models {

namespace {

// The authenticated GET of the request layer, with a fresh proof per read.
EncryptClient::Transport requestLayer(std::shared_ptr<const solid_oidc::AuthData> authData) {
    // The lambda holds its own share of the login data, which therefore lives as long as the
    // transport does.
    return [authData](const QString &url) {
        return fetchVersioned(*authData, url).then([](const VersionedText &read) {
            return HttpReply{read.status, read.text.toUtf8(), read.etag};
        });
    };
}

} // namespace

// authData is used for two arguments whose order of evaluation is not fixed, so it is copied;
// moving it could leave requestLayer() with a null pointer.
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

QFuture<bool> EncryptClient::verifyEncKey(const QString &key) {
    return verifyEncKey(MasterKey(key));
}

QFuture<bool> EncryptClient::verifyEncKey(const MasterKey &key) {
    const QString checkValue = key.checkValue();
    const QString masterHex = key.hex();
    // The continuation captures copies and the store, not this, so the client may go away before
    // the fetch ends. The store must outlive it.
    KeyStore &store = m_store;
    return fetchFile(QLatin1String(encKeyFileLoc))
        .then([checkValue, masterHex, &store](const QString &text) {
            // False means only that the hashes differ. A failed fetch skips this step and comes
            // out as the future's exception.
            if (EncProfile(text).getEncKeyHash() != checkValue)
                return false;
            // The write is not waited for: true says that the key fits, not that it has been kept,
            // and a KeyStoreError is only logged.
            store.write(QLatin1String(encKeyEntry), masterHex)
                .onFailed([](const KeyStoreError &error) {
                    qCWarning(lcModels) << "Keeping the master key failed:" << error.message();
                });
            return true;
        });
}

} // namespace models
