/*
 * Turns the page name, the window width, the token's state and the key check into two results: a
 * frame to draw and a move to make. It draws nothing itself; the moves leave as signals. A tap
 * runs as a chain of futures with the controller as context, so the selected index is read and
 * written on its thread, and a failure in a step of the chain ends in the one handler at its end.
 */
#include "screens/main/main_screen_controller.h"

#include "constants/app_texts.h"
#include "utils/read_failure.h"
#include "utils/responsive.h"
#include "utils/shell_log.h"

#include <QPixmapCache>

namespace plovar {

// m_args is declared before m_page, so the lookup reads the filled member and not the moved-from
// parameter. The entry found is static and outlives the controller.
MainScreenController::MainScreenController(MainScreenArgs args, ShellServices services,
                                           QObject *parent)
    : QObject(parent)
    , m_args(std::move(args))
    , m_services(std::move(services))
    , m_page(findPage(m_args.page)) {
    // A page without an item of its own, such as "survey", leaves the index at 0, the Home item.
    if (m_page.selectedIndex != PageEntry::unchangedIndex)
        m_selectedIndex = m_page.selectedIndex;
}

const QStringList &MainScreenController::bottomBarLabels() {
    static const QStringList labels = {QStringLiteral("Home"), QStringLiteral("Medical"),
                                       QStringLiteral("Lifestyle"), QStringLiteral("Privacy"),
                                       QStringLiteral("About")};
    return labels;
}

bool MainScreenController::expired() const {
    return accessTokenExpired(m_services, m_args.authData);
}

MainScreenController::Frame MainScreenController::frameAt(double width) const {
    Frame frame;
    if (expired()) {
        frame.loginAgain = true;
        return frame;
    }
    // At 1030 wide the header and side menu show; at 414 the bottom bar does, except on
    // "initialSetup", whose menus are inactive, so that it gets no frame at all.
    const bool desktop = Responsive::isDesktop(width);
    frame.header = desktop;
    frame.sideMenu = desktop;
    frame.bottomBar = !desktop && menuActive();
    return frame;
}

void MainScreenController::tapBottomBar(int index) {
    if (index < 0 || index >= bottomBarLabels().size())
        return;
    if (expired()) {
        emit moveRequested({Move::Kind::ResetAll, Move::Screen::Main, m_args.on("home")});
        return;
    }
    const QStringList &labels = bottomBarLabels();
    // expired() is also true without login data, so authData can be dereferenced here. On
    // "healthdata" a tap on Lifestyle logs "Medical" and "Lifestyle"; a tap on the selected item
    // is logged too.
    m_services.writeLogData(m_args.webId, *m_args.authData, labels[m_selectedIndex], labels[index],
                            userActivityList()[0]);

    const auto readRemember = m_services.getEncKeyCheckbox;
    const QString webId = m_args.webId;
    checkSecurityKey(m_services, m_args, this)
        .then(this,
              [readRemember, webId](const KeyCheckResult &check) {
                  return readRemember(webId).then(
                      [check](bool remember) { return std::make_pair(check, remember); });
              })
        .unwrap()
        .then(this,
              [this, index](const std::pair<KeyCheckResult, bool> &result) {
                  // Compared when the checks are done, not at the tap: of two quick taps from 1 to
                  // 2, the first sets 2 and moves, the second finds 2 and ends. After About the
                  // index is 4, so the page's own item moves again.
                  if (index == m_selectedIndex && index != aboutIndex)
                      return;
                  m_selectedIndex = index;
                  emit moveRequested(moveAfterCheck(index, result.first, result.second));
              })
        .onFailed(this, [this] {
            const std::exception_ptr failure = std::current_exception();
            // Both conditions are needed: a refusal while the token is still valid is reported as
            // a failed tap.
            if (isLoginRefused(failure) && expired()) {
                emit moveRequested(
                    {Move::Kind::ReplaceTop, Move::Screen::LoginAgain, m_args.on(m_args.page)});
                return;
            }
            const QString reason = failureReason(failure);
            qCWarning(lcShell) << "bottom bar: key check failed:" << reason;
            emit tapFailed(reason);
        });
}

Move MainScreenController::moveAfterCheck(int index, const KeyCheckResult &check,
                                          bool remember) const {
    // Done before the key is looked at, so a Home tap drops the cached pictures even when it leads
    // to the key input.
    if (index == 0)
        QPixmapCache::clear();
    if (!check.valid) {
        // Every item leads to the key input. Home resets the stack first, so
        // the settings page then stands alone.
        MainScreenArgs args = m_args.on("setting");
        args.keyValid = false;
        args.rememberKey = remember;
        return {index == 0 ? Move::Kind::ResetAll : Move::Kind::ReplaceTop, Move::Screen::Main,
                args};
    }
    switch (index) {
    case 0: {
        MainScreenArgs args = m_args.on("home");
        args.plainKey = check.plainKey;
        return {Move::Kind::ResetAll, Move::Screen::Main, args};
    }
    case 1:
        return {Move::Kind::ReplaceTop, Move::Screen::Main, m_args.on("healthdata")};
    case 2: {
        MainScreenArgs args = m_args.on("lifestyle");
        args.plainKey = check.plainKey;
        return {Move::Kind::ReplaceTop, Move::Screen::Main, args};
    }
    case 3: {
        MainScreenArgs args = m_args.on("setting");
        args.keyValid = true;
        args.rememberKey = remember;
        return {Move::Kind::ReplaceTop, Move::Screen::Main, args};
    }
    // The bounds check on the tap leaves only 4, About, for this branch.
    default:
        return {Move::Kind::ShowAbout, Move::Screen::Main, m_args};
    }
}

} // namespace plovar
