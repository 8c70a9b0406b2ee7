#pragma once

#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

// The Updates tab of the settings screen: the clinic's update files waiting in the pod.
class DataUpdateScreen : public QWidget {
    Q_OBJECT
public:
    DataUpdateScreen(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                     QWidget *parent = nullptr);

private:
    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
};

} // namespace plovar
