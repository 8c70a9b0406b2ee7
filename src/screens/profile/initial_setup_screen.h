#pragma once

#include "shell/signed_in.h"

#include <models/common/structure_check.h>

#include <QWidget>

class QStackedLayout;

namespace plovar {

class InitialSetupDesktop;

// The first-run setup page: runs the structure check when it is made and
// shows the loading view until it answers, then the form for what is
// missing. When the check fails it says so, with LOGOUT as the way on.
class InitialSetupScreen : public QWidget {
    Q_OBJECT
public:
    InitialSetupScreen(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                       QWidget *parent = nullptr);

    // The form, once the check has answered.
    InitialSetupDesktop *form() const { return m_form; }
    // Shows the form for what the check found missing.
    void loadedScreen(const models::MissingResources &missing);
    bool checkFailed() const { return m_failed; }

private:
    void showFailure(const QString &reason);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    QStackedLayout *m_stack;
    InitialSetupDesktop *m_form = nullptr;
    bool m_failed = false;
};

} // namespace plovar
