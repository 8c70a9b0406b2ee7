/*
 * Chooses one of two pages from the mode string while the widget is built and lets that page fill
 * it to the edges. The mode is looked at only here, so a screen keeps its page for life, and the
 * page is a child that goes with it.
 */
#include "screens/settings/set_permission_screen.h"

#include "screens/settings/get_resource_url.h"
#include "screens/settings/permission_log.h"

#include <QVBoxLayout>

namespace plovar {

SetPermissionScreen::SetPermissionScreen(AuthDataPtr authData, QString webId, QString mode,
                                         SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_mode(std::move(mode)) {
    setObjectName(QStringLiteral("setPermissionScreen"));
    // Reads m_mode because the mode parameter has already been moved from.
    if (m_mode == QLatin1String("log"))
        m_content = new PermissionLog(std::move(authData), std::move(webId),
                                      std::move(secureKeyObject), this);
    else
        m_content = new GetResourceUrl(std::move(authData), std::move(webId),
                                       std::move(secureKeyObject), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
}

} // namespace plovar
