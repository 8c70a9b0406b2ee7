/*
 * Carries out the moves that the screens ask for, and holds the key and token checks made before
 * them. A move finds its navigator from the widget it starts at, then either opens the About
 * dialog or builds a new screen and hands it over to replace the top route or the whole stack.
 */
#include "screens/main/moves.h"

#include "components/about_dialog.h"
#include "components/side_menu.h"
#include "components/top_header.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/main_screen.h"
#include "screens/main/navigator.h"

#include "screens/main/page_table.h"
#include "utils/shell_log.h"
#include "utils/token_expiry.h"
#include <QStackedWidget>

#include <QWidget>

#include <stdexcept>

namespace plovar {

void performMove(QWidget *context, const Move &move) {
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        qCWarning(lcShell) << "no navigator for a move to" << move.args.page;
        return;
    }
    // Handled before a screen is built: the dialog opens over the current page and the routes stay
    // as they are.
    if (move.kind == Move::Kind::ShowAbout) {
        navigator->showDialog(aboutDialog(navigator->host()));
        return;
    }
    QWidget *screen = move.screen == Move::Screen::LoginAgain
                          ? makeLoginAgainScreen(move.args.authData, move.args.webId)
                          : new MainScreen(move.args);
    qCDebug(lcShell) << (move.kind == Move::Kind::ResetAll ? "reset to" : "replace by")
                     << (move.screen == Move::Screen::LoginAgain ? QStringLiteral("login again")
                                                                 : move.args.page);
    if (move.kind == Move::Kind::ResetAll)
        navigator->resetAll(screen);
    else
        navigator->replaceTop(screen);
}

QFuture<KeyCheckResult> checkSecurityKey(const ShellServices &services, const MainScreenArgs &args,
                                         QObject *context) {
    // Copied, because the caller's references may be gone by the time the key has been read.
    const auto verify = services.verifyEncKey;
    const AuthDataPtr authData = args.authData;
    return services.getSecureKeyPlain(args.secureKeyObject, args.webId)
        .then(context,
              [verify, authData](const QString &plainKey) {
                  // Thrown inside the continuation, so the caller meets it as a failed future, in
                  // the same handler as a failed read.
                  if (!authData)
                      throw std::runtime_error("Not signed in.");
                  // The key travels with its verdict, so a key that fails the check still gives a
                  // result, with valid false.
                  return verify(plainKey, *authData).then([plainKey](bool valid) {
                      return KeyCheckResult{plainKey, valid};
                  });
              })
        .unwrap();
}

// Missing login data counts as expired, which lets callers use authData once this has answered
// false.
bool accessTokenExpired(const ShellServices &services, const AuthDataPtr &authData) {
    return !authData || isTokenExpired(authData->accessToken, services.now());
}

} // namespace plovar
