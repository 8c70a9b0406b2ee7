#pragma once

#include "screens/settings/setting_screen.h"
#include "shell/signed_in.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace plovar {

class AudioExplanation;
class KeySubmission;

// The security key input: the "Secure" tab of the settings screen, and its
// only tab ("App") while the key is not valid. It shows whether the key in
// use is valid, takes a key and whether to remember it on this device, checks
// it against the pod and moves on: to the home page when it matches, to a new
// settings screen with the key input alone when it does not. A key that opens
// only part of the pod, and a check that cannot be made, are told in a dialog
// over the page, which stays. It also shows
// the WebID and offers LOGOUT. The remember box shows the remember flag as
// given, or else as stored (unticked until the store answers, and when it
// holds none).
class EncryptionKeyInput : public QWidget {
    Q_OBJECT
public:
    EncryptionKeyInput(KeyValidNotifier *keyValid, KeyTextController keyText, QString webId,
                       AuthDataPtr authData, SecureKeyHolder secureKeyObject,
                       std::optional<bool> rememberKey, bool afterFailedAttempt = false,
                       QWidget *parent = nullptr);

    KeySubmission *submission() const { return m_submission; }
    AudioExplanation *audio() const { return m_audio; }
    QLineEdit *keyField() const { return m_field; }
    QCheckBox *rememberBox() const { return m_remember; }
    QLabel *statusLine() const { return m_status; }

    // The status line; after a key that did not open the pod it says so.
    static QString statusText(std::optional<bool> keyValid, bool afterFailedAttempt = false);

public slots:
    void submit();
    void logout();

private:
    void showStatus();
    void onChecked(bool valid, const QString &keyInForce);

    QPointer<KeyValidNotifier> m_keyValid;
    KeyTextController m_keyText;
    QString m_webId;
    AuthDataPtr m_authData;
    SecureKeyHolder m_holder;
    KeySubmission *m_submission;
    QPointer<QDialog> m_logoutBusy;
    AudioExplanation *m_audio;
    QLabel *m_status = nullptr;
    QLineEdit *m_field = nullptr;
    QCheckBox *m_remember = nullptr;
    bool m_afterFailedAttempt = false;
    bool m_rememberTouched = false; // the patient ticked or unticked the box
};

} // namespace plovar
