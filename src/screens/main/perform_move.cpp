#include "shell/moves.h"

#include "components/about_dialog.h"
#include "components/side_menu.h"
#include "components/top_header.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/main_screen.h"
#include "screens/main/page_table.h"
#include "utils/navigator.h"
#include "utils/shell_log.h"

#include <QStackedWidget>
#include <QWidget>

namespace plovar {

void performMove(QWidget *context, const Move &move) {
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        qCWarning(lcShell) << "no navigator for a move to" << move.args.page;
        return;
    }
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

} // namespace plovar
