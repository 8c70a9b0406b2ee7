#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <QFuture>

class QObject;

namespace plovar {

// The logout of the app's screens (the first-run form, the profile page, the
// key input), in order: the security key stored under the WebID and the
// master key are removed (the remember flag stays), the login's logout address is opened in the
// browser and waited for, and everything the app holds for the account is
// dropped: every app state value goes back to its start (tab indexes, the
// update listing, the medical data list, the diary's answers, the profile
// map, the flags), with the login road's reads not yet taken, the picture
// cache and the avatar's local copy. The caller then replaces its route by a
// new login screen.
// Fails, with the steps after it undone, when the key store or the browser
// fails ("Could not launch ..."). Continuations run on the context's thread.
QFuture<void> logOut(const AuthDataPtr &authData, const QString &webId,
                     const ShellServices &services, QObject *context);

} // namespace plovar

namespace plovar {

// A login of the WebID has succeeded. When the app still holds the values of
// another account (its login expired and another logged in without a
// logout), they are dropped as a logout drops them, and so is the master key
// in the key store's shared entry ("encKey"), which belongs to no account
// and which a logout removes; then the values held are the WebID's. A new
// login of the same account keeps them, as the expiry does. At the first
// login of a run the entry stays only when it is the WebID's own
// (models::removeMasterKeyOfOthers): one left by another account before the
// app started goes too. A key store that fails to read or remove the entry
// is logged, and the login goes on.
QFuture<void> enterAccount(const QString &webId);

// LOGOUT as the app's screens finish it: logOut, and when the browser step
// fails or the server has no logout page (the key entry is removed by then),
// everything the app holds for the account is dropped all the same,
// so that the patient always leaves for the login screen. Answers "" when
// everything went, else what to tell the patient there. Fails only when the
// key store fails; nothing else has been done then.
QFuture<QString> logOutInApp(const AuthDataPtr &authData, const QString &webId,
                             const ShellServices &services, QObject *context);

} // namespace plovar
