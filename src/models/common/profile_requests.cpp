/*
 * Reads and edits the encrypted private profile and writes the observations, as chains of futures.
 * A profile read decrypts the file and parses it, and falls back to an empty map, creating the
 * file if a probe finds it missing. An edit changes the caller's map first, then fetches the
 * security key, reads and decrypts the stored file, and writes the changed text back with the
 * state that was read. Observations take a shorter path: their body is built from the caller's
 * maps and handed on to be encrypted and written.
 */
#include "models/common/profile_requests.h"

#include "common/models_logging.h"
#include "common/pod_request.h"
#include "models/common/enc_requests.h"
#include "models/common/pod_layout.h"
#include "models/common/rest_api.h"
#include "models/main/ontology.h"
#include "models/rdf/readers.h"

namespace models {

using detail::guarded;

namespace {

QString profileUrl(const QString &webId) {
    return layout::podUrl(webId, layout::path(layout::folder::personal, layout::file::profile));
}

// Makes the empty envelope of a missing profile; the empty map in every case.
QFuture<OrderedMap<QString>> createMissingProfile(const solid_oidc::AuthData &authData,
                                                  const QString &webId, const QString &podName) {
    // Throws when the login record is incomplete. The caller runs this inside a continuation, so
    // the exception ends up in the future it returned.
    const RsaInfoAccessToken credentials = getRsaInfoAccessToken(authData);
    const QString url = profileUrl(webId);
    return checkResourceExistsNew(url, credentials.accessToken, makeProof(credentials, url, "GET"),
                                  true)
        .then([=](const QString &answer) {
            // Creates the file on a clear "not there" alone. A file that exists but cannot be
            // read, or a probe answered with 403 or 500, leaves the pod as it is.
            if (answer != QLatin1String(word::notExist))
                return QtFuture::makeReadyFuture(OrderedMap<QString>());
            return createItem(true, QLatin1String(layout::file::profile),
                              genEncPrivateProfileFileBody(podName), webId, authData,
                              QLatin1String(layout::folder::personal), true,
                              QStringLiteral("text/turtle"))
                .then([](const QString &) { return OrderedMap<QString>(); });
        })
        .unwrap();
}

} // namespace

QFuture<OrderedMap<QString>>
fetchPrivateProfileData(KeyStore &store, const QString &fileUrl, const QString &webId,
                        const solid_oidc::AuthData &authData, const QString &podName,
                        const SecureKey &holder, const std::optional<IndKeysRead> &keys,
                        const HttpTransport &transport) {
    // Takes over the read of the key file that the caller already has, and starts one of its own
    // when there is none.
    return readIndEncFile(store, fileUrl, QLatin1String(layout::file::profile), authData, webId,
                          holder, keys ? *keys : IndKeysRead(authData, webId, transport),
                          transport)
        .then([=](const QString &text) {
            // A ReaderError alone leads on to the probe below; another exception passes into the
            // future. The text by itself does not tell a missing file from a damaged one, which is
            // why the probe must follow.
            try {
                return QtFuture::makeReadyFuture(HealthData(text).getVcardInfo());
            } catch (const ReaderError &error) {
                qCWarning(lcModels).noquote()
                    << "the private profile cannot be read:" << logText(error.what());
            }
            return createMissingProfile(authData, webId, podName);
        })
        .unwrap();
}

QFuture<QString> updatePrivateProfile(KeyStore &store, OrderedMap<QString> &profile,
                                      const QString &key, const QString &value,
                                      const solid_oidc::AuthData &authData, const QString &webId,
                                      const SecureKey &holder, const HttpTransport &transport) {
    // Happens before anything is sent, and is not taken back here when the write fails later.
    profile.insert(key, value);
    return guarded<QString>([&] {
        // The continuations may run after this function has returned, so they capture this copy
        // and not the caller's reference.
        const OrderedMap<QString> map = profile;
        const QString issuer = accessTokenIssuer(authData.accessToken);
        const QString url = profileUrl(webId);
        return getSecureKeyPlain(store, holder, webId)
            .then([=](const QString &securityKey) {
                return readEncFileState(authData, webId, url, QLatin1String(layout::file::profile),
                                        transport)
                    .then([=](const EncFileState &state) {
                        // An empty result has two meanings: nothing is stored yet, or the envelope
                        // has a value that did not open. The check below keeps them apart, since
                        // taking the second for the first would replace the stored profile with
                        // one built from the map.
                        const QString stored =
                            decryptIndKeyFile(state.envelope, state.entry, securityKey);
                        if (stored.isEmpty() && state.envelope.hasValue())
                            throw KeyError(QStringLiteral(
                                "The stored profile cannot be opened; nothing was written."));
                        // The captured map is const inside this continuation, so the edit gets a
                        // copy that it may change.
                        OrderedMap<QString> edited = map;
                        // A blank record (a file started without a body) holds no profile yet.
                        const QString body = updatePrivateProfileBody(
                            edited, key, value, stored.trimmed().isEmpty() ? QString() : stored,
                            issuer);
                        // Uses the same state the text was decrypted from, so the new body and the
                        // version it builds on belong together.
                        return writeEncFile(state, body, securityKey, authData, transport);
                    })
                    .unwrap();
            })
            .unwrap();
    });
}

QFuture<QString> updateObservation(KeyStore &store, const QString &webId,
                                   const solid_oidc::AuthData &authData,
                                   const OrderedMap<QString> &profileInfo,
                                   const OrderedMap<QString> &newValues,
                                   const OrderedMap<QString> &history, const SecureKey &holder,
                                   const HttpTransport &transport) {
    // The lambda captures by reference, which holds because guarded() runs it before returning. It
    // also turns the throw below into a failed future.
    return guarded<QString>([&] {
        // Tests for the key alone, so a name that is present but empty passes.
        if (!profileInfo.contains(QStringLiteral("name")))
            throw PodError(QStringLiteral("The profile holds no name."));
        // The old values come from the history argument and are not read from the pod here, so the
        // caller must pass a history that is current.
        const QString body =
            genMyCollectiveObsBody(history, newValues, profileInfo.value(QStringLiteral("name")));
        const QString url = layout::podUrl(
            webId, layout::path(layout::folder::medical, layout::file::observations));
        return updatePrivateEncFile(store, body, authData, webId, url,
                                    QLatin1String(layout::file::observations), holder, transport);
    });
}

} // namespace models
