#pragma once

#include "screens/profile/setup_form_checks.h"
#include "shell/signed_in.h"

#include <models/common/structure_check.h>

#include <QHash>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace plovar {

class SetupSubmission;

// The first-run form: the welcome block, the personal and contact details, the
// security key twice, the remember and permission check boxes, SUBMIT and
// RESET, the list of what will be created, and LOGOUT. The fields are checked
// only when SUBMIT is pressed; each failing field shows its message under it
// and the first one takes the focus. The same form serves every width.
class InitialSetupDesktop : public QWidget {
    Q_OBJECT
public:
    InitialSetupDesktop(models::MissingResources missingResources, AuthDataPtr authData,
                        QString webId, SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    SetupSubmission *submission() const { return m_submission; }
    setup::SetupFormValues values() const;
    // The message a field shows now ("" when none).
    QString fieldMessage(const QString &field) const;
    const models::MissingResources &missingResources() const { return m_missing; }

public slots:
    void submit();
    void reset();
    void logout();

private:
    QWidget *makeWelcome(QWidget *parent);
    QWidget *makeForm(QWidget *parent);
    QLineEdit *addTextField(QVBoxLayout *layout, QWidget *parent, const QString &field,
                            const QString &label);
    QComboBox *addChoiceField(QVBoxLayout *layout, QWidget *parent, const QString &field,
                              const QString &label, const QString &hint,
                              const QStringList &choices);
    QLineEdit *addKeyField(QVBoxLayout *layout, QWidget *parent, const QString &field,
                           const QString &label);
    QLabel *addMessage(QVBoxLayout *layout, QWidget *parent, const QString &field);
    void showResources(const models::MissingResources &missing);
    bool validate();
    void openBusyDialog();
    void closeBusyDialog();
    void openHome();

    models::MissingResources m_missing;
    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    SetupSubmission *m_submission;

    QLineEdit *m_name = nullptr;
    QComboBox *m_gender = nullptr;
    QComboBox *m_language = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repassword = nullptr;
    QCheckBox *m_remember = nullptr;
    QCheckBox *m_permission = nullptr;
    QHash<QString, QLabel *> m_messages;
    QHash<QString, QWidget *> m_fields;
    QWidget *m_resources = nullptr;
    QVBoxLayout *m_resourceLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QDialog> m_busy;
};

} // namespace plovar
