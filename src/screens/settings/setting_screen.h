#pragma once

#include "shell/signed_in.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QButtonGroup;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace plovar {

class TabStrip;

// The text of the security key field. The settings screen keeps it, so that
// what was typed survives a switch to another tab and back.
using KeyTextController = std::shared_ptr<QString>;

// Whether the security key was found valid: true, false or not known. The
// key input shows its status line from it and sets it when it has checked a
// key.
class KeyValidNotifier : public QObject {
    Q_OBJECT
public:
    explicit KeyValidNotifier(std::optional<bool> value, QObject *parent = nullptr);

    std::optional<bool> value() const { return m_value; }
    void setValue(std::optional<bool> value);

signals:
    void valueChanged();

private:
    std::optional<bool> m_value;
};

// One tab of the settings screen: its label, icon and the object name of its page.
struct SettingTab {
    QString label;
    QString icon;
    QString page;

    bool operator==(const SettingTab &other) const = default;
};

// The tabs the settings screen shows and the one it opens on.
struct SettingTabs {
    QList<SettingTab> tabs;
    int initialIndex = 0;
};

// With a valid key the six tabs (Consent, Updates, Secure, Settings, Sharing,
// Log), opening on the stored index when it names one of them; otherwise the
// one tab "App" with the key input, opening on it whatever was stored.
SettingTabs settingTabs(std::optional<bool> keyValid, int storedIndex);

// Page "setting": the patient's privacy and security pages under one tab bar.
// The form (six tabs or one) is fixed for the screen's life; a selected tab is
// stored (settingTabIndex), so the next settings screen opens on it. A tab's
// page is made each time its tab is shown and deleted when another is shown,
// which also ends its audio explanation.
class SettingScreen : public QWidget {
    Q_OBJECT
public:
    SettingScreen(AuthDataPtr authData, QString webId, std::optional<bool> keyValid,
                  SecureKeyHolder secureKeyObject, std::optional<bool> rememberKey,
                  bool keyAttemptFailed = false, QWidget *parent = nullptr);

    const SettingTabs &tabs() const { return m_tabs; }
    int currentIndex() const { return m_current; }
    // The page of the tab shown now.
    QWidget *currentPage() const { return m_page; }
    QToolButton *tabButton(int index) const { return m_buttons.value(index); }
    KeyValidNotifier *keyValidNotifier() const { return m_keyValid; }
    KeyTextController keyText() const { return m_keyText; }
    // The tab bar: it scrolls a tab at a time (narrow windows) or spreads its tabs.
    TabStrip *tabBar() const { return m_tabBar; }
    bool tabBarScrolls() const;

    static constexpr int scrollingTabBarBelow = 650;

public slots:
    // Shows the tab as a tap on it does, storing its index.
    void selectTab(int index);

private:
    void showTab(int index);
    QWidget *makePage(const SettingTab &tab);

    AuthDataPtr m_authData;
    QString m_webId;
    std::optional<bool> m_rememberKey;
    bool m_keyAttemptFailed = false;
    SecureKeyHolder m_holder;
    SettingTabs m_tabs;
    KeyValidNotifier *m_keyValid;
    KeyTextController m_keyText;

    QList<QToolButton *> m_buttons;
    QButtonGroup *m_group;
    TabStrip *m_tabBar;
    QScrollArea *m_pageScroll;
    QWidget *m_pageHolder;
    QVBoxLayout *m_pageLayout;
    QPointer<QWidget> m_page;
    int m_current = -1;
};

} // namespace plovar
