/*
 * Shows three lifestyle pages behind a custom-painted tab bar, one page at a time in a shared
 * scroll area. The selected index also lives in the application state: a click on a tab is written
 * there, and a change made there moves the tab bar. Both routes end in the tab bar's change
 * signal, which builds the page afresh. The bar's layout follows the window's width separately.
 */
#include "screens/lifestyle/lifestyle_tabs.h"

#include "components/side_menu_drawer.h"
#include "constants/colours.h"
#include "screens/lifestyle/lifestyle_screen.h"
#include "screens/lifestyle/personal_details.h"
#include "utils/icons.h"
#include "utils/window_size_watcher.h"
#include "widgets/scroll_fit.h"
#include "widgets/window_box.h"

#include <models/providers/app_state.h>

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace plovar {

namespace {

// The lifestyle tab bar: bold labels after their icons, both centred in the
// tab, red-brown with a 3-pixel bar under the selected tab and sand otherwise.
class LifestyleTabBar : public QTabBar {
public:
    explicit LifestyleTabBar(QWidget *parent)
        : QTabBar(parent) {
        setDrawBase(false);
        setDocumentMode(true);
        QFont bold = font();
        bold.setPixelSize(15);
        bold.setWeight(QFont::Bold);
        setFont(bold);
    }

    // Icons are matched to tabs by index, so tabs have to be added through here and keep their
    // order. The icon goes in first so that it is there once the tab exists.
    void addIconTab(const QString &iconName, const QString &label) {
        m_icons.append(iconName);
        addTab(label);
    }

protected:
    // The same icon side and gap are used in painting, so the two must change together. A label 60
    // pixels wide gives 22 + 8 + 60 + 2 * 18 = 126.
    QSize tabSizeHint(int index) const override {
        const int content = iconSide + gap + fontMetrics().horizontalAdvance(tabText(index));
        return {content + 2 * padding, 46};
    }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);
        for (int index = 0; index < count(); ++index) {
            const QRect tab = tabRect(index);
            const bool selected = index == currentIndex();
            const QColor colour =
                QColor::fromRgba(selected ? argb::tabSelected : argb::sandForText);
            const int textWidth = fontMetrics().horizontalAdvance(tabText(index));
            // Icon, gap and text are centred as one block. In a 126-pixel tab starting at 0 with
            // 60 pixels of text, the centre is 62, the icon starts at 62 - 45 = 17 and the text at
            // 47.
            const int left = tab.center().x() - (iconSide + gap + textWidth) / 2;
            const QRect iconRect(left, tab.center().y() - iconSide / 2 - 1, iconSide, iconSide);
            painter.drawPixmap(iconRect,
                               tintedPixmap(iconPath(m_icons.value(index)), colour,
                                            QSize(iconSide, iconSide), devicePixelRatioF()));
            painter.setPen(colour);
            // QRect::right() is the last pixel inside the icon, hence the extra 1 before the gap.
            painter.drawText(
                QRect(iconRect.right() + 1 + gap, tab.top(), textWidth + 2, tab.height() - 2),
                Qt::AlignLeft | Qt::AlignVCenter, tabText(index));
            // QRect::bottom() is the tab's last row, so starting 2 above it puts the 3-pixel bar
            // on the lowest three rows.
            if (selected)
                painter.fillRect(QRect(tab.left(), tab.bottom() - 2, tab.width(), 3), colour);
        }
    }

private:
    static constexpr int iconSide = 22;
    static constexpr int gap = 8;
    static constexpr int padding = 18;
    QStringList m_icons;
};

} // namespace

LifestyleTabs::LifestyleTabs(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                             QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(std::move(secureKeyObject))
    , m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("lifestyleTabs"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *bar = new LifestyleTabBar(this);
    bar->setObjectName(QStringLiteral("lifestyleTabBar"));
    m_tabBar = bar;
    bar->addIconTab(QStringLiteral("info"), QStringLiteral("Personal"));
    bar->addIconTab(QStringLiteral("edit_calendar"), QStringLiteral("Diary"));
    bar->addIconTab(QStringLiteral("people_outline"), QStringLiteral("Social"));

    m_scroll->setObjectName(QStringLiteral("lifestylePageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The box follows the viewport's width, so that only vertical scrolling is left.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each page in a box 95% of the window's height, or higher where it needs.
    m_box = new WindowHeightBox([](int windowHeight) { return int(0.95 * windowHeight); },
                                WindowHeightBox::Fit::AtLeast);
    m_box->setObjectName(QStringLiteral("lifestylePageBox"));
    m_box->setAutoFillBackground(true);
    m_box->setPalette(white);
    m_scroll->setWidget(m_box);
    fitScrolledHeight(m_scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_scroll, 1);

    models::AppState &state = models::AppState::instance();
    const int stored = state.lifestyleTabIndex();
    // A stored index outside the tabs falls back to the first. This runs before the connections
    // below, so restoring the tab neither writes to the state nor builds a page; the explicit
    // showTab call does that, even when the index was already 0 and no change would be signalled.
    m_tabBar->setCurrentIndex(stored >= 0 && stored < m_tabBar->count() ? stored : 0);
    showTab(m_tabBar->currentIndex());
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        models::AppState::instance().setLifestyleTabIndex(index);
        showTab(index);
    });
    // The comparison with the current index ends the loop between bar and state. After a click on
    // tab 2 the bar is already at 2 when the state reports it, so nothing more happens. If other
    // code stores 1, the bar moves to 1 and its own handler shows the page.
    connect(&state, &models::AppState::lifestyleTabIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabBar->count() && index != m_tabBar->currentIndex())
            m_tabBar->setCurrentIndex(index);
    });
    new WindowSizeWatcher(this, [this](const QSize &window) { fitTabBar(window.width()); });
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("lifestyle"), true, m_holder);
}

// Pages are not kept between visits: each call makes a new one without a parent and hands it to
// the box. The personal page gets the profile data the state holds at that moment. Any index other
// than 0 or 1 leads to the social page.
void LifestyleTabs::showTab(int index) {
    QWidget *page = nullptr;
    switch (index) {
    case 0:
        page = new PersonalDetails(m_authData, m_webId, models::AppState::instance().profData());
        break;
    case 1:
        page = new LifestyleScreen(m_authData, m_webId, QStringLiteral("diary"), m_holder);
        break;
    default:
        page = new LifestyleScreen(m_authData, m_webId, QStringLiteral("social"), m_holder);
        break;
    }
    // The box deletes the page it held.
    m_box->setContent(page);
    m_page = page;
    // The scroll area is shared, so without this a new page would open at the offset left by the
    // one before.
    m_scroll->verticalScrollBar()->setValue(0);
}

// From scrollingBelow upwards the tabs stretch to fill the bar. In a narrower window they keep
// their hinted widths, and scroll buttons reach those that do not fit.
void LifestyleTabs::fitTabBar(int windowWidth) {
    const bool scrolling = windowWidth < scrollingBelow;
    m_tabBar->setExpanding(!scrolling);
    m_tabBar->setUsesScrollButtons(scrolling);
    m_tabBar->setSizePolicy(scrolling ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                            QSizePolicy::Fixed);
}

} // namespace plovar
