#pragma once

#include "medical/medical_screen.h"
#include "shell/signed_in.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QToolButton;

namespace plovar {

class WindowHeightBox;

// The tab bar of the medical page: an icon above each label, the selected
// tab underlined. On windows 650 logical pixels wide and over it spreads its
// tabs over the width. On narrower windows it scrolls sideways a tab at a
// time: the tabs that fit whole are shown, sharing the width between two
// arrows, and the arrows (or the wheel) bring in those before and after, so
// that every tab is shown whole and none is cut at an edge.
class MedicalTabBar : public QWidget {
    Q_OBJECT
public:
    explicit MedicalTabBar(int current, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    // Selects the tab as a tap does, without telling tabChosen.
    void setCurrentIndex(int index);
    QToolButton *tab(int index) const { return m_tabs.value(index); }
    bool scrollsSideways() const { return m_scrolls; }
    // The arrows, shown while some tabs are out of view; each is enabled
    // while there are tabs out of view on its side.
    QToolButton *backArrow() const { return m_back; }
    QToolButton *forwardArrow() const { return m_forward; }

    // All tabs side by side; at the least, the arrows and the widest tab.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The patient chose another tab.
    void tabChosen(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void select(int index);
    // Shows the tabs that fit from the first one, the current tab among them.
    void fit();
    // Shows the tabs from m_first on that fit whole; the last tab in view
    // leaves no room that an earlier tab would fill.
    void place();
    // Brings in the tabs after (forward) or before those in view.
    void page(bool forward);
    int lastThatFits(int first) const;
    int firstThatFits(int last) const;
    int widthOf(int first, int last) const;
    int room() const;

    QList<QToolButton *> m_tabs;
    QToolButton *m_back;
    QToolButton *m_forward;
    int m_current = 0;
    int m_first = 0;
    int m_wheel = 0;
    bool m_scrolls = false;
    bool m_overflows = false;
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
