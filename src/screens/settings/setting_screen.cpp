/*
 * Shows a tab bar with one page area under it that holds a single page at a time. settingTabs
 * turns the key's validity and the stored index into the tabs and the one to open; the constructor
 * makes a button for each and ends in showTab, which clicks reach through selectTab. showTab
 * deletes the old page and has makePage build the next one. What must outlast a page, such as the
 * typed key, the key's validity and the key holder, is therefore kept by the screen and handed to
 * the pages that need it.
 */
#include "screens/settings/setting_screen.h"

#include "components/side_menu_drawer.h"
#include "constants/colours.h"
#include "screens/settings/consent.h"
#include "screens/settings/data_update_screen.h"
#include "screens/settings/enc_key_input.h"
#include "screens/settings/permission_log.h"
#include "screens/settings/settings.h"
#include "screens/settings/view_resources.h"
#include "shell/secure_storage.h"
#include "utils/icons.h"
#include "widgets/tab_strip.h"

#include <models/providers/app_state.h>

#include <QButtonGroup>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr QRgb selectedEntryColour = 0xFFBE4E0E;
constexpr QRgb otherColour = argb::sandForText;
constexpr int iconSize = 24;

// Built on the first call and then shared. The order matters: an entry's position is its button id
// and the number stored in AppState, so 3 means "Settings", and a reordered list would make a
// stored index open another tab.
const QList<SettingTab> &sixTabs() {
    static const QList<SettingTab> tabs = {
        {QStringLiteral("Consent"), QStringLiteral("picture_as_pdf"), QStringLiteral("consent")},
        {QStringLiteral("Updates"), QStringLiteral("update"), QStringLiteral("dataUpdateScreen")},
        {QStringLiteral("Secure"), QStringLiteral("app_shortcut"),
         QStringLiteral("encryptionKeyInput")},
        {QStringLiteral("Settings"), QStringLiteral("settings"), QStringLiteral("settings")},
        {QStringLiteral("Sharing"), QStringLiteral("share"), QStringLiteral("viewResources")},
        {QStringLiteral("Log"), QStringLiteral("book"), QStringLiteral("permissionLog")},
    };
    return tabs;
}

// Puts both looks into one icon, so that a checkable button changes colour without further code:
// Off holds the plain tint, On the selected one. Each is drawn for pixel ratios 1 and 2, which
// keeps the icon sharp on dense displays.
QIcon tabIcon(const QString &name) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(
            tintedPixmap(iconPath(name), colour(otherColour), {iconSize, iconSize}, ratio),
            QIcon::Normal, QIcon::Off);
        icon.addPixmap(
            tintedPixmap(iconPath(name), colour(selectedEntryColour), {iconSize, iconSize}, ratio),
            QIcon::Normal, QIcon::On);
    }
    return icon;
}

} // namespace

KeyValidNotifier::KeyValidNotifier(std::optional<bool> value, QObject *parent)
    : QObject(parent)
    , m_value(value) {}

void KeyValidNotifier::setValue(std::optional<bool> value) {
    // Comparing the optionals keeps "not known" apart from false, so a step from nullopt to false
    // is still signalled.
    if (value == m_value)
        return;
    // Stored before the signal, so that a slot calling value() gets the new state.
    m_value = value;
    emit valueChanged();
}

SettingTabs settingTabs(std::optional<bool> keyValid, int storedIndex) {
    // An unknown key counts as an invalid one here.
    if (keyValid.value_or(false)) {
        const QList<SettingTab> &tabs = sixTabs();
        // With six tabs the indices 0 to 5 are usable: a stored 5 opens "Log", while 6 or -1 falls
        // back to 0, "Consent".
        const bool stored = storedIndex >= 0 && storedIndex < tabs.size();
        return {tabs, stored ? storedIndex : 0};
    }
    return {{{QStringLiteral("App"), QStringLiteral("app_shortcut"),
              QStringLiteral("encryptionKeyInput")}},
            0};
}

// A null key holder is replaced by a new SecureKey, so the drawer and the pages share one object
// that is not null. keyValid is used twice, for the tabs and as the notifier's first value; a
// later change of the notifier does not rebuild the tab bar.
SettingScreen::SettingScreen(AuthDataPtr authData, QString webId, std::optional<bool> keyValid,
                             SecureKeyHolder secureKeyObject, std::optional<bool> rememberKey,
                             bool keyAttemptFailed, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_rememberKey(rememberKey)
    , m_keyAttemptFailed(keyAttemptFailed)
    , m_holder(secureKeyObject ? std::move(secureKeyObject) : std::make_shared<SecureKey>())
    , m_tabs(settingTabs(keyValid, models::AppState::instance().settingTabIndex()))
    , m_keyValid(new KeyValidNotifier(keyValid, this))
    , m_keyText(std::make_shared<QString>())
    , m_group(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("settingScreen"));
    // A plain widget lets its parent show through, so the white of the palette needs this switch
    // to be painted.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("setting"), true, m_holder);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tab bar: spread over the width, or a whole tab at a time on narrow windows.
    m_tabBar = new TabStrip(scrollingTabBarBelow, this);
    m_tabBar->setObjectName(QStringLiteral("settingTabBar"));
    const QString tabStyle =
        // The tab with the keyboard focus is outlined: a tinted ground would
        // take its text under a readable contrast.
        QStringLiteral("QToolButton { border: 1px solid transparent; "
                       "border-bottom: 3px solid transparent; "
                       "padding: 5px 13px 4px 13px; font-size: 14px; font-weight: 700; color: %1; "
                       "background: transparent; }"
                       "QToolButton:checked { color: %2; border-bottom: 3px solid %2; }"
                       "QToolButton:focus { border-top: 1px dashed %1; border-left: 1px dashed %1; "
                       "border-right: 1px dashed %1; }")
            .arg(colour(otherColour).name(), colour(selectedEntryColour).name());
    for (int index = 0; index < m_tabs.tabs.size(); ++index) {
        const SettingTab &tab = m_tabs.tabs.at(index);
        auto *button = new QToolButton(m_tabBar);
        button->setObjectName(QStringLiteral("settingTab") + tab.label);
        button->setText(tab.label);
        button->setIcon(tabIcon(tab.icon));
        button->setIconSize({iconSize, iconSize});
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(tabStyle);
        // The tab's index serves as the button id: idClicked passes it to selectTab, and showTab
        // finds the button by it.
        m_group->addButton(button, index);
        m_buttons.append(button);
        m_tabBar->addTab(button);
    }
    // idClicked follows a click and not setChecked, so showTab can check a button without starting
    // selectTab again.
    connect(m_group, &QButtonGroup::idClicked, this, &SettingScreen::selectTab);
    column->addWidget(m_tabBar);

    // The tab pages, each filling the area under the tab bar; it scrolls only
    // where a page does not fit (the pages with long content scroll themselves).
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setObjectName(QStringLiteral("settingPageScroll"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    // Makes the holder follow the size of the viewport. Without it the holder would keep its own
    // size and a short page would not fill the area.
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent yet because setWidget below takes ownership of it.
    m_pageHolder = new QWidget;
    m_pageHolder->setAutoFillBackground(true);
    m_pageHolder->setPalette(white);
    m_pageLayout = new QVBoxLayout(m_pageHolder);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageScroll->setWidget(m_pageHolder);
    column->addWidget(m_pageScroll, 1);

    // Calls showTab and not selectTab, so that merely opening the screen leaves the stored index
    // alone. With an invalid key and a stored 4, the single tab 0 is shown and the 4 is kept.
    showTab(m_tabs.initialIndex);
}

bool SettingScreen::tabBarScrolls() const {
    return m_tabBar->scrollsSideways();
}

void SettingScreen::selectTab(int index) {
    // The slot is public, so the index may come from elsewhere than a button; one out of range is
    // neither stored nor shown.
    if (index < 0 || index >= m_tabs.tabs.size())
        return;
    models::AppState::instance().setSettingTabIndex(index);
    showTab(index);
}

void SettingScreen::showTab(int index) {
    // The group is exclusive by default, so checking this button also unchecks the previous one.
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
    // A click on the tab already shown keeps its page and what was entered there. m_page is a
    // QPointer: if the page was deleted elsewhere it reads as null, and the page is built again.
    if (index == m_current && m_page)
        return;
    m_current = index;
    if (m_page) {
        // The page goes now: its state (and any explanation it plays) ends with it.
        m_pageLayout->removeWidget(m_page);
        delete m_page;
    }
    m_tabBar->setCurrentIndex(index);
    m_page = makePage(m_tabs.tabs.at(index));
    m_pageLayout->addWidget(m_page);
    // The pages share one scroll area, so without this a new page would open at the offset the
    // last one was left at.
    m_pageScroll->verticalScrollBar()->setValue(0);
}

// Finds the page by the name in the tab. The key input is the fallback at the end, reached by
// "encryptionKeyInput" from both "Secure" and the single "App" tab; a new tab without a branch of
// its own would show it as well. Pages are children of m_pageHolder, so one still shown goes with
// the screen.
QWidget *SettingScreen::makePage(const SettingTab &tab) {
    const QString &page = tab.page;
    if (page == QLatin1String("consent"))
        return new Consent(m_authData, m_webId, m_holder, m_pageHolder);
    if (page == QLatin1String("dataUpdateScreen"))
        return new DataUpdateScreen(m_authData, m_webId, m_holder, m_pageHolder);
    if (page == QLatin1String("settings"))
        return new Settings(secureStorage(), m_webId, m_authData, m_holder, m_pageHolder);
    if (page == QLatin1String("viewResources"))
        return new ViewResources(m_authData, m_webId, m_pageHolder);
    if (page == QLatin1String("permissionLog"))
        return new PermissionLog(m_authData, m_webId, m_holder, m_pageHolder);
    return new EncryptionKeyInput(m_keyValid, m_keyText, m_webId, m_authData, m_holder,
                                  m_rememberKey, m_keyAttemptFailed, m_pageHolder);
}

} // namespace plovar
