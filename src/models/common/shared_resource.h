#pragma once

#include "models/common/http_client.h"

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>

// Reading a resource that another pod shares with the patient, by the
// address the patient types. The login's token and proof go only to the
// patient's own pod server; anything else is read as anyone would read it.
namespace models {

enum class SharedAccess {
    Refused,   // no https address with a host (plain http only to a loopback host)
    WithLogin, // on the origin of the patient's pod: sent with the token and a proof
    Anonymous, // on another origin: sent without credentials
};

// The largest shared resource that is read, in MiB.
inline constexpr int maxSharedResourceMiB = 1;

// How the address may be read for the patient of the WebID. Blanks around
// the address are ignored.
SharedAccess sharedResourceAccess(const QString &address, const QString &webId);

struct SharedResourceText {
    int status = 0; // the HTTP status of the answer
    QString text;   // the body when the status is 200, else ""
};

// Reads the address as sharedResourceAccess says: a GET with a fresh proof
// on the pod's origin, or with no credentials elsewhere. Fails with
// PodError("Please enter a valid resource url!") for a refused address,
// before sending anything, and with TransportError when no answer comes or
// the answer is larger than maxSharedResourceMiB.
QFuture<SharedResourceText> fetchSharedResource(const solid_oidc::AuthData &authData,
                                                const QString &webId, const QString &address);

} // namespace models
