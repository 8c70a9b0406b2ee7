#pragma once

// The saves of the patient's own measurements: blood-glucose readings and
// the observations (height, weight, waist, smoking status). Each reads its
// file again just before it writes, builds the new record on what that read
// gave and writes on that read's version (If-Match), so a record is never
// built on a read that failed or on one someone else has since replaced.

#include "models/common/http_client.h"
#include "models/common/key_store.h"
#include "models/common/ordered_map.h"
#include "models/rdf/blood_glucose_record.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QList>
#include <QString>

namespace models {

// Adds the readings as new records of blood-glucose.ttl, after every record
// the pod holds. Answers "ok" when written. Fails before anything is sent
// with PodError when the file cannot be read, KeyError when its record does
// not open under the security key in force and ReaderError when the record is
// not Turtle; fails as writeEncFile does when the write is refused.
QFuture<QString> saveBloodGlucoseReadings(KeyStore &store, const solid_oidc::AuthData &authData,
                                          const QString &webId, const SecureKey &holder,
                                          const QList<GlucoseReading> &readings,
                                          const GlucoseSaveTime &time,
                                          const HttpTransport &transport = sendRequest);

// Appends the new values to the observation histories of observations.ttl and
// answers the histories written. The stored histories are those of the file as
// read just now; for a history the file does not hold (or holds empty), the one
// in `fallback` (what the page showed, the clinic's value among them) is
// extended instead. Fails as saveBloodGlucoseReadings does, and with PodError
// when profileInfo has no "name".
QFuture<OrderedMap<QString>>
appendObservation(KeyStore &store, const QString &webId, const solid_oidc::AuthData &authData,
                  const OrderedMap<QString> &profileInfo, const OrderedMap<QString> &newValues,
                  const OrderedMap<QString> &fallback, const SecureKey &holder,
                  const HttpTransport &transport = sendRequest);

} // namespace models
