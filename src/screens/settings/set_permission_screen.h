#pragma once

#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

// The permission page of the main screen: in the mode "log" the permission
// log, in any other the page that reads a shared resource by its address.
class SetPermissionScreen : public QWidget {
    Q_OBJECT
public:
    SetPermissionScreen(AuthDataPtr authData, QString webId, QString mode,
                        SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    QString mode() const { return m_mode; }
    QWidget *content() const { return m_content; }

private:
    QString m_mode;
    QWidget *m_content;
};

} // namespace plovar
