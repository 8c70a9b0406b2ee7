#pragma once

#include "shell/signed_in.h"

#include <QString>

#include <vector>

class QWidget;

namespace plovar {

// One page name of the main screen: the screen it opens, the bottom-bar item
// it selects and whether the menus are active on it.
struct PageEntry {
    QString name;
    QString screen;    // class of the page screen
    QString title;     // what the page is, in words
    int selectedIndex; // bottom-bar item; unchangedIndex keeps the screen's own
    bool menuActive;   // the bottom bar is shown and the side menu reacts
    QWidget *(*make)(const MainScreenArgs &args);

    static constexpr int unchangedIndex = -1;
};

// Every page name the main screen routes, in the order of its table.
const std::vector<PageEntry> &pageTable();
// The entry of a page name; for a name outside the table an entry whose
// screen says so (index unchanged, menus active).
const PageEntry &findPage(const QString &name);

// The screens the shell opens outside the page table.
QWidget *makeLoginScreen();
QWidget *makeLoginAgainScreen(const AuthDataPtr &authData, const QString &webId);

} // namespace plovar
