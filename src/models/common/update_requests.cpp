#include "models/common/update_requests.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/enc_values.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/update_decryption.h"

#include <rdf_graph/error.h>

namespace models {

using detail::guarded;

namespace {

QString readText(const VersionedText &read, const QString &url) {
    if (read.status != 200) {
        qCWarning(lcModels) << "could not read" << url << ":" << read.status;
        throw PodError(QLatin1String(message::loadFailed));
    }
    return read.text;
}

ApptMedData openUpdate(const QString &keysText, const QString &updateText,
                       const QString &securityKey) {
    const EncKeysValues keys = readEncKeysValues(keysText);
    const UpdateFileValues update = readUpdateFileValues(updateText);
    const QString content = decryptUpdateFile(update, openFileTransferKey(keys, securityKey));
    try {
        return extractApptMedData(content);
    } catch (const rdf::Error &error) {
        throw ReaderError(QString::fromUtf8(error.what()));
    }
}

} // namespace

QFuture<ApptMedData> fetchUpdateFileData(KeyStore &store, const solid_oidc::AuthData &authData,
                                         const QString &fileUrl, const QString &webId,
                                         const SecureKey &holder, const HttpTransport &transport) {
    return guarded<ApptMedData>([&] {
        const QString keysUrl = layout::podUrl(webId, layout::encKeysPath());
        return fetchVersioned(authData, keysUrl, transport)
            .then([=, &store](const VersionedText &keys) {
                const QString keysText = readText(keys, keysUrl);
                return fetchVersioned(authData, fileUrl, transport)
                    .then([=, &store](const VersionedText &update) {
                        const QString updateText = readText(update, fileUrl);
                        return getSecureKeyPlain(store, holder, webId)
                            .then([keysText, updateText](const QString &key) {
                                return openUpdate(keysText, updateText, key);
                            });
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

QFuture<QList<UpdateFileEntry>> fetchDataUpdateFiles(const solid_oidc::AuthData &authData,
                                                     const QString &webId) {
    return getContainerList(authData, layout::podUrl(webId, layout::updatesFolderPath()))
        .then([](const ContainerList &listing) { return updateFileEntries(listing.files); });
}

QFuture<std::optional<ApptMedData>> fetchLatestApptMedicalData(KeyStore &store,
                                                               const QString &webId,
                                                               const solid_oidc::AuthData &authData,
                                                               const SecureKey &holder) {
    const QString folderUrl = layout::podUrl(webId, layout::updatesFolderPath());
    return getContainerList(authData, folderUrl)
        .then([=, &store](const ContainerList &listing) {
            const std::optional<QString> latest = latestUpdateFile(listing.files);
            if (!latest)
                return QtFuture::makeReadyFuture(std::optional<ApptMedData>());
            return fetchUpdateFileData(store, authData, folderUrl + *latest, webId, holder)
                .then([](const ApptMedData &data) { return std::optional<ApptMedData>(data); });
        })
        .unwrap()
        .onFailed([](const std::exception &error) {
            qCWarning(lcModels).noquote()
                << "no appointments from the update files:" << logText(error.what());
            return std::optional<ApptMedData>();
        })
        .onFailed([] {
            qCWarning(lcModels) << "no appointments from the update files";
            return std::optional<ApptMedData>();
        });
}

} // namespace models
