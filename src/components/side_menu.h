#pragma once

#include "components/side_menu_controller.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace plovar {

class ImageButton;
class SideMenuItem;

// The app's side menu: the left column of a desktop-wide main screen, or the
// drawer of a page on a narrower window (then with the logo and a close button).
class SideMenu : public QWidget {
    Q_OBJECT
public:
    SideMenu(AuthDataPtr authData, QString webId, QString page, bool active,
             SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    SideMenuController *controller() const { return m_controller; }
    SideMenuItem *item(SideMenuController::Entry entry) const;

signals:
    // The close button of the drawer's head was pressed.
    void closeRequested();

private:
    void relayout(const QSize &window);

    SideMenuController *m_controller;
    QVBoxLayout *m_outer = nullptr;
    QWidget *m_head = nullptr;
    ImageButton *m_logo = nullptr;
    QLabel *m_footer = nullptr;
    std::vector<std::pair<SideMenuController::Entry, SideMenuItem *>> m_items;
};

} // namespace plovar
