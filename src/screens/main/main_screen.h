#pragma once

#include "components/side_menu.h"
#include "components/top_header.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/main_screen_controller.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace plovar {

// The one navigation target of the signed-in app: shows the page screen of
// its page name, framed for the window's width (top header and side menu from
// 1030 wide, else the bottom bar), or the login-again screen alone when the
// access token has expired. Every move opens a new main screen.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainScreen(MainScreenArgs args, QWidget *parent = nullptr);

    MainScreenController *controller() const { return m_controller; }
    // The parts shown now (null when not made yet).
    QWidget *pageScreen() const { return m_page; }
    QWidget *loginAgainScreen() const { return m_loginAgain; }
    TopHeader *header() const { return m_header; }
    SideMenu *sideMenu() const { return m_sideMenu; }
    BottomBar *bottomBar() const { return m_bottomBar; }

    // Frames the screen again for its width; also runs the expiry guard.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showLoginAgain();

    MainScreenController *m_controller;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_body;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_loginAgain;
    QPointer<TopHeader> m_header;
    QPointer<SideMenu> m_sideMenu;
    QPointer<BottomBar> m_bottomBar;
};

} // namespace plovar
