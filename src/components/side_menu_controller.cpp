/*
 * Turns a tap on a menu entry into a Move and emits it for a view to carry out. tap() sorts the
 * entries: Lifestyle and About move at once, Medical and Privacy first test the access token, and
 * unless it has expired they go on, as Home does directly, to the asynchronous key check in
 * afterKeyCheck(). That check ends in moveRequested or, through keyCheckFailed(), possibly in
 * tapFailed. The session data set in the constructor goes into each move by way of argsFor().
 */
#include "components/side_menu_controller.h"

#include "constants/app_texts.h"
#include "utils/read_failure.h"
#include "utils/shell_log.h"

#include <QPixmapCache>

namespace plovar {

// The order here is the order SideMenu shows. An entry may claim several pages: Privacy is
// highlighted on setting, setPermission and editPermission.
const std::vector<SideMenuController::EntryInfo> &SideMenuController::entries() {
    static const std::vector<EntryInfo> list = {
        {Entry::Home, "Home", "sideMenuHome", "home", {"home"}},
        {Entry::Medical, "Medical", "healthdataTa", "health_and_safety", {"healthdata"}},
        {Entry::Lifestyle, "Lifestyle", "sideMenuLifestyle", "dinner_dining", {"lifestyle"}},
        {Entry::Privacy,
         "Privacy",
         "sideMenuPrivacy",
         "settings",
         {"setting", "setPermission", "editPermission"}},
        {Entry::About, "About", "sideMenuAbout", "info", {"about"}},
    };
    return list;
}

SideMenuController::SideMenuController(AuthDataPtr authData, QString webId, QString page,
                                       bool active, SecureKeyHolder secureKeyObject,
                                       ShellServices services, QObject *parent)
    : QObject(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_page(std::move(page))
    , m_active(active)
    , m_secureKeyObject(std::move(secureKeyObject))
    , m_services(std::move(services)) {}

bool SideMenuController::isHighlighted(Entry entry) const {
    for (const EntryInfo &info : entries()) {
        if (info.entry == entry)
            return info.pages.contains(m_page);
    }
    return false;
}

QString SideMenuController::footerText(const QString &versionText, const QString &webId) {
    // For a WebID of the form host/user1/profile/card#me, base becomes host/user1, user is user1
    // and server is host/. Without any slash left, the whole text counts as user and the server
    // line stays empty.
    QString base = webId;
    base.remove(QStringLiteral("/profile/card#me"));
    const QString user = base.section(QLatin1Char('/'), -1);
    // The server part keeps everything before the user name, its "/" included.
    const QString server = base.left(base.size() - user.size());
    return versionText + QLatin1Char('\n') + server + QLatin1Char('\n') + user;
}

QString SideMenuController::footerText() const {
    return footerText(applicationVersion(), m_webId);
}

MainScreenArgs SideMenuController::argsFor(const QString &page) const {
    return MainScreenArgs{m_authData, m_webId, m_page, {}, {}, m_secureKeyObject, {}}.on(page);
}

void SideMenuController::tap(Entry entry) {
    // Disabled entries send no clicks; this guards calls made straight on the controller.
    if (!m_active)
        return;
    switch (entry) {
    case Entry::Lifestyle:
        QPixmapCache::clear();
        emit moveRequested({Move::Kind::ResetAll, Move::Screen::Main, argsFor("lifestyle")});
        return;
    case Entry::About:
        QPixmapCache::clear();
        emit moveRequested({Move::Kind::ShowAbout, Move::Screen::Main, argsFor(m_page)});
        return;
    case Entry::Home:
        QPixmapCache::clear();
        afterKeyCheck(entry);
        return;
    case Entry::Medical:
    case Entry::Privacy:
        if (accessTokenExpired(m_services, m_authData)) {
            emit moveRequested({Move::Kind::ReplaceTop, Move::Screen::LoginAgain, argsFor(m_page)});
            return;
        }
        afterKeyCheck(entry);
        return;
    }
}

void SideMenuController::afterKeyCheck(Entry entry) {
    // Both handlers have this object as context: they run in its thread, and not at all once it is
    // destroyed.
    checkSecurityKey(m_services, argsFor(m_page), this)
        .then(this,
              [this, entry](const KeyCheckResult &check) {
                  MainScreenArgs setting = argsFor("setting");
                  setting.keyValid = check.valid;
                  // Privacy leads to setting whatever the answer; for Home and Medical an invalid
                  // key leads there too. The plain key is passed on below only after this test.
                  if (entry == Entry::Privacy || !check.valid) {
                      emit moveRequested({Move::Kind::ReplaceTop, Move::Screen::Main, setting});
                      return;
                  }
                  MainScreenArgs args = argsFor(entry == Entry::Home ? "home" : "healthdata");
                  args.plainKey = check.plainKey;
                  if (entry == Entry::Home)
                      args.keyValid = true;
                  emit moveRequested(
                      {entry == Entry::Home ? Move::Kind::ResetAll : Move::Kind::ReplaceTop,
                       Move::Screen::Main, args});
              })
        .onFailed(this, [this] { keyCheckFailed(std::current_exception()); });
}

void SideMenuController::keyCheckFailed(const std::exception_ptr &failure) {
    // A refused login leads to the login-again screen only if the token has expired as well; any
    // other failure is logged and reported without a move.
    if (isLoginRefused(failure) && accessTokenExpired(m_services, m_authData)) {
        emit moveRequested({Move::Kind::ReplaceTop, Move::Screen::LoginAgain, argsFor(m_page)});
        return;
    }
    const QString reason = failureReason(failure);
    qCWarning(lcShell) << "side menu: key check failed:" << reason;
    emit tapFailed(reason);
}

} // namespace plovar
