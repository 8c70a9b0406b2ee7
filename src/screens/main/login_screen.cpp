/*
 * Builds the login page, fits it to the window and turns a login's outcome into navigation. LOGIN
 * or Return puts a busy dialog on the navigator and then starts the road with the typed text; the
 * road answers later through its finished or failed signal, or not at all once cancelled. The busy
 * dialog is remembered between those moments, so that the right route is replaced or removed. GET
 * A POD looks up the issuer by itself, without the road. Layout and painting share one wide or
 * narrow decision, made anew at each resize and show.
 */
#include "screens/main/login_screen.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "screens/main/key_change_recovery.h"
#include "screens/main/main_screen.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/responsive.h"
#include "utils/shell_log.h"
#include "widgets/alert_dialog.h"
#include "widgets/busy_dialog.h"
#include "widgets/divider.h"
#include "widgets/filled_button.h"
#include "widgets/image_button.h"
#include "widgets/plain_label.h"
#include "widgets/shadow_backdrop.h"

#include <plovar/settings.h>
#include <solid_oidc/http_util.h>
#include <solid_oidc/solid_oidc.h>

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr double widePictureFrom = 1175; // the picture gets a panel of its own
// The card does not shrink with the window: when the window is lower than this plus the margins,
// the scroll area takes over.
constexpr int cardHeight = 630;
constexpr int cardPadding = 30;
constexpr const char *backgroundPicture = ":/assets/images/dunmoral_thumbnail_app.svg";
// Where GET A POD leads, under the issuer: the server's page for a new account
// with a password login, on which a pod is made.
constexpr const char *signUpPath = ".account/login/password/register/";

const char *const acknowledgement =
    "We acknowledge the Traditional Custodians of the lands on which the work of this project "
    "was done, and pay our respects to their Elders past, present and emerging.";

} // namespace

// The road is a child of this screen, so destroying the screen destroys the road, which cancels a
// login still waiting. The layout is computed last, because it uses the panels, the card and the
// pictures created before it.
LoginScreen::LoginScreen(QWidget *parent)
    : QWidget(parent)
    , m_road(new LoginRoad(shellServices(), this)) {
    setObjectName(QStringLiteral("loginScreen"));
    // Qt then no longer erases the background before a paint, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_picturePanel = new QWidget(this);
    m_picturePanel->setObjectName(QStringLiteral("loginPicture"));
    // The stretches 7 and 5 give the column 5/12 of the width, the same fraction relayout()
    // computes with. While this panel is hidden, the column takes the full width.
    m_row->addWidget(m_picturePanel, 7);

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("loginColumn"));
    m_row->addWidget(m_column, 5);
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    m_scroll = new QScrollArea(m_column);
    m_scroll->setObjectName(QStringLiteral("loginScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The backdrop grows to the viewport's height, which lets the two stretches below centre the
    // card; in a low window they shrink to nothing and the card scrolls.
    m_scroll->setWidgetResizable(true);
    // Nothing can be scrolled sideways, so relayout() has to keep the card's pictures within the
    // column.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea#loginScroll, QScrollArea#loginScroll > "
                                           "QWidget > QWidget { background: transparent; }"));
    auto *scrolled = new ShadowBackdrop;
    auto *centring = new QVBoxLayout(scrolled);
    m_columnLayout = centring;
    centring->addStretch(1);
    m_card = makeCard();
    centring->addWidget(m_card);
    centring->addStretch(1);
    scrolled->setShadowed(m_card, 12, 18, QPoint(0, 4), QColor(0, 0, 0, 80));
    m_scroll->setWidget(scrolled);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the fill on; a filled backdrop would hide the
    // picture behind the card.
    scrolled->setAutoFillBackground(false);
    columnLayout->addWidget(m_scroll, 1);

    m_footer = plainLabel(QString(), 14, QFont::Normal, stripTextColor(), m_column,
                          QStringLiteral("loginFooter"));
    m_footer->setFixedHeight(20);
    m_footer->setWordWrap(false);
    // In a narrow window the picture lies behind the whole screen, so the strip needs its own
    // white ground to stay readable.
    m_footer->setAutoFillBackground(true);
    QPalette footerPalette = m_footer->palette();
    footerPalette.setColor(QPalette::Window, Qt::white);
    m_footer->setPalette(footerPalette);
    columnLayout->addWidget(m_footer);

    connect(m_road, &LoginRoad::finished, this, &LoginScreen::onFinished);
    connect(m_road, &LoginRoad::failed, this, &LoginScreen::onFailed);

    m_footer->setText(footerText());
    // Queued, so it runs from the event loop after construction; until then the footer shows the
    // version text known so far.
    QMetaObject::invokeMethod(this, &LoginScreen::initPackageInfo, Qt::QueuedConnection);
    relayout();
}

// Creates the card without a parent, since the constructor's layout adopts it. It also sets the
// field, button, gap and picture members that the rest of the screen uses, so it must run before
// relayout().
QWidget *LoginScreen::makeCard() {
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("QWidget#loginCard { background: white; border-radius: 12px; }"));
    card->setFixedHeight(cardHeight);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(0);

    m_logo = new ImageButton(QStringLiteral(":/assets/images/plovar_logo_full.svg"),
                             QSize(380, 140), QStringLiteral("PLOVAR Logo"), card);
    m_logo->setObjectName(QStringLiteral("loginLogo"));
    connect(m_logo, &QAbstractButton::clicked, this,
            [] { shellServices().openUrl(QUrl(QString::fromUtf8(settings::communitySite))); });
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(divider(QColor(0xE0, 0xE0, 0xE0), card));
    layout->addSpacing(14);

    auto *title = plainLabel(QString::fromUtf8(settings::appName), 20, QFont::Bold, Qt::black, card,
                             QStringLiteral("loginTitle"));
    layout->addWidget(title);
    layout->addSpacing(18);

    m_server = new QLineEdit(QString::fromUtf8(settings::defaultSolidServer), card);
    m_server->setObjectName(QStringLiteral("serverField"));
    m_server->setAccessibleName(QStringLiteral("Solid server or WebID"));
    m_server->setStyleSheet(QStringLiteral(
        "QLineEdit#serverField { border: none; border-bottom: 1px solid #9E9E9E; "
        "padding: 6px 2px; font-size: 16px; background: transparent; color: #212121; }"
        "QLineEdit#serverField:focus { border-bottom: 2px solid #DBBA78; }"));
    connect(m_server, &QLineEdit::returnPressed, this, &LoginScreen::login);
    layout->addWidget(m_server);
    // Kept as a member because relayout() changes its height; the layout owns it.
    m_fieldGap = new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(m_fieldGap);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    m_getPod = filledButton(QStringLiteral("GET A POD"), QStringLiteral("getPodButton"),
                            QStringLiteral("background: #B3E5FC; color: #616161; font-size: 14px;"),
                            10, card);
    m_login = filledButton(
        QStringLiteral("LOGIN"), QStringLiteral("loginButton"),
        QStringLiteral("background: %1; color: white; font-size: 14px; letter-spacing: 2px;")
            .arg(colour(argb::sandForText).name()),
        10, card);
    connect(m_getPod, &QPushButton::clicked, this, &LoginScreen::getAPod);
    connect(m_login, &QPushButton::clicked, this, &LoginScreen::login);
    buttons->addWidget(m_getPod, 1);
    buttons->addWidget(m_login, 1);
    layout->addLayout(buttons);
    layout->addSpacing(20);

    layout->addWidget(divider(QColor(0xE0, 0xE0, 0xE0), card));
    layout->addSpacing(14);
    auto *text = plainLabel(QString::fromUtf8(acknowledgement), 15, QFont::Normal, Qt::black, card,
                            QStringLiteral("loginAcknowledgement"));
    layout->addWidget(text);
    layout->addSpacing(14);
    layout->addWidget(divider(QColor(0xE0, 0xE0, 0xE0), card));
    // Takes up the height left in the fixed card, so the care picture sits at its bottom edge.
    layout->addStretch(1);

    m_careImage = new ImageButton(QStringLiteral(":/assets/images/culturally_safe_care.svg"),
                                  QSize(300, 80), QStringLiteral("Culturally safe care"), card);
    m_careImage->setObjectName(QStringLiteral("loginCareImage"));
    connect(m_careImage, &QAbstractButton::clicked, this,
            [] { shellServices().openUrl(QUrl(QString::fromUtf8(settings::clientSite))); });
    layout->addWidget(m_careImage, 0, Qt::AlignHCenter);
    return card;
}

QString LoginScreen::footerText() const {
    return applicationVersion().replace(QLatin1Char('\n'), QStringLiteral(" -- "));
}

// Prefers the version set on the application and falls back to the one in the settings. The result
// is stored first, because footerText() reads it back from there.
void LoginScreen::initPackageInfo() {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QString::fromUtf8(settings::appVersion);
    setApplicationVersion(versionText(version));
    m_footer->setText(footerText());
}

// Uses the screen helpers' size and falls back to the widget's own while they give nothing
// positive. For a width of 1200 the column is 500, the margin min(60, 160) = 60 and the inner
// width 500 - 120 - 60 = 320, so the logo shrinks from 380 to 320 and the care picture keeps its
// 300.
void LoginScreen::relayout() {
    const double width = screenWidth(this) > 0 ? screenWidth(this) : this->width();
    const double height = screenHeight(this) > 0 ? screenHeight(this) : this->height();
    m_wide = width >= widePictureFrom;
    m_picturePanel->setVisible(m_wide);
    // From 750 up to the wide layout the card would stretch too far across the window, so a
    // quarter of the width goes to each side; at 1000 that leaves a card 500 wide.
    const double share = width >= 750 && width < widePictureFrom ? 0.25 : 0.05;
    // The card keeps a margin on both sides of its column, however narrow the
    // column is beside the picture: its pictures shrink first.
    const int column = m_wide ? int(width * 5 / 12) : int(width);
    const int margin = qMin(int(width * share), qMax(12, (column - 2 * cardPadding - 120) / 2));
    m_columnLayout->setContentsMargins(margin, 12, margin, 12);
    // Beside the picture the column is opaque; without the panel it must stay transparent, as the
    // picture is then painted behind it.
    m_column->setAutoFillBackground(m_wide);
    // A spacer already in a layout takes its new size only once that layout is invalidated, which
    // the next step does.
    m_fieldGap->changeSize(0, height > 720 ? 20 : 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (m_card->layout())
        m_card->layout()->invalidate();

    // The pictures fit the card's width.
    const int inner = qMax(120, column - 2 * margin - 2 * cardPadding);
    m_logo->setBox(QSize(qMin(380, inner), 140));
    m_careImage->setBox(QSize(qMin(300, inner), 80));
    update();
}

void LoginScreen::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The picture fills its own panel when wide and the whole screen otherwise. A repaint that
    // does not touch that area ends after the white fill.
    const QRect area = m_wide ? m_picturePanel->geometry() : rect();
    if (area.isEmpty() || !event->region().intersects(area))
        return;
    // The picture covers its area, cut evenly at the sides that overflow. It
    // is drawn from its SVG where the paint reaches, with no window-sized
    // copy of it kept.
    if (!m_background)
        m_background = new QSvgRenderer(QString::fromLatin1(backgroundPicture), this);
    drawCover(painter, *m_background, area);
}

void LoginScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

// The constructor's layout may have run before the screen had its place in a window, so the sizes
// are taken again here.
void LoginScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
}

void LoginScreen::login() {
    // Return in the field and the button both lead here; a second press during a login must not
    // stack another dialog or restart the road.
    if (m_road->running())
        return;
    // The dialog has to be shown before the top route is read, since that is how it is found, and
    // before the road starts, so that an answer finds it recorded.
    showAnimationDialog(this, 7, QStringLiteral("Logging in..."), [this] { updateState(); });
    if (Navigator *navigator = Navigator::of(this))
        m_busy = qobject_cast<QDialog *>(navigator->top());
    m_road->start(m_server->text());
}

// Runs when the busy dialog is cancelled. The cancelled road emits neither signal, so neither
// onFinished() nor onFailed() follows, and LOGIN can start a new road at once.
void LoginScreen::updateState() {
    qCDebug(lcShell) << "login cancelled";
    m_road->cancel();
}

// The lookup answers later, in this screen's context, so the answer is dropped if the screen is
// gone by then. An empty issuer or a failed lookup opens nothing and shows no message.
void LoginScreen::getAPod() {
    solid_oidc::getIssuer(m_server->text())
        .then(this,
              [](const QString &issuer) {
                  if (issuer.isEmpty())
                      return;
                  // The issuer may come from a profile on any server: only a web
                  // address goes to the browser.
                  // The server's sign-up page, under the issuer however it ends.
                  const QString base =
                      issuer.endsWith(QLatin1Char('/')) ? issuer : issuer + QLatin1Char('/');
                  const QUrl page(base + QLatin1String(signUpPath));
                  if (!solid_oidc::isSecureOrLoopback(page)) {
                      qCWarning(lcShell) << "not opening a registration page that is not https";
                      return;
                  }
                  shellServices().openUrl(page);
              })
        .onFailed(this, [] { qCDebug(lcShell) << "no issuer for the pod registration"; });
}

// Removes the dialog by its pointer, wherever it is in the stack. The pointer is null when the
// dialog has already been destroyed, and then only the reset remains.
void LoginScreen::closeBusyDialog() {
    Navigator *navigator = Navigator::of(this);
    if (navigator && m_busy)
        navigator->remove(m_busy);
    m_busy = nullptr;
}

void LoginScreen::onFinished(const Move &move) {
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The busy dialog is the top route the move replaces.
    if (move.kind == Move::Kind::ReplaceTop && navigator->top() != m_busy.data()) {
        // Another route is on top, and replacing it would lose it. So the busy dialog is taken out
        // by itself and the main screen is pushed above what is there.
        closeBusyDialog();
        navigator->push(new MainScreen(move.args));
        showKeyChangeNotice(navigator->topPage(), m_road->keyChangeNotice());
        return;
    }
    // From here the move itself takes the busy dialog away, by replacing the top route or
    // resetting all of them.
    m_busy = nullptr;
    // A copy is needed, not the reference the road returns, as the road is destroyed with this
    // screen. For the same reason the navigator is held in a local and not looked up again after
    // the move.
    const QString notice = m_road->keyChangeNotice(); // the move may end this screen
    performMove(this, move);
    showKeyChangeNotice(navigator->topPage(), notice);
}

// The road has already stopped running and worded the text for the dialog. The busy dialog goes
// first, so the error does not open above it and the patient can try again after closing it.
void LoginScreen::onFailed(const QString &text) {
    closeBusyDialog();
    showAlertDialog(this, QStringLiteral("Error"), text, true);
}

} // namespace plovar
