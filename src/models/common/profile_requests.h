#pragma once

// The pod calls on the private profile and the observations, both encrypted
// data files (see enc_requests.h).

#include "models/common/enc_requests.h"
#include "models/common/http_client.h"
#include "models/common/key_store.h"
#include "models/common/ordered_map.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>

#include <optional>

namespace models {

// The private profile as vCard local name -> value, with "name" for the FOAF
// name; the empty map when the file cannot be read or opened. When the
// opened text cannot be read line by line and the file does not exist, a
// new empty envelope named podName is made (PUT). Fails only when that
// probe or creation fails. keys, when given, is the page load's read of
// ind-keys.ttl; the file is read through transport.
QFuture<OrderedMap<QString>>
fetchPrivateProfileData(KeyStore &store, const QString &fileUrl, const QString &webId,
                        const solid_oidc::AuthData &authData, const QString &podName,
                        const SecureKey &holder, const std::optional<IndKeysRead> &keys = {},
                        const HttpTransport &transport = sendRequest);

// A profile edit: sets profile[key] = value at once, then reads the stored
// profile (with its ETag), changes that one value in it, and writes it back
// as writeEncFile does. Every other stored value stays as it was, also those
// the profile map lacks; a profile with nothing stored yet is built from the
// map. Fails as writeEncFile does, with KeyError when the stored profile
// holds a value that does not open (nothing is written), and with
// std::runtime_error when the stored text is not a profile that can be
// edited.
QFuture<QString> updatePrivateProfile(KeyStore &store, OrderedMap<QString> &profile,
                                      const QString &key, const QString &value,
                                      const solid_oidc::AuthData &authData, const QString &webId,
                                      const SecureKey &holder,
                                      const HttpTransport &transport = sendRequest);

// Adds the new values to the stored histories and writes the observations
// (updatePrivateEncFile). Fails with PodError when profileInfo has no "name".
QFuture<QString> updateObservation(KeyStore &store, const QString &webId,
                                   const solid_oidc::AuthData &authData,
                                   const OrderedMap<QString> &profileInfo,
                                   const OrderedMap<QString> &newValues,
                                   const OrderedMap<QString> &history, const SecureKey &holder,
                                   const HttpTransport &transport = sendRequest);

} // namespace models
