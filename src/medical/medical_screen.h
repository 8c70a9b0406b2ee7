#pragma once

#include "medical/medical_loader.h"
#include "shell/signed_in.h"

#include <QPointer>
#include <QWidget>

#include <QLabel>
class QStackedLayout;

namespace plovar {

// The page of one medical tab: reads the four medical files once, when it is
// made, showing the loading view meanwhile; then the tab's own screen, or
// "Error: " and the reason when the load fails.
class MedicalScreen : public QWidget {
    Q_OBJECT
public:
    MedicalScreen(AuthDataPtr authData, QString webId, QString tabKey,
                  SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    const QString &tabKey() const { return m_tabKey; }
    // The tab's screen once loaded (null before, and after a failed load).
    QWidget *content() const { return m_content; }
    QLabel *errorLabel() const { return m_error; }

    // Builds the tab's screen from a finished load, once a worker has read
    // the texts.
    void loadedScreen(const MedicalTexts &texts);
    void showError(const QString &reason);

private:
    void showPage(const MedicalPageData &data);
    QWidget *tabContent(const MedicalPageData &data);

    AuthDataPtr m_authData;
    QString m_webId;
    QString m_tabKey;
    SecureKeyHolder m_holder;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_content;
    QPointer<QLabel> m_error;
};

} // namespace plovar
