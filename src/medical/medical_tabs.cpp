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
#include <QWheelEvent>

namespace plovar {

namespace {

constexpr QRgb selectedColour = 0xFFBE4E0E;
constexpr QRgb unselectedColour = argb::sandForText;
constexpr double scrollBelow = 650;
constexpr int tabHeight = 64;
constexpr int arrowWidth = 24;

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
        connect(this, &QToolButton::toggled, this, [this] { restyle(); });
        restyle();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QToolButton::paintEvent(event);
        if (!isChecked())
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 3, width(), 3), colour(selectedColour));
    }

private:
    void restyle() {
        const QColor tint = colour(isChecked() ? selectedColour : unselectedColour);
        setIcon(tintedIcon(m_icon, tint));
        setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: "
                                     "transparent; padding: 4px 6px 6px 6px; }")
                          .arg(tint.name()));
    }

    QString m_icon;
};

} // namespace

MedicalTabBar::MedicalTabBar(int current, QWidget *parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
    , m_current(current) {
    setObjectName(QStringLiteral("medicalTabBar"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto arrow = [this, row](QToolButton *button, const char *name, const char *icon,
                                   const QString &text, bool forward) {
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(text);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(tintedIcon(QLatin1String(icon), colour(unselectedColour)));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(arrowWidth, tabHeight);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; }"));
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, forward] { page(forward); });
        row->addWidget(button);
    };
    arrow(m_back, "tabsBack", "chevron_left", QStringLiteral("Earlier tabs"), false);
    for (int i = 0; i < MedicalTabs::tabKeys().size(); ++i) {
        auto *tab = new MedicalTab(MedicalTabs::tabLabels().at(i), tabIcons().at(i), this);
        tab->setObjectName(QStringLiteral("tab_") + MedicalTabs::tabKeys().at(i));
        tab->setChecked(i == m_current);
        connect(tab, &QToolButton::clicked, this, [this, i] {
            select(i);
            emit tabChosen(i);
        });
        row->addWidget(tab);
        m_tabs.append(tab);
    }
    arrow(m_forward, "tabsForward", "chevron_right", QStringLiteral("Later tabs"), true);
    setFixedHeight(tabHeight);
}

QSize MedicalTabBar::sizeHint() const {
    return {widthOf(0, int(m_tabs.size()) - 1), tabHeight};
}

QSize MedicalTabBar::minimumSizeHint() const {
    int widest = 0;
    for (QToolButton *tab : m_tabs)
        widest = qMax(widest, tab->sizeHint().width());
    return {2 * arrowWidth + widest, tabHeight};
}

void MedicalTabBar::setCurrentIndex(int index) {
    if (index >= 0 && index < m_tabs.size() && index != m_current)
        select(index);
}

void MedicalTabBar::select(int index) {
    m_current = index;
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setChecked(i == index);
    fit();
}

void MedicalTabBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fit();
}

void MedicalTabBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fit();
}

void MedicalTabBar::wheelEvent(QWheelEvent *event) {
    if (!m_overflows) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    m_wheel += delta.x() != 0 ? delta.x() : delta.y();
    // A notch of a wheel brings in the next tabs; a touchpad's small steps add up to one.
    constexpr int notch = 120;
    for (; m_wheel <= -notch; m_wheel += notch)
        page(true);
    for (; m_wheel >= notch; m_wheel -= notch)
        page(false);
}

int MedicalTabBar::widthOf(int first, int last) const {
    int sum = 0;
    for (int i = first; i <= last; ++i)
        sum += m_tabs.at(i)->sizeHint().width();
    return sum;
}

int MedicalTabBar::room() const {
    return width() - 2 * arrowWidth;
}

int MedicalTabBar::lastThatFits(int first) const {
    int last = first;
    while (last + 1 < m_tabs.size() && widthOf(first, last + 1) <= room())
        ++last;
    return last;
}

int MedicalTabBar::firstThatFits(int last) const {
    int first = last;
    while (first > 0 && widthOf(first - 1, last) <= room())
        --first;
    return first;
}

void MedicalTabBar::fit() {
    m_scrolls = screenWidth(this) < scrollBelow;
    m_overflows = m_scrolls && widthOf(0, int(m_tabs.size()) - 1) > width();
    if (m_overflows) {
        // The current tab in view, as far to the right as the tabs before it allow.
        if (m_current < m_first)
            m_first = m_current;
        while (m_first < m_current && widthOf(m_first, m_current) > room())
            ++m_first;
    }
    place();
}

void MedicalTabBar::place() {
    const int count = int(m_tabs.size());
    int last = count - 1;
    if (m_overflows) {
        m_first = qBound(0, m_first, count - 1);
        last = lastThatFits(m_first);
        // At the end, as many tabs as fit: no room is left that the tab before would fill.
        if (last == count - 1)
            m_first = firstThatFits(last);
    } else {
        m_first = 0;
        m_wheel = 0;
    }
    for (int i = 0; i < count; ++i)
        m_tabs.at(i)->setVisible(i >= m_first && i <= last);
    m_back->setVisible(m_overflows);
    m_forward->setVisible(m_overflows);
    m_back->setEnabled(m_first > 0);
    m_forward->setEnabled(last < count - 1);
}

void MedicalTabBar::page(bool forward) {
    if (!m_overflows)
        return;
    if (forward) {
        // The first tab out of view on the right becomes the first in view.
        const int last = lastThatFits(m_first);
        if (last + 1 >= m_tabs.size())
            return;
        m_first = last + 1;
    } else {
        // The tab before the first in view becomes the last in view.
        if (m_first == 0)
            return;
        m_first = firstThatFits(m_first - 1);
    }
    place();
}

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
        const int index = m_bar->currentIndex() + step;
        if (index >= 0 && index < tabKeys().size()) {
            m_bar->setCurrentIndex(index);
            showTab(index);
        }
    });
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("healthdata"), true, m_holder);
    showTab(current);
}

void MedicalTabs::chooseTab(int index) {
    models::AppState::instance().setMedicalTabIndex(index);
    m_bar->setCurrentIndex(index);
    showTab(index);
}

void MedicalTabs::showTab(int index) {
    if (m_page && m_page->tabKey() == tabKeys().at(index))
        return;
    m_page = new MedicalScreen(m_authData, m_webId, tabKeys().at(index), m_holder);
    m_box->setContent(m_page);
    m_scroll->verticalScrollBar()->setValue(0);
}

} // namespace plovar
