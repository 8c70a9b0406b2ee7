#pragma once

#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

// The Log tab of the settings screen: who was given access to what, by date.
class PermissionLog : public QWidget {
    Q_OBJECT
public:
    PermissionLog(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                  QWidget *parent = nullptr);

private:
    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
};

} // namespace plovar
