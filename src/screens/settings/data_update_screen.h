#pragma once

#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

class DataUpdate;

// The Updates tab of the settings screen: the clinic's update files waiting in
// the pod. It lists the folder once when it starts, shows the loading panel
// meanwhile, and then the page of the list (DataUpdate), or that page without
// a list when the folder could not be listed.
class DataUpdateScreen : public QWidget {
    Q_OBJECT
public:
    DataUpdateScreen(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                     QWidget *parent = nullptr);

    // The page once the list has loaded (null before).
    DataUpdate *page() const { return m_page; }

signals:
    void loaded();

private:
    void showPage(DataUpdate *page);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_secureKeyObject;
    QWidget *m_loading = nullptr;
    DataUpdate *m_page = nullptr;
};

} // namespace plovar
