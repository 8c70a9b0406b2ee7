#pragma once

#include "screens/main/page_table.h"
#include "shell/moves.h"
#include "shell/shell_services.h"

#include <QObject>
#include <QStringList>

namespace plovar {

// The main screen without its window: which page it shows, how it is framed
// at a width, and where a bottom-bar tap leads.
//
// A bottom-bar tap, in order: an expired token resets the stack to a new main
// screen on "home" (whose guard shows the login-again screen); otherwise the
// move is logged (not awaited), the key is read and verified and the remember
// flag read, each awaited; a tap on the selected item (other than About) ends
// there; else the selected index becomes the tapped one and the move follows
// from the key check. A key check that fails ends the tap without a move.
class MainScreenController : public QObject {
    Q_OBJECT
public:
    MainScreenController(MainScreenArgs args, ShellServices services, QObject *parent = nullptr);

    // The labels of the bottom-bar items, in order; they double as the
    // category and subject of the activity-log entry of a tap.
    static const QStringList &bottomBarLabels();
    static constexpr int aboutIndex = 4;

    const MainScreenArgs &args() const { return m_args; }
    const PageEntry &page() const { return m_page; }
    int selectedIndex() const { return m_selectedIndex; }
    bool menuActive() const { return m_page.menuActive; }
    bool expired() const;

    // What the main screen shows at a window width.
    struct Frame {
        bool loginAgain = false; // the login-again screen instead of everything else
        bool header = false;
        bool sideMenu = false;
        bool bottomBar = false;
    };
    Frame frameAt(double width) const;

    void tapBottomBar(int index);

signals:
    void moveRequested(const plovar::Move &move);
    // A tap that could not be carried out because the pod could not be read;
    // the reason in words.
    void tapFailed(const QString &reason);

private:
    Move moveAfterCheck(int index, const KeyCheckResult &check, bool remember) const;

    MainScreenArgs m_args;
    ShellServices m_services;
    const PageEntry &m_page;
    int m_selectedIndex = 0;
};

} // namespace plovar
