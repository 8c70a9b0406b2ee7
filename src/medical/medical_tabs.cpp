#include "medical/medical_tabs.h"

#include "constants/colours.h"
#include "medical/medical_screen.h"
#include "utils/icons.h"
#include "utils/responsive.h"

#include <models/providers/app_state.h>

#include <QEvent>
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
                                     "transparent; padding: 4px 10px 6px 10px; }")
                          .arg(tint.name()));
    }

    QString m_icon;
};

} // namespace

MedicalTabBar::MedicalTabBar(int current, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_current(current) {
    setObjectName(QStringLiteral("medicalTabBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                           "{ background: white; }"));
    // The tabs scroll by the wheel or a drag; no scroll bar takes their room.
    m_scroll->viewport()->installEventFilter(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < MedicalTabs::tabKeys().size(); ++i) {
        auto *tab = new MedicalTab(MedicalTabs::tabLabels().at(i), tabIcons().at(i), m_row);
        tab->setObjectName(QStringLiteral("tab_") + MedicalTabs::tabKeys().at(i));
        tab->setChecked(i == m_current);
        connect(tab, &QToolButton::clicked, this, [this, i] {
            select(i);
            emit tabChosen(i);
        });
        row->addWidget(tab);
        m_tabs.append(tab);
    }
    m_scroll->setWidget(m_row);
    layout->addWidget(m_scroll);
    setFixedHeight(tabHeight);
}

void MedicalTabBar::select(int index) {
    m_current = index;
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setChecked(i == index);
    m_scroll->ensureWidgetVisible(m_tabs.at(index), 0, 0);
}

void MedicalTabBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fit();
}

void MedicalTabBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fit();
}

bool MedicalTabBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel && m_scrolls) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        const QPoint delta = wheel->angleDelta();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MedicalTabBar::fit() {
    m_scrolls = screenWidth(this) < scrollBelow;
    int natural = 0;
    for (QToolButton *tab : m_tabs)
        natural += tab->sizeHint().width();
    // Scrolling: each tab as wide as its label; spread: the row takes the width.
    m_row->setMinimumWidth(m_scrolls ? natural : 0);
    if (m_scrolls)
        m_scroll->ensureWidgetVisible(m_tabs.at(m_current), 0, 0);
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
    m_pages = new QVBoxLayout;
    m_pages->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pages, 1);
    connect(m_bar, &MedicalTabBar::tabChosen, this, [this](int index) {
        models::AppState::instance().setMedicalTabIndex(index);
        showTab(index);
    });
    showTab(current);
}

void MedicalTabs::showTab(int index) {
    if (m_page && m_page->tabKey() == tabKeys().at(index))
        return;
    if (m_page) {
        m_pages->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = new MedicalScreen(m_authData, m_webId, tabKeys().at(index), m_holder, this);
    m_pages->addWidget(m_page, 1);
}

} // namespace plovar
