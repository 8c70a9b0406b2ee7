#pragma once

#include "medical/medical_screen.h"
#include "shell/signed_in.h"
#include "widgets/tab_strip.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QToolButton;

namespace plovar {

class WindowHeightBox;

// The tab bar of the medical page: an icon above each label, the selected
// tab underlined; on narrow windows it scrolls sideways a whole tab at a time
// by its arrows (TabStrip).
class MedicalTabBar : public TabStrip {
    Q_OBJECT
public:
    explicit MedicalTabBar(int current, QWidget *parent = nullptr);

signals:
    // The patient chose another tab.
    void tabChosen(int index);
};

// The medical page ("healthdata"): five tabs, My Data, Appointments,
// Medications, Metrics and Charts, over one page each. The page opens on the
// tab kept in the app state and keeps a tab the patient taps there, or
// reaches by a sideways swipe across the page. Only the tab shown has its
// page: a tab shown again gets a new page, which reads its files again. The
// page stands in a vertical scroll view, in a box of the window's height
// less 190. The side menu is its drawer.
class MedicalTabs : public QWidget {
    Q_OBJECT
public:
    MedicalTabs(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                QWidget *parent = nullptr);

    static const QStringList &tabKeys();
    static const QStringList &tabLabels();

    MedicalTabBar *tabBar() const { return m_bar; }
    MedicalScreen *currentPage() const { return m_page; }
    // The scroll view of the tab pages and the box in it that holds the page.
    QScrollArea *pageScroll() const { return m_scroll; }
    WindowHeightBox *pageBox() const { return m_box; }

    // The box's height below the window's.
    static constexpr int pageBoxMargin = 190;

private:
    void showTab(int index);
    // Stores the tab and shows it, as a tap on it does.
    void chooseTab(int index);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    MedicalTabBar *m_bar;
    QScrollArea *m_scroll;
    WindowHeightBox *m_box;
    QPointer<MedicalScreen> m_page;
};

} // namespace plovar
