/*
 * Keeps the food diary's folder and its single record on the pod. The folder is probed and, if
 * need be, created on its own; reading and writing the record both start from
 * readEncFileStateForReplace, whose answer carries the envelope, the per-file key entry and the
 * version together. The read decrypts that state, while the write hands it on to writeEncFile.
 * Nothing is kept between calls, so each works on what the pod answers at that moment.
 */
#include "models/common/diary_requests.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/enc_requests.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/main/secure_key.h"

namespace models {

using detail::guarded;

QFuture<QString> ensureDiaryFolder(const solid_oidc::AuthData &authData, const QString &webId) {
    return guarded<QString>([&] {
        const QString folderUrl =
            layout::podUrl(webId, QLatin1String(layout::folder::diary) + QLatin1Char('/'));
        const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
        return checkResourceExistsNew(folderUrl, credentials.accessToken,
                                      makeProof(credentials, folderUrl, "GET"), false)
            .then([authData, webId, folderUrl](const QString &answer) {
                // Only a definite answer leads on: a folder that is there needs no further
                // request, and one reported missing is created below.
                if (answer == QLatin1String(word::exist))
                    return QtFuture::makeReadyFuture(answer);
                if (answer != QLatin1String(word::notExist)) {
                    // Creating it now could make a second folder beside one we cannot see.
                    qCWarning(lcModels) << "the probe of" << folderUrl << "answered" << answer;
                    throw PodError(QLatin1String(message::createFailed));
                }
                // At its own address, solid-health/diary/, while there is none.
                const QString parent = QLatin1String(layout::folder::root) + QLatin1Char('/');
                return createItem(false, QStringLiteral("diary"), dirBody(), webId, authData,
                                  parent);
            })
            .unwrap();
    });
}

QFuture<QString> readDiaryRecordText(const solid_oidc::AuthData &authData, const QString &webId,
                                     const QString &securityKey, const HttpTransport &transport) {
    return guarded<QString>([&] {
        const QString fileName = QLatin1String(layout::file::diary);
        const QString fileUrl =
            layout::podUrl(webId, layout::path(layout::folder::diary, layout::file::diary));
        return readEncFileStateForReplace(authData, webId, fileUrl, fileName, transport)
            .then([securityKey](const EncFileState &state) {
                // No stored value is the one case answered with "". The key file has been read by
                // then too, so a failed read of it fails the call even when the diary file is
                // missing.
                if (!state.envelope.hasValue())
                    return QString();
                const QString text = decryptIndKeyFile(state.envelope, state.entry, securityKey);
                // With a value present, empty text is decryptIndKeyFile's sign of failure: no key
                // entry, a wrong key or a damaged value. It becomes a KeyError so that callers
                // cannot take it for a pod without a diary.
                if (text.isEmpty())
                    throw KeyError(QStringLiteral(
                        "The security key in use does not open your diary."));
                return text;
            });
    });
}

QFuture<QString> writeDiaryRecord(const solid_oidc::AuthData &authData, const QString &webId,
                                  const QString &record, const QString &securityKey,
                                  const HttpTransport &transport) {
    return guarded<QString>([&] {
        const QString fileName = QLatin1String(layout::file::diary);
        const QString fileUrl =
            layout::podUrl(webId, layout::path(layout::folder::diary, layout::file::diary));
        return readEncFileStateForReplace(authData, webId, fileUrl, fileName, transport)
            .then([=](const EncFileState &state) {
                // The state goes on whole: its version guards a replacement, and its missing flag
                // turns the write into a creation when the read got 404.
                return writeEncFile(state, record, securityKey, authData, transport);
            })
            .unwrap();
    });
}

} // namespace models
