#pragma once

#include "shell/signed_in.h"

#include <QFuture>

class QWidget;

namespace plovar {

// The new-updates notice of the profile page's bell: "New Updates", "You have
// new updates from Communicare." and the buttons "Go to updates" and "Cancel"
// (a tap outside cancels too). "Go to updates" stores the settings tab 1 and
// replaces the page by the settings screen with the key counted as valid.
// The future finishes when the notice has closed.
QFuture<void> updateFileDialog(QWidget *context, const AuthDataPtr &authData, const QString &webId,
                               const SecureKeyHolder &secureKeyObject);

} // namespace plovar
