#pragma once

#include "medical/medical_loader.h"
#include "shell/signed_in.h"
#include "widgets/err_card.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <exception>

class QStackedLayout;

namespace plovar {

// The page of one medical tab: reads the four medical files once, when it is
// made, showing the loading view meanwhile; then the tab's own screen, or
// the read error card with the reason and "Try again" when the load fails
// (the login-again screen when the login has expired). The side menu is its
// drawer, as the medical page's.
class MedicalScreen : public QWidget {
    Q_OBJECT
public:
    MedicalScreen(AuthDataPtr authData, QString webId, QString tabKey,
                  SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    const QString &tabKey() const { return m_tabKey; }
    // The tab's screen once loaded (null before, and after a failed load).
    QWidget *content() const { return m_content; }
    // The read error card after a failed load, and its reason's label.
    ReadErrorCard *errorCard() const { return m_errorCard; }
    QLabel *errorLabel() const { return m_error; }

    // Builds the tab's screen from a finished load, once a worker has read
    // the texts.
    void loadedScreen(const MedicalTexts &texts);
    void showError(const QString &reason);

private:
    void showPage(const MedicalPageData &data);
    void load();
    void showFailure(const std::exception_ptr &failure);

    QWidget *tabContent(const MedicalPageData &data);

    AuthDataPtr m_authData;
    QString m_webId;
    QString m_tabKey;
    SecureKeyHolder m_holder;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_content;
    QWidget *m_loading = nullptr;
    QPointer<QWidget> m_errorPage;
    QPointer<ReadErrorCard> m_errorCard;
    QPointer<QLabel> m_error;
};

} // namespace plovar
