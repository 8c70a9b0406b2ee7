#include "shell/moves.h"

#include "components/about_dialog.h"
#include "components/side_menu.h"
#include "components/top_header.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/main_screen.h"
#include "screens/main/page_table.h"
#include "utils/navigator.h"
#include "utils/shell_log.h"

#include <QDialog>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

namespace plovar {

namespace {

// A main screen's move replaces that screen: a dialog that the screen opened
// after the tap (the trial notice of a home page that finished loading
// meanwhile) goes with it, instead of the move replacing the dialog and
// leaving the old screen beneath the new one. Other routes (the login screen,
// whose move replaces its busy dialog) and a screen covered by another page
// keep the plain replace of the top route. A dialog of the app stays.
void closeDialogsAbove(Navigator *navigator, const QWidget *context) {
    const QList<QWidget *> routes = navigator->routes();
    const auto from = std::find_if(routes.cbegin(), routes.cend(), [context](QWidget *route) {
        return route == context || route->isAncestorOf(context);
    });
    if (from == routes.cend() || !qobject_cast<MainScreen *>(*from))
        return;
    for (auto above = from + 1; above != routes.cend(); ++above)
        if (!qobject_cast<QDialog *>(*above))
            return;
    for (auto above = from + 1; above != routes.cend(); ++above)
        if (!navigator->isAppDialog(*above))
            navigator->remove(*above);
}

} // namespace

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
    else {
        closeDialogsAbove(navigator, context);
        navigator->replaceTop(screen);
    }
}

} // namespace plovar
