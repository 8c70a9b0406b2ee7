/*
 * Shows a card saying that the session has expired, with one button that leads back to the login
 * screen. The constructor builds everything: an optional header on top and the card below it. A
 * watcher shows or hides the header as the window's width changes. The button leaves through the
 * Navigator found from this widget, so it works only while the screen stands inside one.
 */
#include "screens/main/login_again_screen.h"

#include "components/top_header.h"
#include "screens/main/page_table.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/responsive.h"
#include "utils/window_size_watcher.h"
#include "widgets/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plovar {

LoginAgainScreen::LoginAgainScreen(AuthDataPtr authData, QString webId, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId)) {
    setObjectName(QStringLiteral("loginAgainScreen"));
    // The widget paints its own ground from the palette's Window colour, which the next lines turn
    // white.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new TopHeader(90, this);
    layout->addWidget(m_header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(60, 50, 60, 0);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("loginAgainCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // Bound to the card's object name, so that the labels and the button inside do not take on its
    // colour and corners.
    card->setStyleSheet(
        QStringLiteral("QWidget#loginAgainCard { background: #F1D79F; border-radius: 4px; }"));
    // With the button at its minimum of 40, margins, badge, gaps and button take 14 + 60 + 10 + 8
    // + 40 + 16 = 148 pixels, which leaves 102 for the title and the text. Longer wording or
    // larger fonts must fit in that.
    card->setFixedHeight(250);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 120));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(0);
    auto *badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("loginAgainBadge"));
    badge->setFixedSize(60, 60);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of half the fixed size of 60 makes the square label a circle; change the two
    // together.
    badge->setStyleSheet(QStringLiteral("background: white; border-radius: 30px;"));
    badge->setPixmap(tintedPixmap(iconPath(QStringLiteral("error")), QColor(0xF4, 0x43, 0x36),
                                  QSize(60, 60), devicePixelRatioF()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(plainLabel(QStringLiteral("Login Timeout!"), 20, QFont::Medium, Qt::black,
                                 card, QStringLiteral("loginAgainTitle")));
    column->addSpacing(8);
    column->addWidget(plainLabel(
        QStringLiteral("Your login session has expired! Please login again to continue."), 15,
        QFont::Normal, Qt::black, card, QStringLiteral("loginAgainText")));
    // Pushes the button down to the card's lower edge, whatever height the text takes.
    column->addStretch(1);

    m_button = new QPushButton(QStringLiteral("Login Again"), card);
    m_button->setObjectName(QStringLiteral("loginAgainButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFixedWidth(170);
    m_button->setMinimumHeight(40);
    m_button->setIcon(tintedIcon(QStringLiteral("login"), Qt::white));
    m_button->setIconSize(QSize(20, 20));
    // The plain rule removes the button's border, so the focus rule draws one to keep the keyboard
    // focus visible.
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton#loginAgainButton { background: #BE4E0E; color: white; font-size: 14px; "
        "font-weight: bold; border: none; border-radius: 6px; padding: 6px 12px; }"
        "QPushButton#loginAgainButton:hover { background: #A8440C; }"
        "QPushButton#loginAgainButton:focus { border: 2px solid #7A3209; }"));
    connect(m_button, &QPushButton::clicked, this, &LoginAgainScreen::loginAgain);
    column->addWidget(m_button, 0, Qt::AlignHCenter);

    body->addWidget(card);
    body->addStretch(1);
    layout->addLayout(body, 1);

    // A hidden header takes no room in the layout, so the card moves up on windows narrower than
    // the desktop width.
    new WindowSizeWatcher(this, [this](const QSize &window) {
        m_header->setVisible(Responsive::isDesktop(double(window.width())));
    });
}

// Outside a Navigator the click does nothing.
void LoginAgainScreen::loginAgain() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Replaces this screen instead of opening the login on top of it, so the expired page does not
    // stay underneath.
    navigator->replaceTop(makeLoginScreen());
}

} // namespace plovar
