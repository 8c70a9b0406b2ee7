#include "models/common/update_requests.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/enc_values.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/common/update_decryption.h"
#include "rdf/turtle_access.h"

#include <rdf_graph/error.h>

namespace models {

using detail::guarded;
using detail::readText;

namespace {

QString openUpdate(const QString &keysText, const QString &updateText, const QString &securityKey) {
    const EncKeysValues keys = readEncKeysValues(keysText);
    const UpdateFileValues update = readUpdateFileValues(updateText);
    return decryptUpdateFile(update, openFileTransferKey(keys, securityKey));
}

struct UpdateTexts {
    QString keysText;
    QString updateText;
};

// enc-keys.ttl, then the update file, each read with its own proof.
QFuture<UpdateTexts> readUpdateTexts(const solid_oidc::AuthData &authData, const QString &webId,
                                     const QString &fileUrl, const HttpTransport &transport) {
    return guarded<UpdateTexts>([&] {
        const QString keysUrl = layout::podUrl(webId, layout::encKeysPath());
        return fetchVersioned(authData, keysUrl, transport)
            .then([=](const VersionedText &keys) {
                const QString keysText = readText(keys, keysUrl);
                return fetchVersioned(authData, fileUrl, transport)
                    .then([=](const VersionedText &update) {
                        if (update.status == 404)
                            throw UpdateFileGone();
                        return UpdateTexts{keysText, readText(update, fileUrl)};
                    });
            })
            .unwrap();
    });
}

} // namespace

UpdateFileGone::UpdateFileGone()
    : ReadError(QLatin1String(message::updateFileGone), 404) {}

QFuture<ApptMedData> fetchUpdateFileData(KeyStore &store, const solid_oidc::AuthData &authData,
                                         const QString &fileUrl, const QString &webId,
                                         const SecureKey &holder, const HttpTransport &transport) {
    return readUpdateTexts(authData, webId, fileUrl, transport)
        .then([=, &store](const UpdateTexts &texts) {
            return getSecureKeyPlain(store, holder, webId).then([texts](const QString &key) {
                const QString content = openUpdate(texts.keysText, texts.updateText, key);
                try {
                    return extractApptMedData(content);
                } catch (const rdf::Error &error) {
                    throw ReaderError(QString::fromStdString(detail::parseErrorSummary(error)));
                }
            });
        })
        .unwrap();
}

QFuture<QString> fetchUpdateFileContent(const solid_oidc::AuthData &authData, const QString &webId,
                                        const QString &fileUrl, const QString &securityKey,
                                        const HttpTransport &transport) {
    return readUpdateTexts(authData, webId, fileUrl, transport)
        .then([securityKey](const UpdateTexts &texts) {
            return openUpdate(texts.keysText, texts.updateText, securityKey);
        });
}

QFuture<QList<UpdateFileEntry>> fetchDataUpdateFiles(const solid_oidc::AuthData &authData,
                                                     const QString &webId) {
    return getContainerList(authData, layout::podUrl(webId, layout::updatesFolderPath()))
        .then([](const ContainerList &listing) { return updateFileEntries(listing.files); });
}

QFuture<LatestUpdate> fetchLatestUpdate(KeyStore &store, const QString &webId,
                                        const solid_oidc::AuthData &authData,
                                        const SecureKey &holder,
                                        const std::optional<ContainerList> &listing) {
    const QString folderUrl = layout::podUrl(webId, layout::updatesFolderPath());
    using Latest = std::optional<ApptMedData>;
    return (listing ? QtFuture::makeReadyFuture(*listing) : getContainerList(authData, folderUrl))
        .then([=, &store](const ContainerList &listing) {
            const std::optional<QString> latest = latestUpdateFile(listing.files);
            if (!latest)
                return QtFuture::makeReadyFuture(LatestUpdate{listing, {}, {}});
            return fetchUpdateFileData(store, authData, folderUrl + *latest, webId, holder)
                .then([](const ApptMedData &data) { return Latest(data); })
                // A file that was read but does not open is no appointment data;
                // a read that failed stays a failure.
                .onFailed([](const ReaderError &error) {
                    qCWarning(lcModels).noquote()
                        << "the newest update file is not readable:" << logText(error.what());
                    return Latest();
                })
                .onFailed([](const KeyError &error) {
                    qCWarning(lcModels).noquote()
                        << "the newest update file does not open:" << logText(error.what());
                    return Latest();
                })
                .then([listing, name = *latest](const Latest &data) {
                    return LatestUpdate{listing, name, data};
                });
        })
        .unwrap()
        // A read ended by the app's shutdown answers nothing too.
        .onCanceled([] { return LatestUpdate(); })
        .onFailed([](const ReadError &error) -> LatestUpdate {
            // No updates folder yet: no update file either.
            if (error.status() == 404)
                return LatestUpdate();
            throw;
        });
}

QFuture<std::optional<ApptMedData>>
fetchLatestApptMedicalData(KeyStore &store, const QString &webId,
                           const solid_oidc::AuthData &authData, const SecureKey &holder,
                           const std::optional<ContainerList> &listing) {
    return fetchLatestUpdate(store, webId, authData, holder, listing)
        .then([](const LatestUpdate &latest) { return latest.data; });
}

} // namespace models
