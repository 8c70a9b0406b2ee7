#include "medical/medical_loader.h"

#include "medical/medical_log.h"
#include "shell/secure_storage.h"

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
                      const SecureKeyHolder &holder, const char *folderPath, const char *name) {
    return models::readIndEncFile(secureStorage(), podUrl(webId, path(folderPath, name)),
                                  QLatin1String(name), *authData, webId,
                                  holder ? *holder : SecureKey{});
}

} // namespace

QFuture<MedicalTexts> loadMedicalTexts(const AuthDataPtr &authData, const QString &webId,
                                       const SecureKeyHolder &secureKeyObject) {
    if (!authData)
        return QtFuture::makeExceptionalFuture<MedicalTexts>(
            std::make_exception_ptr(std::runtime_error("Not signed in.")));
    QList<QFuture<QString>> reads = {
        read(authData, webId, secureKeyObject, folder::medical, file::communicare),
        read(authData, webId, secureKeyObject, folder::personal, file::profile),
        read(authData, webId, secureKeyObject, folder::medical, file::observations),
        read(authData, webId, secureKeyObject, folder::medical, file::bloodGlucose),
    };
    return QtFuture::whenAll(reads.begin(), reads.end())
        .then([](const QList<QFuture<QString>> &done) {
            // A file that is not there reads as ""; a read that failed fails
            // the load with its failure (result() raises it).
            return MedicalTexts{done.at(0).result(), done.at(1).result(), done.at(2).result(),
                                done.at(3).result()};
        });
}

MedicalPageData deriveMedicalPageData(const MedicalTexts &texts, models::AppState &state) {
    MedicalPageData data;
    data.profileInfo = profileSummary(texts.profile);
    try {
        const models::ApptMedData entries = models::extractApptMedData(texts.communicare);
        data.appointments = entries.appointments;
        data.medications = entries.medications;
    } catch (const std::exception &error) {
        qCDebug(lcMedical) << "clinic record without appointments or medications:" << error.what();
    }
    try {
        data.observations = models::HealthData(texts.observations).getVcardInfo();
    } catch (const models::ReaderError &error) {
        qCWarning(lcMedical) << "observations not read:" << error.what();
    }
    data.bloodGlucose = models::fetchBloodSugarData(texts.bloodGlucose);
    data.bloodGlucoseText = texts.bloodGlucose;

    if (state.medicalDataInfo().isEmpty())
        models::updateMedicalInfoMap(texts.communicare, state);
    const QVariantList &list = state.medicalDataInfo();
    data.hasMedicalData = list.size() >= 3;
    if (data.hasMedicalData) {
        data.clinicalMeasures = list.at(0).value<models::RecordMap>();
        data.series = list.at(2).value<models::SeriesMap>();
    }
    return data;
}

} // namespace plovar
