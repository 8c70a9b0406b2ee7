#pragma once

#include "shell/signed_in.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

namespace plovar {

class DataUpdate;

// The Updates tab of the settings screen: the clinic's update files waiting in
// the pod. It lists the folder once when it starts, shows the loading panel
// meanwhile, and then the page of the list (DataUpdate); a folder that is not
// there lists no files. When the listing fails the tab shows the read error
// card with the reason and "Try again".
class DataUpdateScreen : public QWidget {
    Q_OBJECT
public:
    DataUpdateScreen(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                     QWidget *parent = nullptr);

    // The page once the list has loaded (null before).
    DataUpdate *page() const { return m_page; }
    // The read error card's page after a failed listing (null otherwise).
    QWidget *failure() const { return m_failure; }

signals:
    void loaded();

private:
    void load();
    void showPage(DataUpdate *page, const std::optional<QDateTime> &applied);
    void showFailure(const std::exception_ptr &failure);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
    QWidget *m_loading = nullptr;
    DataUpdate *m_page = nullptr;
    QPointer<QWidget> m_failure;
};

} // namespace plovar
