/*
 * Frames the signed-in screen for the width it has. A pass through rebuild() asks the controller
 * for a frame, makes a part the first time a frame wants it and from then on only shows or hides
 * it. Moves and tap failures come back from the controller as signals and are carried out with
 * this widget as the context. Once the token has expired, the login-again screen takes the place
 * of the parts.
 */
#include "screens/main/main_screen.h"

#include "components/side_menu.h"
#include "components/top_header.h"
#include "screens/main/bottom_bar.h"
#include "screens/main/page_table.h"
#include "widgets/alert_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace plovar {

MainScreen::MainScreen(MainScreenArgs args, QWidget *parent)
    : QWidget(parent)
    , m_controller(new MainScreenController(std::move(args), shellServices(), this))
    , m_layout(new QVBoxLayout(this))
    , m_body(new QHBoxLayout) {
    setObjectName(QStringLiteral("mainScreen"));
    setAutoFillBackground(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_layout->addLayout(m_body, 1);
    connect(m_controller, &MainScreenController::moveRequested, this,
            [this](const Move &move) { performMove(this, move); });
    connect(m_controller, &MainScreenController::tapFailed, this,
            [this](const QString &reason) { showTapFailure(this, reason); });
    // This width is from before any layout, so the first frame may not be the final one; the
    // resize and show events frame the screen again.
    rebuild();
}

void MainScreen::rebuild() {
    const MainScreenController::Frame frame = m_controller->frameAt(width());
    if (frame.loginAgain) {
        showLoginAgain();
        return;
    }
    const MainScreenArgs &args = m_controller->args();

    if (frame.header && !m_header) {
        m_header = new TopHeader(90, this);
        m_layout->insertWidget(0, m_header);
    }
    if (m_header)
        m_header->setVisible(frame.header);

    if (frame.sideMenu && !m_sideMenu) {
        m_sideMenu = new SideMenu(args.authData, args.webId, args.page, m_controller->menuActive(),
                                  args.secureKeyObject, this);
        m_sideMenu->setMaximumWidth(250);
        m_sideMenu->setMinimumWidth(250);
        // Index 0 puts the menu before the page even when a narrow window made the page first.
        m_body->insertWidget(0, m_sideMenu);
    }
    if (m_sideMenu)
        m_sideMenu->setVisible(frame.sideMenu);

    // Made once and kept through later reframing, so the page's state outlives a switch between
    // bar and menu. In a window 1030 wide the stretch leaves it 1030 - 250 = 780.
    if (!m_page) {
        m_page = m_controller->page().make(args);
        m_page->setParent(this);
        m_body->addWidget(m_page, 1);
    }

    if (frame.bottomBar && !m_bottomBar) {
        m_bottomBar = new BottomBar(m_controller->selectedIndex(), this);
        connect(m_bottomBar, &BottomBar::tapped, m_controller, &MainScreenController::tapBottomBar);
        m_layout->addWidget(m_bottomBar);
    }
    if (m_bottomBar) {
        // A tap changes the index without redrawing the bar; the next build shows it.
        m_bottomBar->setCurrentIndex(m_controller->selectedIndex());
        m_bottomBar->setVisible(frame.bottomBar);
    }
    // The header's shadow falls on the body.
    if (m_header)
        m_header->raise();
}

void MainScreen::showLoginAgain() {
    // A later resize or show comes here again while the token is expired.
    if (m_loginAgain)
        return;
    // Hidden at once, so that the layout gives their space to the new screen; deletion waits for
    // the event loop, as this can run inside an event, and the QPointers then turn null by
    // themselves.
    for (QWidget *part : {static_cast<QWidget *>(m_header), static_cast<QWidget *>(m_sideMenu),
                          m_page.data(), static_cast<QWidget *>(m_bottomBar)}) {
        if (part) {
            part->hide();
            part->deleteLater();
        }
    }
    m_loginAgain = makeLoginAgainScreen(m_controller->args().authData, m_controller->args().webId);
    m_loginAgain->setParent(this);
    m_body->addWidget(m_loginAgain, 1);
}

void MainScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void MainScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    rebuild();
}

} // namespace plovar
