#pragma once

// The access control of the patient's pod. The app shares by writing Web
// Access Control documents (acl:Authorization), which a server that uses
// another kind of access control keeps as ordinary files: the clinic would
// then be shut out of what the patient shares, and nobody would know.

#include <solid_oidc/auth_data.h>

#include <QFuture>
#include <QString>

namespace models {

inline constexpr const char *accessControlNotSupported =
    "This pod's access control is not supported: its server does not use Web Access Control, so "
    "the app could not share your health record with the clinic. Nothing was written to your "
    "pod. Please use a pod on a server with Web Access Control.";

// Reads the pod root and then the access-control document that its answer
// names (Link rel="acl"; the root followed by ".acl" when none). Fails with
// PodError(accessControlNotSupported) when that document's answer calls it an
// access control resource of Access Control Policies (rel="type"), with
// PodError(aclElsewhereMessage) when the root names it on another origin (it
// is not read then), and with TransportError when a read gets no answer.
// Writes nothing.
QFuture<void> requireWebAccessControl(const solid_oidc::AuthData &authData, const QString &webId);

} // namespace models
