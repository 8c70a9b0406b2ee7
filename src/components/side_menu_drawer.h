#pragma once

#include "shell/signed_in.h"

#include <QString>

#include <functional>

class QWidget;

namespace plovar {

// Makes the page frame carry the side menu as its drawer (widgets/drawer.h):
// no control opens it, a drag from the frame's left edge does. The menu
// highlights the entry of the page name, if any; with active false its
// entries are grey and ignore taps. While enabled answers false (when given)
// the frame carries none.
void carrySideMenuDrawer(QWidget *frame, AuthDataPtr authData, QString webId, QString page,
                         bool active, SecureKeyHolder secureKeyObject,
                         std::function<bool()> enabled = {});

} // namespace plovar
