/*
 * Wraps one of two pages in a white, margin-free widget and attaches the side menu drawer to it.
 * The page word picks the content once, in the constructor, so another page needs another
 * instance.
 */
#include "screens/lifestyle/lifestyle_screen.h"

#include "components/side_menu_drawer.h"
#include "screens/diary/diary_entry.h"
#include "screens/lifestyle/social.h"

#include <QVBoxLayout>

namespace plovar {

LifestyleScreen::LifestyleScreen(AuthDataPtr authData, QString webId, QString page,
                                 SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_page(std::move(page))
    , m_holder(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("lifestyleScreen"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The key holder must be stored by now, because the diary page is built from m_holder.
    m_content = loadedScreen(webId, authData, m_page);
    layout->addWidget(m_content);
    // Both pages name the page "diary" to the menu, which highlights no entry for it.
    carrySideMenuDrawer(this, authData, webId, QStringLiteral("diary"), true, m_holder);
}

QWidget *LifestyleScreen::loadedScreen(const QString &webId, const AuthDataPtr &authData,
                                       const QString &page) {
    // The match is exact and case-sensitive; every other word, the empty one included, gives the
    // social page.
    if (page == QLatin1String("diary"))
        return new DiaryEntry(authData, webId, m_holder, this);
    return new Social(authData, webId, this);
}

} // namespace plovar
