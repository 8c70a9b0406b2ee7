#pragma once

#include "shell/signed_in.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace plovar {

// The page that reads a resource another pod shares with the patient: the
// patient types its address and VIEW shows its text as written. Only an
// https address with a host is read (plain http only on this machine); the
// login goes with the request only to the patient's own pod server.
class GetResourceUrl : public QWidget {
    Q_OBJECT
public:
    GetResourceUrl(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                   QWidget *parent = nullptr);

    QLineEdit *addressField() const { return m_address; }
    QPushButton *viewButton() const { return m_view; }

    static constexpr int contentBoxHeight = 400;

signals:
    // A press has ended with the dialog of its outcome open.
    void viewShown();

private:
    void view();
    void showErrDialog(const QString &message);
    void displayFileContent(const QString &text);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
    QLineEdit *m_address;
    QPushButton *m_view;
};

} // namespace plovar
