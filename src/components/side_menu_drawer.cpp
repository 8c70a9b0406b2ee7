/*
 * Hands carryDrawer a factory that builds a side menu from the session data captured here, along
 * with the enabled test.
 */
#include "components/side_menu_drawer.h"

#include "components/side_menu.h"
#include "widgets/drawer.h"

namespace plovar {

void carrySideMenuDrawer(QWidget *frame, AuthDataPtr authData, QString webId, QString page,
                         bool active, SecureKeyHolder secureKeyObject,
                         std::function<bool()> enabled) {
    carryDrawer(
        frame,
        [authData = std::move(authData), webId = std::move(webId), page = std::move(page), active,
         holder = std::move(secureKeyObject)]() -> QWidget * {
            // The captured values are copied, not moved, into the menu, so the factory can be
            // called again.
            auto *menu = new SideMenu(authData, webId, page, active, holder);
            menu->setAccessibleName(QStringLiteral("Side menu"));
            return menu;
        },
        std::move(enabled));
}

} // namespace plovar
