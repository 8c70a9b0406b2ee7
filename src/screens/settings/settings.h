#pragma once

#include "shell/signed_in.h"

#include <models/common/key_store.h>

#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;

namespace plovar {

class KeyChangeFlow;

// The "Settings" tab, headed "App Settings": the change of the security key.
// The patient gives the current key and the new one twice; once the current
// key has been checked against the pod and the change confirmed, every key
// that the pod keeps under the master key is wrapped anew for the new key.
// It also shows the WebID.
class Settings : public QWidget {
    Q_OBJECT
public:
    Settings(models::KeyStore &store, QString webId, AuthDataPtr authData,
             SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    KeyChangeFlow *flow() const { return m_flow; }

public slots:
    void changeKey();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void askConfirmation();
    void closeBusyDialog();
    void openSettings();
    void fitTitle();

    QString m_webId;
    AuthDataPtr m_authData;
    SecureKeyHolder m_holder;
    KeyChangeFlow *m_flow;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_repeat = nullptr;
    QLabel *m_title = nullptr;
    QPointer<QDialog> m_busy;
};

} // namespace plovar
