#include "medical/medical_loader.h"

#include "medical/medical_log.h"
#include "shell/secure_storage.h"

#include <models/common/background_work.h>
#include <models/common/enc_requests.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/providers/app_state.h>
#include <models/rdf/readers.h>

#include <QList>

#include <stdexcept>

namespace plovar {

namespace {

using namespace models::layout;

QFuture<QString> read(const AuthDataPtr &authData, const QString &webId,
                      const SecureKeyHolder &holder, const models::IndKeysRead &keys,
                      const char *folderPath, const char *name) {
    return models::readIndEncFile(secureStorage(), podUrl(webId, path(folderPath, name)),
                                  QLatin1String(name), *authData, webId,
                                  holder ? *holder : SecureKey{}, keys);
}

} // namespace

QFuture<MedicalTexts> loadMedicalTexts(const AuthDataPtr &authData, const QString &webId,
                                       const SecureKeyHolder &secureKeyObject) {
    if (!authData)
        return QtFuture::makeExceptionalFuture<MedicalTexts>(
            std::make_exception_ptr(std::runtime_error("Not signed in.")));
    // The four files and ind-keys.ttl, all at once: one read of the key file
    // serves the four.
    const models::IndKeysRead keys(*authData, webId);
    QList<QFuture<QString>> reads = {
        read(authData, webId, secureKeyObject, keys, folder::medical, file::communicare),
        read(authData, webId, secureKeyObject, keys, folder::personal, file::profile),
        read(authData, webId, secureKeyObject, keys, folder::medical, file::observations),
        read(authData, webId, secureKeyObject, keys, folder::medical, file::bloodGlucose),
    };
    return QtFuture::whenAll(reads.begin(), reads.end())
        .then([](const QList<QFuture<QString>> &done) {
            // A file that is not there reads as ""; a read that failed fails
            // the load with its failure (result() raises it).
            return MedicalTexts{done.at(0).result(), done.at(1).result(), done.at(2).result(),
                                done.at(3).result()};
        });
}

namespace {

// The clinic record's entries and, when asked for, its maps: the longest of
// the reads.
MedicalPageParts readClinicParts(const QString &communicare, bool withMedicalInfo) {
    MedicalPageParts parts;
    // One parse of the clinic record serves its entries and its maps.
    models::ClinicRecord clinic = models::readClinicRecord(communicare, withMedicalInfo);
    parts.appointments = std::move(clinic.entries.appointments);
    parts.medications = std::move(clinic.entries.medications);
    parts.medicalInfo = std::move(clinic.info);
    return parts;
}

// Everything but the clinic record.
MedicalPageParts readOtherParts(const MedicalTexts &texts) {
    MedicalPageParts parts;
    parts.profileInfo = profileSummary(texts.profile);
    try {
        parts.observations = models::HealthData(texts.observations).getVcardInfo();
    } catch (const models::ReaderError &error) {
        qCWarning(lcMedical) << "observations not read:" << error.what();
    }
    parts.bloodGlucose = models::fetchBloodSugarData(texts.bloodGlucose);
    parts.bloodGlucoseText = texts.bloodGlucose;
    return parts;
}

// The clinic record's parts joined to the others, then the Charts tab derived
// from them when it was asked for.
MedicalPageParts joinedParts(MedicalPageParts others, MedicalPageParts clinic,
                             const std::optional<ChartsRequest> &charts) {
    MedicalPageParts parts = std::move(others);
    parts.appointments = std::move(clinic.appointments);
    parts.medications = std::move(clinic.medications);
    parts.medicalInfo = std::move(clinic.medicalInfo);
    if (charts) {
        parts.chartsSeries = parts.medicalInfo ? parts.medicalInfo->series : charts->series;
        // The tab shows its charts only with observations and clinic series.
        if (!parts.observations.isEmpty() && !parts.chartsSeries.isEmpty()) {
            parts.charts = deriveHealthProgress(parts.profileInfo, parts.chartsSeries,
                                                parts.observations, charts->hba1cPercent);
            prepareChartModels(*parts.charts);
        }
    }
    return parts;
}

} // namespace

MedicalPageParts readMedicalPageParts(const MedicalTexts &texts, bool withMedicalInfo,
                                      const std::optional<ChartsRequest> &charts) {
    return joinedParts(readOtherParts(texts), readClinicParts(texts.communicare, withMedicalInfo),
                       charts);
}

QFuture<MedicalPageParts> readMedicalPagePartsInBackground(MedicalTexts texts, bool withMedicalInfo,
                                                           std::optional<ChartsRequest> charts) {
    // The clinic record on one worker, the other files beside it on another.
    // The join waits for each through its own future, whose hand-over
    // between threads is locked (whenAll's count does not order it), and
    // runs on a worker too.
    QFuture<MedicalPageParts> others =
        models::runInBackground([texts] { return readOtherParts(texts); });
    return models::runInBackground([communicare = std::move(texts.communicare), withMedicalInfo] {
               return readClinicParts(communicare, withMedicalInfo);
           })
        .then([others, charts = std::move(charts)](MedicalPageParts clinic) mutable {
            // A read that failed fails the whole.
            return others
                .then([clinic = std::move(clinic), charts](MedicalPageParts read) mutable {
                    return models::runInBackground(
                        [read = std::move(read), clinic = std::move(clinic), charts]() mutable {
                            return joinedParts(std::move(read), std::move(clinic), charts);
                        });
                })
                .unwrap();
        })
        .unwrap();
}

MedicalPageData completeMedicalPageData(MedicalPageParts parts, models::AppState &state) {
    MedicalPageData data;
    data.profileInfo = std::move(parts.profileInfo);
    data.appointments = std::move(parts.appointments);
    data.medications = std::move(parts.medications);
    data.observations = std::move(parts.observations);
    data.bloodGlucose = std::move(parts.bloodGlucose);
    data.bloodGlucoseText = std::move(parts.bloodGlucoseText);

    // Another page may have filled the list while these parts were read.
    if (state.medicalDataInfo().isEmpty() && parts.medicalInfo)
        models::appendMedicalInfo(*parts.medicalInfo, state);
    const QVariantList &list = state.medicalDataInfo();
    data.hasMedicalData = list.size() >= 3;
    if (data.hasMedicalData) {
        data.clinicalMeasures = list.at(0).value<models::RecordMap>();
        data.series = list.at(2).value<models::SeriesMap>();
        // Derived from other series, the charts would not match the page's.
        if (parts.charts && parts.chartsSeries == data.series)
            data.charts = std::move(parts.charts);
    }
    return data;
}

MedicalPageData deriveMedicalPageData(const MedicalTexts &texts, models::AppState &state) {
    return completeMedicalPageData(readMedicalPageParts(texts, state.medicalDataInfo().isEmpty()),
                                   state);
}

} // namespace plovar
