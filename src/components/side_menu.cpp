/*
 * Builds the menu's widgets and links them to a SideMenuController, which holds the decisions. A
 * click on an entry goes to the controller's tap(), whose answer comes back as a signal, possibly
 * later: moveRequested is carried out by performMove, tapFailed is shown by showTapFailure. The
 * constructor stacks head, scrolling entries and footer from top to bottom. relayout() then fits
 * margins, head, logo and footer text to the window, once at the end of construction and again
 * when the watcher reports a size, so those widgets must exist before it runs.
 */
#include "components/side_menu.h"

#include "widgets/alert_dialog.h"

#include "components/side_menu_item.h"
#include "constants/colours.h"
#include "utils/icons.h"
#include "utils/responsive.h"
#include "utils/window_size_watcher.h"
#include "widgets/divider.h"
#include "widgets/image_button.h"

#include <plovar/settings.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace plovar {

SideMenu::SideMenu(AuthDataPtr authData, QString webId, QString page, bool active,
                   SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_controller(new SideMenuController(std::move(authData), std::move(webId), std::move(page),
                                          active, std::move(secureKeyObject), shellServices(),
                                          this)) {
    setObjectName(QStringLiteral("sideMenu"));
    setAutoFillBackground(true);
    // This palette is used again for the scrolled column, so that the entries stand on the same
    // ground as the rest of the menu.
    QPalette background = palette();
    background.setColor(QPalette::Window, panelBgColor());
    setPalette(background);
    connect(m_controller, &SideMenuController::moveRequested, this,
            [this](const Move &move) { performMove(this, move); });
    connect(m_controller, &SideMenuController::tapFailed, this,
            [this](const QString &reason) { showTapFailure(this, reason); });

    m_outer = new QVBoxLayout(this);
    m_outer->setSpacing(0);

    // Head: the logo and a close button, only where the menu is a drawer.
    m_head = new QWidget(this);
    m_head->setObjectName(QStringLiteral("sideMenuHead"));
    auto *headLayout = new QHBoxLayout(m_head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    m_logo = new ImageButton(QStringLiteral(":/assets/images/plovar_logo.svg"), QSize(160, 120),
                             QStringLiteral("PLOVAR Logo"), m_head);
    m_logo->setObjectName(QStringLiteral("sideMenuLogo"));
    connect(m_logo, &QAbstractButton::clicked, this,
            [] { shellServices().openUrl(QUrl(QString::fromUtf8(settings::communitySite))); });
    auto *close = new QToolButton(m_head);
    close->setObjectName(QStringLiteral("sideMenuClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(tintedIcon(QStringLiteral("close"), colour(argb::black87)));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &SideMenu::closeRequested);
    headLayout->addWidget(m_logo);
    headLayout->addStretch(1);
    headLayout->addWidget(close, 0, Qt::AlignTop);
    m_outer->addWidget(m_head);

    // The entries, scrolling when the menu is low.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sideMenuEntries"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget(scroll);
    column->setAutoFillBackground(true);
    column->setPalette(background);
    auto *entries = new QVBoxLayout(column);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    // The order of entries() is the order on screen; the divider, with 8 above and below it, is
    // put in just before About.
    for (const auto &info : SideMenuController::entries()) {
        if (info.entry == SideMenuController::Entry::About) {
            entries->addSpacing(8);
            entries->addWidget(
                divider(colour(argb::highlight), column, QStringLiteral("sideMenuDivider")));
            entries->addSpacing(8);
        }
        auto *item = new SideMenuItem(active, info.title, info.icon, column);
        item->setObjectName(info.objectName);
        item->setHighlighted(m_controller->isHighlighted(info.entry));
        const auto entry = info.entry;
        connect(item, &QAbstractButton::clicked, m_controller,
                [this, entry] { m_controller->tap(entry); });
        entries->addWidget(item);
        m_items.emplace_back(entry, item);
    }
    entries->addSpacing(10);
    entries->addStretch(1);
    scroll->setWidget(column);
    // The entries take the spare height, which keeps the footer at the bottom edge; when there is
    // too little, they scroll.
    m_outer->addWidget(scroll, 1);

    m_outer->addSpacing(10);
    m_footer = new QLabel(m_controller->footerText(), this);
    m_footer->setObjectName(QStringLiteral("sideMenuFooter"));
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_footer->setWordWrap(true);
    m_footer->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_footer->setMargin(8);
    m_footer->setAutoFillBackground(true);
    QFont footerFont = m_footer->font();
    footerFont.setPixelSize(14);
    m_footer->setFont(footerFont);
    QPalette footerPalette = m_footer->palette();
    footerPalette.setColor(QPalette::Window, colour(argb::footerBg));
    footerPalette.setColor(QPalette::WindowText, Qt::black);
    m_footer->setPalette(footerPalette);
    m_outer->addWidget(m_footer);

    new WindowSizeWatcher(this, [this](const QSize &window) { relayout(window); });
    // A first layout without waiting for the watcher. window() is the top-level widget at this
    // moment, or the menu itself when it has no parent.
    relayout(window()->size());
}

// Looks the entry up in the list the constructor filled and gives null when it is not there. The
// widget stays owned by the menu's widget tree.
SideMenuItem *SideMenu::item(SideMenuController::Entry entry) const {
    for (const auto &[e, item] : m_items) {
        if (e == entry)
            return item;
    }
    return nullptr;
}

void SideMenu::relayout(const QSize &window) {
    // Margins are dropped just for windows that are both wider than high and lower than 500: 800 x
    // 400 gets none, while 400 x 450 and 1200 x 600 keep them.
    const bool roomy = window.height() >= window.width() || window.height() >= 500;
    if (roomy)
        m_outer->setContentsMargins(20, 20, 20, 10);
    else
        m_outer->setContentsMargins(0, 0, 0, 0);
    m_head->setVisible(!Responsive::isDesktop(double(window.width())));
    const bool landscape = window.width() > window.height();
    m_logo->setBox(QSize(landscape ? 150 : 160, 120));
    // The version text is a plain global that tells no one when it changes, so it is read afresh
    // at each layout.
    m_footer->setText(m_controller->footerText());
}

} // namespace plovar
