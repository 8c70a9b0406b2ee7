#pragma once

// What one tab page of the medical page reads and what it derives from it.

#include "medical/medical_records.h"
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
};

// Fills the app's medical data list from the clinic text when it is empty,
// then derives the page data. A clinic text that is not Turtle gives no
// appointments or medications; an unreadable observations text no observations.
MedicalPageData deriveMedicalPageData(const MedicalTexts &texts, models::AppState &state);

} // namespace plovar
