/*
 * Builds the home page as one scrolled column of cards and keeps its layout in step with the
 * window. The constructor makes the cards, and fitToWindow then sets the direction of the two
 * pairs and the card widths, again on each show and resize. The first show also queues a single
 * start-up check, which picks between the appointment toast and the trial dialog. Logging out runs
 * asynchronously and ends with the login screen in place of this page, or with the page usable
 * again.
 */
#include "screens/profile/profile_page.h"

#include "home/appointment_time.h"
#include "home/avatar_name_widget.h"
#include "home/closing_gap.h"
#include "home/details_info.h"
#include "home/doctor_advice.h"
#include "home/emergency_contacts.h"
#include "home/next_appointment.h"
#include "home/numbers_info.h"
#include "screens/main/logout.h"
#include "screens/main/page_table.h"
#include "screens/profile/profile_alerts.h"
#include "screens/survey/home_loader.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/responsive.h"
#include "utils/shell_log.h"
#include "widgets/busy_dialog.h"
#include "widgets/show_popup.h"

#include <models/providers/app_state.h>

#include <models/common/lasting_context.h>

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace plovar {

namespace {

// Starts stacked and without stretches, the state fitToWindow takes for granted when it compares
// directions. The column owns the new layout.
QBoxLayout *pairLayout(QVBoxLayout *column) {
    auto *pair = new QBoxLayout(QBoxLayout::TopToBottom);
    pair->setSpacing(0);
    pair->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pair);
    return pair;
}

} // namespace

ProfilePage::ProfilePage(MainScreenArgs args, std::optional<models::ApptMedData> appointmentData,
                         QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_appointmentData(std::move(appointmentData)) {
    setObjectName(QStringLiteral("profilePage"));
    ensureProfileDefaults(models::AppState::instance().profData());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("profileScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("profileContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#profileContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);

    m_avatar = new AvatarNameWidget(m_args.authData, m_args.webId, m_args.secureKeyObject, content);
    column->addWidget(m_avatar);

    m_logout = new QPushButton(QStringLiteral("LOGOUT"), content);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setIcon(tintedIcon(QStringLiteral("logout"), QColor(0x75, 0x75, 0x75)));
    m_logout->setCursor(Qt::PointingHandCursor);
    m_logout->setFlat(true);
    m_logout->setStyleSheet(QStringLiteral(
        "QPushButton { color: #757575; font-weight: bold; padding: 6px 12px; border: none; }"
        "QPushButton:hover, QPushButton:focus { background: #F5EDDE; border-radius: 6px; }"));
    connect(m_logout, &QPushButton::clicked, this, &ProfilePage::logout);
    auto *logoutRow = new QHBoxLayout;
    logoutRow->setContentsMargins(12, 0, 12, 0);
    logoutRow->addStretch(1);
    logoutRow->addWidget(m_logout);
    column->addLayout(logoutRow);

    m_firstPair = pairLayout(column);
    // Without appointment data m_next stays null, so code that walks over the cards has to test
    // it.
    if (m_appointmentData) {
        m_next = new NextAppointment(*m_appointmentData, m_args, content);
        m_firstPair->addWidget(m_next, 0, Qt::AlignTop | Qt::AlignHCenter);
    }
    m_advice = new DoctorAdviceCard(content);
    m_firstPair->addWidget(m_advice, 0, Qt::AlignTop | Qt::AlignHCenter);

    m_secondPair = pairLayout(column);
    m_details = new DetailsInfo(m_args, content);
    m_numbers = new NumbersInfo(m_args, content);
    m_secondPair->addWidget(m_details, 0, Qt::AlignTop | Qt::AlignHCenter);
    m_secondPair->addWidget(m_numbers, 0, Qt::AlignTop | Qt::AlignHCenter);

    m_contacts = new EmergencyContacts(m_args.authData, m_args.webId, content);
    column->addWidget(m_contacts, 0, Qt::AlignHCenter);
    m_closingGap = new ClosingGap(m_args.authData, m_args.webId, content);
    column->addWidget(m_closingGap, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The scroll area takes over the content here. fitToWindow reads the pairs, the avatar and the
    // cards, so it can run only after all of them are made.
    m_scroll->setWidget(content);
    fitToWindow();
}

// fitToWindow gives both pairs the same direction, so one of them answers for both.
bool ProfilePage::pairsInRows() const {
    return m_secondPair->direction() == QBoxLayout::LeftToRight;
}

void ProfilePage::fitToWindow() {
    const double windowWidth = screenWidth(this);
    const bool desktop = Responsive::isDesktop(windowWidth);
    const QBoxLayout::Direction direction =
        desktop ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    for (QBoxLayout *pair : {m_firstPair, m_secondPair}) {
        // A pair that already has the right direction also has the right stretches; going on would
        // rebuild them at every resize.
        if (pair->direction() == direction)
            continue;
        pair->setDirection(direction);
        // Walks backwards so that a removal does not shift the items still to be visited: from
        // stretch, card, card, stretch it takes item 3, then item 0, and leaves the two cards.
        // takeAt gives up ownership, hence the delete.
        for (int i = pair->count() - 1; i >= 0; --i) {
            if (pair->itemAt(i)->spacerItem())
                delete pair->takeAt(i);
        }
        // Side by side, the pair stands centred as a whole.
        if (desktop) {
            pair->insertStretch(0, 1);
            pair->addStretch(1);
        }
    }
    // Room for the scroll bar is kept, so that the cards fit with or without it.
    const int available = qMax(200, width() - m_scroll->verticalScrollBar()->sizeHint().width());
    // The room passed on never falls below 200: with a scroll bar 16 wide, a page of 1000 offers
    // 984, while one of 210 offers 200 rather than 194.
    const int cardWidth = HomeCard::cardWidthFor(windowWidth, available);
    for (QWidget *card :
         {static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_advice),
          static_cast<QWidget *>(m_details), static_cast<QWidget *>(m_numbers),
          static_cast<QWidget *>(m_contacts), static_cast<QWidget *>(m_closingGap)}) {
        if (card)
            card->setFixedWidth(cardWidth);
    }
    m_avatar->fitToWindow(windowWidth);
}

void ProfilePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitToWindow();
}

void ProfilePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fitToWindow();
    // A page can be shown many times, for example after its window was hidden; the flag keeps the
    // check to the first time.
    if (!m_started) {
        m_started = true;
        // Once the first frame is on the screen.
        QTimer::singleShot(0, this, &ProfilePage::startUpCheck);
    }
}

// With appointment data only the toast can follow, and without it only the trial dialog, so the
// two do not meet. The flags that stop a repeat live in the shared AppState and so outlast this
// page.
void ProfilePage::startUpCheck() {
    models::AppState &state = models::AppState::instance();
    const bool missingDataShown = state.missingDataShown();
    if (m_appointmentData) {
        const std::optional<int> days =
            nextAppointmentDayCount(m_appointmentData->appointments, localNow());
        // Has to be false for an empty day count, since the count is read below without another
        // test.
        if (!reminderDue(days))
            return;
        // The alert flag is read when the timer fires, not when it is set, so a reminder shown in
        // between suppresses this one. The page as context drops the call if the page goes first.
        QTimer::singleShot(0, this, [this, count = *days] {
            models::AppState &app = models::AppState::instance();
            if (!app.nextAppointAlert())
                return;
            displayWarningMotionToast(count, this);
            app.setNextAppointAlert(false);
        });
        return;
    }
    // The flag is set as soon as the dialog opens, without waiting for its future, so another page
    // made meanwhile does not open a second one.
    if (!missingDataShown) {
        showNoAppointmentDialog(this, m_args.webId, m_args.authData);
        state.setMissingDataShown(true);
    }
}

void ProfilePage::logout() {
    if (m_loggingOut)
        return;
    // Stays set after a successful logout, because the page is then replaced; only a failure
    // clears it.
    m_loggingOut = true;
    m_logout->setEnabled(false);
    // The logout waits for the browser's logout page: say that it is working.
    QPointer<QDialog> busy = openBusyDialog(this, QStringLiteral("Logging out..."));
    // The steps below are bound to this context instead of the page, so they can still run when
    // the page has gone. That is why each one tests self before it touches a member through this.
    QObject *context = models::lastingContext();
    logOutInApp(m_args.authData, m_args.webId, shellServices(), context)
        .then(context,
              [this, self = QPointer<QObject>(this), busy](const QString &note) {
                  if (!self)
                      return;
                  closeBusyDialog(this, busy);
                  emit loggedOut(note);
                  // Without a navigator the signal above is the only sign that the logout has
                  // ended.
                  Navigator *navigator = Navigator::of(this);
                  if (!navigator)
                      return;
                  QWidget *login = makeLoginScreen();
                  // The page may be gone after this call, so nothing below uses this and the note
                  // is shown over the new login screen.
                  navigator->replaceTop(login);
                  if (!note.isEmpty())
                      showPopup(login, QStringLiteral("Logged out"), note);
              })
        .onFailed(context,
                  [this, self = QPointer<QObject>(this), busy](const std::exception &error) {
                      // The stored key could not be removed: the patient stays, to try again.
                      qCWarning(lcShell) << "logout failed:" << error.what();
                      // Tested after the log line, so that a failure is recorded even when there
                      // is no page left to show it.
                      if (!self)
                          return;
                      closeBusyDialog(this, busy);
                      // Both the flag and the button have to be restored, or a second try would be
                      // refused.
                      m_loggingOut = false;
                      m_logout->setEnabled(true);
                      showPopup(this, QStringLiteral("Logout failed"),
                                QStringLiteral("The security key kept on this device could not be "
                                               "removed, so you are still logged in. Try again."));
                  });
}

} // namespace plovar
