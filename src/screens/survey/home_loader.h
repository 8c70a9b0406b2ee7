#pragma once

#include "shell/signed_in.h"

#include <models/common/ordered_map.h>
#include <models/rdf/medical_data.h>

#include <QFuture>
#include <QString>

#include <optional>

namespace plovar {

// What the home page is built from: the four reads that run each time the
// page opens.
struct HomeData {
    QString profileDocument;                    // the WebID profile ("" when not there)
    models::OrderedMap<QString> privateProfile; // vCard local name -> value (empty when none)
    QString clinicText;                         // communicare.ttl opened ("" when none)
    // The newest update file's appointments and medications; with no update
    // file newer than the one the clinic record holds, the clinic record's.
    std::optional<models::ApptMedData> appointmentData;
};

// The pod name written into a private profile made for a pod without one: the
// WebID without the default server's address and "/profile/card#me" (a WebID
// on another server keeps its server in front).
QString homePodName(const QString &webId);

// Starts the four reads at once and answers when all have answered. A file
// that is not there (404) reads as its empty value; any other failure of a
// read fails the whole load with that read's failure (models::ReadError,
// TransportError, ...), so that the page can say why and read again. The
// updates folder's listing read here becomes the app state's (the bell).
QFuture<HomeData> loadHomeData(const MainScreenArgs &args);

// The patient ID of a name in the deployment's table, exact match, or the
// text that invites the patient to take part in the trial.
QString patientIdFor(const QString &name);

// The profile map of the app from the two profiles: 23 keys in their fixed
// order, "N/A" for a private value that is missing. webId is the base of
// relative addresses in the WebID profile.
models::OrderedMap<QString> buildProfData(const QString &profileDocument,
                                          const models::OrderedMap<QString> &privateProfile,
                                          const QString &webId);

// The keys the profile page needs, added with "N/A" where missing; present
// values stay as they are, also empty ones.
void ensureProfileDefaults(models::OrderedMap<QString> &profData);

} // namespace plovar
