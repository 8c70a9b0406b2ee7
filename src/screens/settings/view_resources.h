#pragma once

#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

// The Sharing tab of the settings screen: the resources shared by and with the patient.
class ViewResources : public QWidget {
    Q_OBJECT
public:
    ViewResources(AuthDataPtr authData, QString webId, QWidget *parent = nullptr);

private:
    AuthDataPtr m_authData;
    QString m_webId;
};

} // namespace plovar
