// What the Updates tab tests on a pod share.
#pragma once

#include "screens/settings/data_update.h"
#include "screens/settings/data_update_screen.h"
#include "shell/signed_in.h"
#include "utils/navigator.h"

#include <QSignalSpy>

namespace plovar::test {

// A new Updates tab alone on the window's route stack, once its list has
// loaded (null when it did not within 30 seconds).
inline DataUpdate *openUpdatesTab(Navigator *navigator, const MainScreenArgs &signedIn) {
    auto *screen =
        new DataUpdateScreen(signedIn.authData, signedIn.webId, signedIn.secureKeyObject);
    QSignalSpy loaded(screen, &DataUpdateScreen::loaded);
    navigator->resetAll(screen);
    if (!loaded.wait(30000))
        return nullptr;
    return screen->page();
}

} // namespace plovar::test
