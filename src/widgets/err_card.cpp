/*
 * Builds a card with an icon in a circle, a title and a message, and extends it into an error card
 * with a retry button, alone or on a page of its own. The base constructor lays out the row, the
 * panel and the panel's column; the derived constructor then appends its button to that same
 * column, so it depends on the base having run first. A window size watcher updates the row's
 * stretch, which flex() reads back for whoever places the card.
 */
#include "widgets/err_card.h"

#include "constants/colours.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "utils/window_size_watcher.h"
#include "widgets/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

// The shadow's blur and its offset downwards.
constexpr int shadowBlur = 20;
constexpr int shadowDrop = 5;
// 20 + 5 = 25: the blur spreads around the card and the drop moves it down, so the space below
// must hold both.
constexpr int shadowRoom = shadowBlur + shadowDrop;

} // namespace

ErrCard::ErrCard(const QString &iconName, const QColor &iconColour, const QString &title,
                 const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_card(new QWidget(this)) {
    setObjectName(QStringLiteral("errCard"));
    // Room below the card for its shadow, which would be cut off at the
    // card's own edge and leave its bottom corners square.
    m_row->setContentsMargins(60, 50, 60, shadowRoom);

    QWidget *card = m_card;
    card->setObjectName(QStringLiteral("errCardPanel"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the panel so that its background and corners do not pass on to the labels
    // inside it.
    card->setStyleSheet(QStringLiteral("#errCardPanel { background: %1; border-radius: 4px; }")
                            .arg(panelBgColor().name()));
    // At least 160 high, and as high as its wrapped title and message need at
    // the width it gets, centred in its row's height (a fixed height would be
    // its hint's, taken at another width, and cut the lines below).
    card->setMinimumHeight(160);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 110));
    shadow->setBlurRadius(shadowBlur);
    shadow->setOffset(0, shadowDrop);
    card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    auto *circle = new QLabel(card);
    circle->setObjectName(QStringLiteral("errCardIcon"));
    circle->setFixedSize(60, 60);
    circle->setAlignment(Qt::AlignCenter);
    // A radius of half the fixed 60 turns the square label into a circle.
    circle->setStyleSheet(QStringLiteral("background: white; border-radius: 30px;"));
    circle->setPixmap(
        tintedPixmap(iconPath(iconName), iconColour, QSize(55, 55), card->devicePixelRatioF()));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(
        plainLabel(title, 20, QFont::Medium, Qt::black, card, QStringLiteral("errCardTitle")));
    column->addSpacing(10);
    column->addWidget(
        plainLabel(message, 15, QFont::Normal, Qt::black, card, QStringLiteral("errCardMessage")));
    // The card is the row's only item, so the stretch does not change its width; the number is
    // there for flex() to report. It stays at 8 until the watcher's callback sets it.
    m_row->addWidget(card, 8, Qt::AlignVCenter);

    new WindowSizeWatcher(this, [this](const QSize &window) {
        m_row->setStretch(0, Responsive::isDesktop(double(window.width())) ? 10 : 8);
    });
}

int ErrCard::flex() const {
    return m_row->stretch(0);
}

// The first argument is ignored and the card gets no parent, so the caller must put it in a
// layout, give it a parent or delete it.
ErrCard *buildErrCard(QWidget *, const QString &iconName, const QColor &iconColour,
                      const QString &title, const QString &message) {
    return new ErrCard(iconName, iconColour, title, message);
}

ReadErrorCard::ReadErrorCard(const QString &title, const QString &reason,
                             std::function<void()> retry, QWidget *parent)
    : ErrCard(QStringLiteral("error"), QColor(0xF4, 0x43, 0x36), title, reason, parent)
    , m_tryAgain(new QPushButton(QStringLiteral("Try again"), m_card))
    , m_reason(reason) {
    // Replaces the name the base constructor set, so a lookup of "errCard" does not find this
    // card.
    setObjectName(QStringLiteral("readErrorCard"));
    // The cast is unchecked; it holds because ErrCard's constructor gives the panel a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_card->layout());
    column->addSpacing(12);
    m_tryAgain->setObjectName(QStringLiteral("tryAgainButton"));
    m_tryAgain->setCursor(Qt::PointingHandCursor);
    m_tryAgain->setMinimumHeight(36);
    m_tryAgain->setMinimumWidth(140);
    m_tryAgain->setStyleSheet(QStringLiteral(
        "QPushButton#tryAgainButton { background: #BE4E0E; color: white; font-size: 14px; "
        "font-weight: bold; border: none; border-radius: 6px; padding: 6px 14px; }"
        "QPushButton#tryAgainButton:hover { background: #A8440C; }"
        "QPushButton#tryAgainButton:focus { border: 2px solid #7A3209; }"
        "QPushButton#tryAgainButton:disabled { background: #9E9E9E; }"));
    column->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    connect(m_tryAgain, &QPushButton::clicked, this, [this, retry = std::move(retry)] {
        // Disabled before retry runs, so a second click cannot start another attempt meanwhile.
        // Nothing here enables it again, and an empty retry leaves it disabled too.
        m_tryAgain->setEnabled(false);
        if (retry)
            retry();
    });
}

QString ReadErrorCard::defaultTitle() {
    return QStringLiteral("Your data could not be loaded");
}

QWidget *readErrorPage(const QString &title, const QString &reason, std::function<void()> retry,
                       QWidget *parent) {
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("readErrorPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // One share above and two below put the card higher than the middle: of 300 spare pixels, 100
    // lie over it and 200 under it.
    column->addStretch(1);
    column->addWidget(new ReadErrorCard(title, reason, std::move(retry), page));
    column->addStretch(2);
    return page;
}

} // namespace plovar
