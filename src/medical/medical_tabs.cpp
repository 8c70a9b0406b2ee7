/*
 * Shows a bar of tabs above a scrolled box that holds the page of one tab at a time. A tap on the
 * bar runs through chooseTab(), which stores the index, while a swipe moves the bar itself; both
 * end in showTab(), which makes a new MedicalScreen unless that tab is already shown. Tabs are
 * handled by index, so the key, label and icon lists must have the same length and order.
 */
#include "medical/medical_tabs.h"

#include "components/side_menu_drawer.h"
#include "constants/colours.h"
#include "medical/medical_screen.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "widgets/tab_swipe.h"
#include "widgets/window_box.h"

#include <models/providers/app_state.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr double scrollBelow = 650;
constexpr int tabHeight = 64;

// One icon for each entry of MedicalTabs::tabKeys(), in the same order; the tab bar reads this
// list with the index of the key.
const QStringList &tabIcons() {
    static const QStringList icons = {"assistant_outlined", "date_range", "liquid_medication",
                                      "medical_information", "insights"};
    return icons;
}

// A tab: its icon above its label, 5 apart; the selected one underlined.
class MedicalTab : public QToolButton {
public:
    MedicalTab(const QString &label, const QString &icon, QWidget *parent)
        : QToolButton(parent)
        , m_icon(icon) {
        setText(label);
        setCheckable(true);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(24, 24));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(tabHeight);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        // Checking and unchecking both emit toggled, so the tab that loses the selection gets its
        // plain colour back as well.
        connect(this, &QToolButton::toggled, this, [this] { restyle(); });
        // A new tab is unchecked and has emitted nothing yet, so its first colours are set by
        // hand.
        restyle();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QToolButton::paintEvent(event);
        if (!isChecked())
            return;
        QPainter painter(this);
        // Drawn after the button so that it lies on top: at a height of 64 the line fills the
        // pixel rows 61 to 63.
        painter.fillRect(QRect(0, height() - 3, width(), 3), colour(argb::tabSelected));
    }

private:
    // The style sheet colours only the text, so the icon is drawn anew in the same tint. The
    // bottom padding of 6 leaves room for the 3-pixel line under the selected tab.
    void restyle() {
        const QColor tint = colour(isChecked() ? argb::tabSelected : argb::sandForText);
        setIcon(tintedIcon(m_icon, tint));
        setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: "
                                     "transparent; padding: 4px 6px 6px 6px; }")
                          .arg(tint.name()));
    }

    QString m_icon;
};

} // namespace

MedicalTabBar::MedicalTabBar(int current, QWidget *parent)
    : TabStrip(scrollBelow, parent) {
    setObjectName(QStringLiteral("medicalTabBar"));
    for (int i = 0; i < MedicalTabs::tabKeys().size(); ++i) {
        auto *tab = new MedicalTab(MedicalTabs::tabLabels().at(i), tabIcons().at(i), this);
        tab->setObjectName(QStringLiteral("tab_") + MedicalTabs::tabKeys().at(i));
        // Unlike toggled, clicked is not emitted when code checks a button, so a swipe that moves
        // the bar does not count as a tap and is not stored.
        connect(tab, &QToolButton::clicked, this, [this, i] {
            setCurrentIndex(i);
            emit tabChosen(i);
        });
        addTab(tab);
    }
    // Comes after the loop, since the tab to select must have been added first.
    setCurrentIndex(current);
}

// MedicalScreen compares these keys to choose its content, so a renamed key must change there too.
// The app state keeps a position in this list, so a new order would make a stored index open
// another tab.
const QStringList &MedicalTabs::tabKeys() {
    static const QStringList keys = {"myData", "appointments", "medications", "metrics", "charts"};
    return keys;
}

const QStringList &MedicalTabs::tabLabels() {
    static const QStringList labels = {"My Data", "Appointments", "Medications", "Metrics",
                                       "Charts"};
    return labels;
}

MedicalTabs::MedicalTabs(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                         QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("medicalTabs"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const int stored = models::AppState::instance().medicalTabIndex();
    // An index outside the list falls back to the first tab: with five tabs, -1 and 5 both give 0,
    // while 4 opens Charts.
    const int current = stored >= 0 && stored < tabKeys().size() ? stored : 0;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new MedicalTabBar(current, this);
    column->addWidget(m_bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("medicalPageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box follows the window: at a window height of 900 it is 710 high.
    m_box = new WindowHeightBox([](int windowHeight) { return windowHeight - pageBoxMargin; },
                                WindowHeightBox::Fit::Exactly);
    m_box->setObjectName(QStringLiteral("medicalPageBox"));
    m_box->setAutoFillBackground(true);
    m_box->setPalette(white);
    m_scroll->setWidget(m_box);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(white);
    column->addWidget(m_scroll, 1);
    connect(m_bar, &MedicalTabBar::tabChosen, this, &MedicalTabs::chooseTab);
    auto *swipe = new TabSwipe(m_scroll);
    // A swipe shows the tab beside the current one; only a tap on the bar keeps
    // the tab for the next visit of the page.
    connect(swipe, &TabSwipe::swiped, this, [this](int step) {
        // There is no wrapping round: a step of 1 from the last tab, index 4, gives 5 and is
        // ignored.
        const int index = m_bar->currentIndex() + step;
        if (index >= 0 && index < tabKeys().size()) {
            m_bar->setCurrentIndex(index);
            showTab(index);
        }
    });
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("healthdata"), true, m_holder);
    // Must come last, as showTab() uses the box and the scroll view made above.
    showTab(current);
}

void MedicalTabs::chooseTab(int index) {
    models::AppState::instance().setMedicalTabIndex(index);
    m_bar->setCurrentIndex(index);
    showTab(index);
}

// The index must be within the key list. Choosing the tab already shown keeps its page and what it
// has loaded, so this does not read the files again.
void MedicalTabs::showTab(int index) {
    if (m_page && m_page->tabKey() == tabKeys().at(index))
        return;
    m_page = new MedicalScreen(m_authData, m_webId, tabKeys().at(index), m_holder);
    m_box->setContent(m_page);
    // The tabs share one scroll view, so without this a new page would open at the position where
    // the previous one was left.
    m_scroll->verticalScrollBar()->setValue(0);
}

} // namespace plovar
