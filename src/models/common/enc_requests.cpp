#include "models/common/enc_requests.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/enc_values.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"

namespace models {

using detail::guarded;

namespace {

constexpr int ivLength = 16;

bool isWritten(int status) {
    // 201: the server made the file for the update.
    return status == 200 || status == 201 || status == 205;
}

// The text of a read that must have succeeded.
QString readText(const VersionedText &read, const QString &url) {
    if (read.status != 200) {
        qCWarning(lcModels) << "could not read" << url << "for a write:" << read.status;
        throw ReadError(QLatin1String(message::loadFailed), read.status);
    }
    return read.text;
}

// The record of a file as read again after a refused write ("" when it does not open).
QFuture<QString> readAgain(const solid_oidc::AuthData &authData, const EncFileState &state,
                           const QString &securityKey, const HttpTransport &transport) {
    return readEncFileState(authData, state.webId, state.fileUrl, state.fileName, transport)
        .then([securityKey](const EncFileState &latest) {
            return decryptIndKeyFile(latest.envelope, latest.entry, securityKey);
        })
        .onFailed([](const std::exception &error) {
            qCWarning(lcModels).noquote()
                << "reading the file again failed:" << logText(error.what());
            return QString();
        });
}

} // namespace

QString decryptIndKeyFile(const QString &dataText, const QString &keysText, const QString &fileName,
                          const QString &securityKey) {
    const std::optional<IndKeyEntry> entry = readIndKeyEntry(keysText, fileName);
    return decryptIndKeyFile(readEnvelope(dataText), entry, securityKey);
}

QFuture<QString> readIndEncFile(KeyStore &store, const QString &fileUrl, const QString &fileName,
                                const solid_oidc::AuthData &authData, const QString &webId,
                                const SecureKey &holder, const HttpTransport &transport) {
    return guarded<QString>([&] {
               const QString keysUrl = layout::podUrl(webId, layout::indKeysPath());
               return getSecureKeyPlain(store, holder, webId)
                   .then([=](const QString &key) {
                       return fetchVersioned(authData, fileUrl, transport)
                           .then([=](const VersionedText &data) {
                               // A file that is not there holds no record yet.
                               if (data.status == 404)
                                   return QtFuture::makeReadyFuture(QString());
                               const EncEnvelope envelope =
                                   readEnvelope(detail::readText(data, fileUrl));
                               if (!envelope.hasValue())
                                   return QtFuture::makeReadyFuture(QString());
                               return fetchVersioned(authData, keysUrl, transport)
                                   .then([=](const VersionedText &keys) {
                                       return decryptIndKeyFile(
                                           envelope,
                                           readIndKeyEntry(detail::readText(keys, keysUrl),
                                                           fileName),
                                           key);
                                   });
                           })
                           .unwrap();
                   })
                   .unwrap();
           })
        // A read ended by the app's shutdown answers "" (a failure goes on to onFailed).
        .onCanceled([] { return QString(); })
        .onFailed([fileUrl](const std::exception &error) -> QString {
            qCWarning(lcModels).noquote()
                << "could not read" << logText(fileUrl) << ":" << logText(error.what());
            throw;
        });
}

namespace {

// The data file as read for a write; a missing file (404) reads as one
// without a value when missingIsEmpty.
QFuture<EncFileState> readForWrite(const solid_oidc::AuthData &authData, const QString &webId,
                                   const QString &fileUrl, const QString &fileName,
                                   const HttpTransport &transport, bool missingIsEmpty) {
    return guarded<EncFileState>([&] {
        const QString keysUrl = layout::podUrl(webId, layout::indKeysPath());
        return fetchVersioned(authData, fileUrl, transport)
            .then([authData, webId, fileUrl, fileName, keysUrl, transport,
                   missingIsEmpty](const VersionedText &data) {
                const bool missing = missingIsEmpty && data.status == 404;
                EncFileState state{webId,
                                   fileUrl,
                                   fileName,
                                   missing ? QByteArray() : data.etag,
                                   missing ? EncEnvelope{} : readEnvelope(readText(data, fileUrl)),
                                   std::nullopt};
                return fetchVersioned(authData, keysUrl, transport)
                    .then([state, keysUrl](const VersionedText &keys) mutable {
                        state.entry = readIndKeyEntry(readText(keys, keysUrl), state.fileName);
                        return state;
                    });
            })
            .unwrap();
    });
}

} // namespace

QFuture<EncFileState> readEncFileState(const solid_oidc::AuthData &authData, const QString &webId,
                                       const QString &fileUrl, const QString &fileName,
                                       const HttpTransport &transport) {
    return readForWrite(authData, webId, fileUrl, fileName, transport, false);
}

QFuture<EncFileState> readEncFileStateForReplace(const solid_oidc::AuthData &authData,
                                                 const QString &webId, const QString &fileUrl,
                                                 const QString &fileName,
                                                 const HttpTransport &transport) {
    return readForWrite(authData, webId, fileUrl, fileName, transport, true);
}

QFuture<QString> writeEncFile(const EncFileState &state, const QString &body,
                              const QString &securityKey, const solid_oidc::AuthData &authData,
                              const HttpTransport &transport) {
    return guarded<QString>([&] {
        const UpdatedFileBody updated =
            encryptUpdatedFileBody(body, state.envelope, state.entry, securityKey);
        if (updated.newCiphertext.isEmpty())
            throw KeyError(
                QStringLiteral("The record could not be encrypted under its key; nothing was "
                               "written."));
        if (!updated.ivzIsNew && updated.newCiphertext == updated.oldCiphertext)
            return QtFuture::makeReadyFuture(QString::fromLatin1(word::ok));
        const QString query =
            envelopeUpdateQuery(state.envelope, {updated.ivz, updated.newCiphertext});
        return sendIfMatch(authData, "PATCH", state.fileUrl, "application/sparql-update", query,
                           state.etag, transport)
            .then([state, securityKey, authData, transport](const HttpReply &reply) {
                if (isWritten(reply.status))
                    return QtFuture::makeReadyFuture(QString::fromLatin1(word::ok));
                qCWarning(lcModels)
                    << "the update of" << state.fileUrl << "was refused:" << reply.status;
                if (reply.status != 412)
                    throw PodError(QLatin1String(message::writeFailed));
                return readAgain(authData, state, securityKey, transport)
                    .then([](const QString &latest) -> QString { throw WriteConflict(latest); });
            })
            .unwrap();
    });
}

QFuture<QString> updatePrivateEncFile(KeyStore &store, const QString &body,
                                      const solid_oidc::AuthData &authData, const QString &webId,
                                      const QString &fileUrl, const QString &fileName,
                                      const SecureKey &holder, const HttpTransport &transport) {
    return guarded<QString>([&] {
        return getSecureKeyPlain(store, holder, webId)
            .then([=](const QString &key) {
                return readEncFileState(authData, webId, fileUrl, fileName, transport)
                    .then([=](const EncFileState &state) {
                        return writeEncFile(state, body, key, authData, transport);
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

QFuture<QString> updateMedicalData(const solid_oidc::AuthData &authData, const QString &fileUrl,
                                   const QString &newCiphertext, const QString &newIv,
                                   const HttpTransport &transport) {
    return guarded<QString>([&] {
        const std::optional<QByteArray> iv = pod_crypto::base64Decode(newIv.toLatin1());
        if (!iv || iv->size() != ivLength || newCiphertext.isEmpty() ||
            !pod_crypto::base64Decode(newCiphertext.toLatin1()))
            throw KeyError(QStringLiteral("The new value is not an encrypted value."));
        return fetchVersioned(authData, fileUrl, transport)
            .then([=](const VersionedText &read) {
                const EncEnvelope stored = readEnvelope(readText(read, fileUrl));
                if (!stored.hasValue()) {
                    qCWarning(lcModels) << fileUrl << "holds no encrypted value to replace";
                    throw PodError(QLatin1String(message::writeFailed));
                }
                const QString query = envelopeUpdateQuery(stored, {newIv, newCiphertext});
                return sendIfMatch(authData, "PATCH", fileUrl, "application/sparql-update", query,
                                   read.etag, transport)
                    .then([fileUrl](const HttpReply &reply) {
                        if (isWritten(reply.status))
                            return QString::fromLatin1(word::ok);
                        qCWarning(lcModels)
                            << "the update of" << fileUrl << "was refused:" << reply.status;
                        if (reply.status == 412)
                            throw WriteConflict();
                        throw PodError(QLatin1String(message::writeFailed));
                    });
            })
            .unwrap();
    });
}

} // namespace models
