#pragma once

#include "shell/moves.h"
#include "shell/shell_services.h"

#include <QObject>

#include <QStringList>
#include <exception>

#include <vector>

namespace plovar {

// The side menu without its window: its entries, their highlight and where a
// tap leads. None of the entries writes an activity-log entry.
//
// Home: key check; a valid key resets the stack to "home", an invalid one
// replaces the route by "setting" (key input). Medical: an expired token opens
// the login-again screen; else key check, "healthdata" or "setting". Lifestyle:
// resets the stack to "lifestyle", no checks. Privacy: expired token as for
// Medical; else "setting" with the check's answer as key-valid flag. About:
// the About dialog. A key check that fails ends the tap without a move.
class SideMenuController : public QObject {
    Q_OBJECT
public:
    enum class Entry { Home, Medical, Lifestyle, Privacy, About };

    struct EntryInfo {
        Entry entry;
        QString title;
        QString objectName;
        QString icon;
        QStringList pages; // page names on which it is highlighted
    };
    static const std::vector<EntryInfo> &entries();

    SideMenuController(AuthDataPtr authData, QString webId, QString page, bool active,
                       SecureKeyHolder secureKeyObject, ShellServices services,
                       QObject *parent = nullptr);

    bool active() const { return m_active; }
    QString page() const { return m_page; }
    bool isHighlighted(Entry entry) const;

    // The footer: the version text, the server part of the WebID (ending in
    // "/") and the user name, one per line.
    static QString footerText(const QString &versionText, const QString &webId);
    QString footerText() const;

    void tap(Entry entry);

signals:
    void moveRequested(const plovar::Move &move);
    // A tap that could not be carried out because the pod could not be read;
    // the reason in words.
    void tapFailed(const QString &reason);

private:
    MainScreenArgs argsFor(const QString &page) const;
    void afterKeyCheck(Entry entry);
    void keyCheckFailed(const std::exception_ptr &failure);

    AuthDataPtr m_authData;
    QString m_webId;
    QString m_page;
    bool m_active;
    SecureKeyHolder m_secureKeyObject;
    ShellServices m_services;
};

} // namespace plovar
