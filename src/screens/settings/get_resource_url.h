#pragma once

#include "shell/signed_in.h"

#include <QPointer>
#include <QWidget>

#include <exception>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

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
    // The read error card of the last read that failed (null otherwise).
    QWidget *failureCard() const { return m_failure; }

    static constexpr int contentBoxHeight = 400;

signals:
    // A press has ended with the dialog of its outcome open.
    void viewShown();

private:
    void showReadFailure(const std::exception_ptr &failure);
    void view();
    void showErrDialog(const QString &message);
    void displayFileContent(const QString &text);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
    QLineEdit *m_address;
    QPushButton *m_view;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_failure; // the read error card of the last failed read
};

} // namespace plovar
