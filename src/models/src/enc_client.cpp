#include "models/enc_client.h"

#include "models/key_files.h"
#include "models/rest_api.h"
#include "models_logging.h"

namespace models {

EncryptClient::EncryptClient(std::shared_ptr<const solid_oidc::AuthData> authData, QString webId,
                             KeyStore &store, Transport transport)
    : m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_store(store)
    , m_transport(std::move(transport)) {}

QFuture<QString> EncryptClient::fetchFile(const QString &path) {
    QString url = m_webId;
    url.replace(QLatin1String("profile/card#me"), path);
    return m_transport(url).then([](const Reply &reply) {
        if (reply.status != 200)
            throw PodError(QLatin1String(message::fetchFileFailed));
        return QString::fromUtf8(reply.body);
    });
}

QFuture<void> EncryptClient::setEncKeyStorage(const QString &masterHex) {
    return m_store.write(QLatin1String(encKeyEntry), masterHex);
}

QFuture<bool> EncryptClient::verifyEncKey(const QString &key) {
    const QString checkValue = keyCheckValue(key);
    const QString masterHex = QString::fromLatin1(deriveMasterKey(key).bytes());
    KeyStore &store = m_store;
    return fetchFile(QLatin1String(encKeyFileLoc))
        .then([checkValue, masterHex, &store](const QString &text) {
            if (EncProfile(text).getEncKeyHash() != checkValue)
                return false;
            store.write(QLatin1String(encKeyEntry), masterHex)
                .onFailed([](const KeyStoreError &error) {
                    qCWarning(lcModels) << "Keeping the master key failed:" << error.message();
                });
            return true;
        });
}

} // namespace models
