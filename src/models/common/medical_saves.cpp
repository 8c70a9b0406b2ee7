/*
 * Saves measurements by reading a file, building the new record on it and writing it back. Both
 * public functions go through readThenWrite, which gets the security key, reads the file and opens
 * its record, then calls the given lambda. The file state from that read is passed on to
 * writeEncFile together with the new body, so the read and the write belong to one version of the
 * file.
 */
#include "models/common/medical_saves.h"

#include "common/pod_request.h"
#include "models/common/enc_requests.h"
#include "models/common/pod_layout.h"
#include "models/main/ontology.h"
#include "models/rdf/readers.h"

namespace models {

using detail::guarded;

namespace {

// The record of a file read for a write; fails when the file holds a value
// that does not open, so that nothing is built on a record that was not read.
QString storedRecord(const EncFileState &state, const QString &securityKey) {
    // An empty result has two meanings: with no value in the envelope there is no record yet, and
    // the save starts from nothing; with a value there, decryption failed, and going on would
    // replace the patient's data with the new entries alone.
    const QString stored = decryptIndKeyFile(state.envelope, state.entry, securityKey);
    if (stored.isEmpty() && state.envelope.hasValue())
        throw KeyError(QStringLiteral("The stored record cannot be opened; nothing was written."));
    return stored;
}

// Reads the file for a write and hands its state and record to `write`.
template<typename T, typename Write>
QFuture<T> readThenWrite(KeyStore &store, const solid_oidc::AuthData &authData,
                         const QString &webId, const SecureKey &holder, const char *fileName,
                         const HttpTransport &transport, Write write) {
    // The steps run one after another, and a failure in one skips the rest, so `write` runs only
    // with a key and an opened record. The lambdas copy what they use because they run after this
    // function has returned. fileName is copied as a bare pointer and must therefore point to text
    // that outlives the read, such as a layout constant.
    const QString url = layout::podUrl(webId, layout::path(layout::folder::medical, fileName));
    return getSecureKeyPlain(store, holder, webId)
        .then([=](const QString &securityKey) {
            return readEncFileState(authData, webId, url, QLatin1String(fileName), transport)
                .then([=](const EncFileState &state) {
                    return write(state, storedRecord(state, securityKey), securityKey);
                })
                .unwrap();
        })
        .unwrap();
}

} // namespace

QFuture<QString> saveBloodGlucoseReadings(KeyStore &store, const solid_oidc::AuthData &authData,
                                          const QString &webId, const SecureKey &holder,
                                          const QList<GlucoseReading> &readings,
                                          const GlucoseSaveTime &time,
                                          const HttpTransport &transport) {
    return guarded<QString>([&] {
        return readThenWrite<QString>(
            store, authData, webId, holder, layout::file::bloodGlucose, transport,
            [=](const EncFileState &state, const QString &stored, const QString &securityKey) {
                // An exception thrown while the body is built leaves the pod's file as it was,
                // since the write comes after it.
                const QString body = addBloodGlucoseRecords(stored, readings, webId, time);
                return writeEncFile(state, body, securityKey, authData, transport);
            });
    });
}

QFuture<OrderedMap<QString>>
appendObservation(KeyStore &store, const QString &webId, const solid_oidc::AuthData &authData,
                  const OrderedMap<QString> &profileInfo, const OrderedMap<QString> &newValues,
                  const OrderedMap<QString> &fallback, const SecureKey &holder,
                  const HttpTransport &transport) {
    return guarded<OrderedMap<QString>>([&] {
        // Checked before the read starts, so a profile without a name costs no request.
        if (!profileInfo.contains(QStringLiteral("name")))
            throw PodError(QStringLiteral("The profile holds no name."));
        const QString name = profileInfo.value(QStringLiteral("name"));
        return readThenWrite<OrderedMap<QString>>(
            store, authData, webId, holder, layout::file::observations, transport,
            [=](const EncFileState &state, const QString &stored, const QString &securityKey) {
                // Blank text stands for a file without a record; it skips the parser, and every
                // history then comes from the fallback.
                const OrderedMap<QString> read = stored.trimmed().isEmpty()
                                                     ? OrderedMap<QString>()
                                                     : HealthData(stored).getVcardInfo();
                OrderedMap<QString> history;
                for (const QString &key : newValues.keys()) {
                    // A missing key reads as an empty string, so missing and empty histories are
                    // treated alike. For a saved key, a stored "A" wins over a fallback "B"; a
                    // stored "" gives way to "B".
                    const QString value = read.value(key);
                    history.insert(key, value.isEmpty() ? fallback.value(key) : value);
                }
                // Worked out from the same history and new values as the body, and answered only
                // once the write has succeeded, in place of the write's own text.
                const OrderedMap<QString> written = observationHistories(history, newValues);
                return writeEncFile(state, genMyCollectiveObsBody(history, newValues, name),
                                    securityKey, authData, transport)
                    .then([written](const QString &) { return written; });
            });
    });
}

} // namespace models
