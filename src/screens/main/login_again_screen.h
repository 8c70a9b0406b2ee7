#pragma once

#include "shell/signed_in.h"

#include <QWidget>

class QPushButton;

namespace plovar {

class TopHeader;

// Tells the patient that the login has expired and leads back to a new login
// screen. Nothing is cleared: no state value, stored key or remember flag
// changes, and no logout address is opened.
class LoginAgainScreen : public QWidget {
    Q_OBJECT
public:
    LoginAgainScreen(AuthDataPtr authData, QString webId, QWidget *parent = nullptr);

    QPushButton *loginAgainButton() const { return m_button; }
    TopHeader *header() const { return m_header; }

public slots:
    // Replaces the current route by a new login screen.
    void loginAgain();

private:
    AuthDataPtr m_authData;
    QString m_webId;
    QPushButton *m_button;
    TopHeader *m_header;
};

} // namespace plovar
