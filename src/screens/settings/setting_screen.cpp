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
#include "utils/responsive.h"

#include <models/providers/app_state.h>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr QRgb selectedColour = 0xFFBE4E0E;
constexpr QRgb otherColour = argb::sandForText;
constexpr int iconSize = 24;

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

QIcon tabIcon(const QString &name) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(
            tintedPixmap(iconPath(name), colour(otherColour), {iconSize, iconSize}, ratio),
            QIcon::Normal, QIcon::Off);
        icon.addPixmap(
            tintedPixmap(iconPath(name), colour(selectedColour), {iconSize, iconSize}, ratio),
            QIcon::Normal, QIcon::On);
    }
    return icon;
}

} // namespace

KeyValidNotifier::KeyValidNotifier(std::optional<bool> value, QObject *parent)
    : QObject(parent)
    , m_value(value) {}

void KeyValidNotifier::setValue(std::optional<bool> value) {
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

SettingTabs settingTabs(std::optional<bool> keyValid, int storedIndex) {
    if (keyValid.value_or(false)) {
        const QList<SettingTab> &tabs = sixTabs();
        const bool stored = storedIndex >= 0 && storedIndex < tabs.size();
        return {tabs, stored ? storedIndex : 0};
    }
    return {{{QStringLiteral("App"), QStringLiteral("app_shortcut"),
              QStringLiteral("encryptionKeyInput")}},
            0};
}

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
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("setting"), true, m_holder);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tab bar: spread over the width, or scrolling sideways on narrow windows.
    m_tabRow = new QWidget;
    m_tabRow->setObjectName(QStringLiteral("settingTabRow"));
    m_tabRowLayout = new QHBoxLayout(m_tabRow);
    m_tabRowLayout->setContentsMargins(0, 0, 0, 0);
    m_tabRowLayout->setSpacing(0);
    const QString tabStyle =
        QStringLiteral("QToolButton { border: none; border-bottom: 3px solid transparent; "
                       "padding: 6px 14px 4px 14px; font-size: 14px; font-weight: 700; color: %1; "
                       "background: transparent; }"
                       "QToolButton:checked { color: %2; border-bottom: 3px solid %2; }"
                       "QToolButton:focus { background: #FAF5EC; }")
            .arg(colour(otherColour).name(), colour(selectedColour).name());
    for (int index = 0; index < m_tabs.tabs.size(); ++index) {
        const SettingTab &tab = m_tabs.tabs.at(index);
        auto *button = new QToolButton(m_tabRow);
        button->setObjectName(QStringLiteral("settingTab") + tab.label);
        button->setText(tab.label);
        button->setIcon(tabIcon(tab.icon));
        button->setIconSize({iconSize, iconSize});
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(tabStyle);
        m_group->addButton(button, index);
        m_buttons.append(button);
        m_tabRowLayout->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SettingScreen::selectTab);

    m_tabScroll = new QScrollArea(this);
    m_tabScroll->setObjectName(QStringLiteral("settingTabBar"));
    m_tabScroll->setFrameShape(QFrame::NoFrame);
    m_tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabScroll->setWidget(m_tabRow);
    m_tabScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tabScroll->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: 4px; background: transparent; margin: 0; }"
                       "QScrollBar::handle:horizontal { background: #DBBA78; border-radius: 2px; "
                       "min-width: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
    column->addWidget(m_tabScroll);

    // The tab pages, each as high as 0.95 of the window, scrolling when the
    // area under the tab bar is lower.
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setObjectName(QStringLiteral("settingPageScroll"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageHolder = new QWidget;
    m_pageHolder->setAutoFillBackground(true);
    m_pageHolder->setPalette(white);
    m_pageLayout = new QVBoxLayout(m_pageHolder);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageScroll->setWidget(m_pageHolder);
    column->addWidget(m_pageScroll, 1);

    layOutTabBar();
    showTab(m_tabs.initialIndex);
}

void SettingScreen::selectTab(int index) {
    if (index < 0 || index >= m_tabs.tabs.size())
        return;
    models::AppState::instance().setSettingTabIndex(index);
    showTab(index);
}

void SettingScreen::showTab(int index) {
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
    if (index == m_current && m_page)
        return;
    m_current = index;
    if (m_page) {
        // The page goes now: its state (and any explanation it plays) ends with it.
        m_pageLayout->removeWidget(m_page);
        delete m_page;
    }
    if (m_scrolls)
        m_tabScroll->ensureWidgetVisible(m_buttons.at(index), 0, 0);
    m_page = makePage(m_tabs.tabs.at(index));
    m_pageLayout->addWidget(m_page);
    fitPageHeight();
    m_pageScroll->verticalScrollBar()->setValue(0);
}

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

void SettingScreen::layOutTabBar() {
    m_scrolls = screenWidth(this) < scrollingTabBarBelow;
    const int barHeight = m_tabRow->sizeHint().height();
    // A thin bar under the tabs shows that they scroll.
    m_tabScroll->setHorizontalScrollBarPolicy(m_scrolls ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
    m_tabScroll->setFixedHeight(barHeight + (m_scrolls ? 4 : 0));
    for (QToolButton *button : std::as_const(m_buttons))
        button->setSizePolicy(m_scrolls ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                              QSizePolicy::Fixed);
    m_tabScroll->setWidgetResizable(!m_scrolls);
    if (m_scrolls) {
        m_tabRow->adjustSize();
        if (QToolButton *selected = m_buttons.value(m_current))
            m_tabScroll->ensureWidgetVisible(selected, 0, 0);
    }
}

void SettingScreen::fitPageHeight() {
    if (m_page)
        m_page->setMinimumHeight(int(0.95 * screenHeight(this)));
}

void SettingScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layOutTabBar();
    fitPageHeight();
}

} // namespace plovar
