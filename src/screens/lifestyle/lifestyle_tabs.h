#pragma once

#include "shell/signed_in.h"

#include <QWidget>

class QScrollArea;
class QTabBar;

namespace plovar {

class WindowHeightBox;

// The page "lifestyle": the tabs Personal, Diary and Social over their pages.
// It opens on the tab chosen last in this run (kept in the app state, also
// across a logout). Like the pages of a tab view, a tab's page is made each
// time its tab is shown and let go when another is. Each page stands in a
// vertical scroll view, in a box 95% of the window's height (or higher where
// the page needs it). The side menu is its drawer.
class LifestyleTabs : public QWidget {
    Q_OBJECT
public:
    LifestyleTabs(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                  QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabBar; }
    // The page of the tab shown now.
    QWidget *currentPage() const { return m_page; }
    // The box in the scroll view that holds the page.
    WindowHeightBox *pageBox() const { return m_box; }

    // Below this width the tabs keep their own widths and the bar scrolls.
    static constexpr int scrollingBelow = 650;

private:
    void showTab(int index);
    void fitTabBar(int windowWidth);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    QTabBar *m_tabBar = nullptr;
    QScrollArea *m_scroll;
    WindowHeightBox *m_box;
    QWidget *m_page = nullptr;
};

} // namespace plovar
