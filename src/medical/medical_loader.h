#pragma once

// What one tab page of the medical page reads and what it derives from it.

#include "medical/medical_records.h"
#include "screens/health/health_series.h"
#include "shell/signed_in.h"

#include <models/common/ordered_map.h>
#include <models/rdf/medical_data.h>

#include <QFuture>
#include <QString>

namespace models {
class AppState;
}

namespace plovar {

// The four decrypted medical files, each "" when it is not there or does not open.
struct MedicalTexts {
    QString communicare;
    QString profile;
    QString observations;
    QString bloodGlucose;
};

// Reads communicare.ttl, profile.ttl, observations.ttl and blood-glucose.ttl
// at once and waits for all four. Fails when there is no login, and with the
// failure of a read that failed other than by a missing file (404).
QFuture<MedicalTexts> loadMedicalTexts(const AuthDataPtr &authData, const QString &webId,
                                       const SecureKeyHolder &secureKeyObject);

// What the four texts give, read on any thread: everything but what the app
// state holds.
struct MedicalPageParts {
    models::OrderedMap<QString> profileInfo;
    models::EntryMap appointments;
    models::EntryMap medications;
    models::OrderedMap<QString> observations;
    models::BloodGlucoseMap bloodGlucose;
    QString bloodGlucoseText;
    // The clinic record's maps, when they were asked for and the text is a record.
    std::optional<models::MedicalInfo> medicalInfo;
    // What the Charts tab shows, when it was asked for, and the clinic series
    // it was derived from.
    std::optional<HealthProgressData> charts;
    models::SeriesMap chartsSeries;
};

// What the Charts tab shows, derived with the parts: for the HbA1c unit, from
// the clinic record's series when its maps are read, else from these series
// (the app state's).
struct ChartsRequest {
    bool hba1cPercent = false;
    models::SeriesMap series;
};

// Reads the texts; withMedicalInfo also reads the clinic record's maps (for an
// app state whose medical data list is still empty); with a charts request
// also derives the Charts tab, its charts' models included. Touches no shared
// state.
MedicalPageParts readMedicalPageParts(const MedicalTexts &texts, bool withMedicalInfo,
                                      const std::optional<ChartsRequest> &charts = std::nullopt);
// The same on a worker thread, so that a year of records never keeps the
// window waiting.
QFuture<MedicalPageParts>
readMedicalPagePartsInBackground(MedicalTexts texts, bool withMedicalInfo,
                                 std::optional<ChartsRequest> charts = std::nullopt);

// What the tab pages are given, worked out from the texts.
struct MedicalPageData {
    models::OrderedMap<QString> profileInfo; // the profile summary
    models::EntryMap appointments;
    models::EntryMap medications;
    models::OrderedMap<QString> observations;
    models::BloodGlucoseMap bloodGlucose;
    QString bloodGlucoseText;
    models::RecordMap clinicalMeasures; // the medical data list's first map, or empty
    models::SeriesMap series;           // its third map, or empty
    bool hasMedicalData = false;        // whether the list holds its maps
    // The Charts tab derived from these data, when the parts hold it.
    std::optional<HealthProgressData> charts;
};

// On the window's thread: fills the app's medical data list from the parts'
// clinic maps when the list is (still) empty, then gives the page data.
MedicalPageData completeMedicalPageData(MedicalPageParts parts, models::AppState &state);

// Both steps at once: fills the app's medical data list from the clinic text
// when it is empty, then derives the page data. A clinic text that is not
// Turtle gives no appointments or medications; an unreadable observations text
// no observations.
MedicalPageData deriveMedicalPageData(const MedicalTexts &texts, models::AppState &state);

} // namespace plovar
