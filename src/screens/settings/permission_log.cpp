#include "screens/settings/permission_log.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plovar {

PermissionLog::PermissionLog(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                             QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_secureKeyObject(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("permissionLog"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("This page is not part of this build yet."), this));
}

} // namespace plovar
