#include "screens/settings/view_resources.h"

#include <QLabel>
#include <QVBoxLayout>

namespace plovar {

ViewResources::ViewResources(AuthDataPtr authData, QString webId, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId)) {
    setObjectName(QStringLiteral("viewResources"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("This page is not part of this build yet."), this));
}

} // namespace plovar
