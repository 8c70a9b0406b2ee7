#pragma once

#include "shell/signed_in.h"

#include <QWidget>

namespace plovar {

// A lifestyle tab that shows the page of its name: "diary" (the food diary
// form) or "social".
class LifestyleScreen : public QWidget {
    Q_OBJECT
public:
    LifestyleScreen(AuthDataPtr authData, QString webId, QString page,
                    SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    QString page() const { return m_page; }
    QWidget *content() const { return m_content; }

private:
    QWidget *loadedScreen(const QString &webId, const AuthDataPtr &authData, const QString &page);

    QString m_page;
    SecureKeyHolder m_holder;
    QWidget *m_content = nullptr;
};

} // namespace plovar
