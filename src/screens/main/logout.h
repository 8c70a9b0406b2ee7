#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <QFuture>

class QObject;

namespace plovar {

// The logout of the app's screens (the first-run form, the profile page, the
// key input), in order: the security key stored under the WebID and the
// master key are removed (the remember flag stays), the login's logout address is opened in the
// browser and waited for, and the settings tab index and the medical data
// list are reset. The caller then replaces its route by a new login screen.
// Fails, with the steps after it undone, when the key store or the browser
// fails ("Could not launch ..."). Continuations run on the context's thread.
QFuture<void> logOut(const AuthDataPtr &authData, const QString &webId,
                     const ShellServices &services, QObject *context);

} // namespace plovar
