#pragma once

// The plain Turtle bodies of the private profile and the observations, the
// encrypted-file envelope they are stored in, and the profile edit. Every
// typed value is written as an escaped Turtle string, so quotes, backslashes
// and line breaks in it cannot change the document.

#include "models/common/ordered_map.h"

#include <QString>

#include <optional>

namespace solid_oidc {
struct AuthData;
}

namespace models {

// The private profile body for a profile map (the first-run form's values or
// the profile map of the app). issuer: the "iss" claim of the access token.
QString genPrivateProfileBody(const OrderedMap<QString> &profile, const QString &issuer);
// The same, with the issuer read from the login's access token (its payload
// is decoded without a signature check). Throws std::runtime_error when the
// token cannot be decoded or has no "iss" claim.
QString genPrivateProfileBody(const OrderedMap<QString> &profile,
                              const solid_oidc::AuthData &authData);
// The "iss" claim of an access token; throws std::runtime_error without one.
QString accessTokenIssuer(const QString &accessToken);

// A profile edit: the stored plain profile body with the value of one profile
// key changed, every other stored line kept as it was (also those of keys the
// profile map lacks). A key the body does not hold gets its line after ":me";
// a key that is no profile value ("picUrl", "org", "loc") leaves the body as
// it is. Throws std::runtime_error when the stored text is not a profile body
// that can be edited; nothing is then to be written.
QString editPrivateProfileBody(const QString &storedBody, const QString &key, const QString &value);

// Sets profile[key] = value and answers the body to store: the stored body
// edited, or, when nothing is stored yet (the empty text), the body built
// from the profile map.
QString updatePrivateProfileBody(OrderedMap<QString> &profile, const QString &key,
                                 const QString &value, const QString &storedBody,
                                 const QString &issuer);

// The patient id of a pod account name ("given-family"), from the
// deployment's table; nothing when the name is not in it.
std::optional<QString> podAccountPatientId(const QString &accountName);

// The encrypted-file envelope: title, IV and ciphertext (Base64) and the
// patient's name under ":me".
QString encryptedFileEnvelope(const QString &title, const QString &iv, const QString &cipher,
                              const QString &name);
// The envelope of a new, empty private profile.
QString genEncPrivateProfileFileBody(const QString &name);

// The observations body. history and newValues hold "Height", "Weight",
// "WaistCircumference", "SmokingStatus" and "TimeStamp"; each new history is
// the stored one, "," and the new value (the new value alone when nothing is
// stored).
QString genMyCollectiveObsBody(const OrderedMap<QString> &history,
                               const OrderedMap<QString> &newValues, const QString &name);
// The five histories that body holds, in the same order and by the same rule.
OrderedMap<QString> observationHistories(const OrderedMap<QString> &history,
                                         const OrderedMap<QString> &newValues);

// The initial plain text of observations.ttl.
QString observationsTemplate();
// The initial plain text of blood-glucose.ttl: its prefix lines.
QString bloodGlucoseTemplate();

} // namespace models
