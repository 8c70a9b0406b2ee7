/*
 * Finds out what a pod still lacks and shows the matching page in a stack. The constructor puts up
 * the loading page and starts the structure check; the result leads to loadedScreen(), which adds
 * the form, or to showFailure(), which adds an error card with a logout. The failure page makes
 * its own SetupSubmission for that logout, as the one inside the form does not exist there.
 */
#include "screens/profile/initial_setup_screen.h"

#include "components/side_menu_drawer.h"
#include "screens/main/page_table.h"
#include "screens/profile/initial_setup_desktop.h"
#include "screens/profile/setup_submission.h"
#include "shell/shell_services.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/shell_log.h"
#include "widgets/alert_dialog.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"

#include <models/common/lasting_context.h>
#include <models/common/structure_check.h>

#include <QPointer>

#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace plovar {

InitialSetupScreen::InitialSetupScreen(AuthDataPtr authData, QString webId,
                                       SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(std::move(secureKeyObject))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("initialSetupScreen"));
    setAutoFillBackground(true);
    m_stack->addWidget(loadingScreen(this));
    // The side menu as the drawer, every entry inert until the pod is set up.
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("home"), false, m_holder);

    // Missing sign-in data becomes a failed future instead of a null dereference, so it ends in
    // the same failure handler as an error of the check and is shown as "Not signed in."
    const auto check = [this] {
        if (!m_authData)
            return QtFuture::makeExceptionalFuture<models::StructureCheck>(
                std::make_exception_ptr(std::runtime_error("Not signed in.")));
        return models::initialStructureTest(*m_authData);
    };
    // The check may end after the page has been left: it answers through a
    // lasting context, and only while the page is there.
    QPointer<InitialSetupScreen> self(this);
    // The order of the two failure handlers matters: the one without a parameter accepts any
    // exception, so it has to come last or the reason in what() would be lost. An exception thrown
    // while loadedScreen() builds the form ends up in them too.
    check()
        .then(models::lastingContext(),
              [self](const models::StructureCheck &result) {
                  if (self)
                      self->loadedScreen(result.missing);
              })
        .onFailed(models::lastingContext(),
                  [self](const std::exception &error) {
                      if (self)
                          self->showFailure(QString::fromUtf8(error.what()));
                  })
        .onFailed(models::lastingContext(), [self] {
            if (self)
                self->showFailure(QStringLiteral("Unknown error."));
        });
}

// Makes the form for the given findings and brings it to the front; a form from an earlier call is
// deleted through the event loop. m_holder may be null here, in which case the form creates a
// holder of its own.
void InitialSetupScreen::loadedScreen(const models::MissingResources &missing) {
    if (m_form)
        m_form->deleteLater();
    m_form = new InitialSetupDesktop(missing, m_authData, m_webId, m_holder, this);
    m_stack->addWidget(m_form);
    m_stack->setCurrentWidget(m_form);
}

// Builds the error page and switches the stack to it, with the reason both in the log and on the
// card.
void InitialSetupScreen::showFailure(const QString &reason) {
    qCWarning(lcShell) << "first-run structure check failed:" << reason;
    m_failed = true;
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("setupCheckFailed"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->addWidget(buildErrCard(view, QStringLiteral("error"), QColor(0xF4, 0x43, 0x36),
                                   QStringLiteral("Could not check your pod"), reason));
    layout->addSpacing(24);
    // Owned by the view, so it lives as long as the button that uses it. It is not given any form
    // values here; logging out is its only task.
    auto *submission = new SetupSubmission(m_authData, m_webId, m_holder, shellServices(), view);
    auto *logout = new QPushButton(QStringLiteral("LOGOUT"), view);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setIcon(tintedIcon(QStringLiteral("logout"), QColor(0x75, 0x75, 0x75)));
    logout->setCursor(Qt::PointingHandCursor);
    logout->setFlat(true);
    logout->setStyleSheet(QStringLiteral("QPushButton { color: #757575; font-weight: bold; "
                                         "border: none; padding: 8px 14px; }"));
    connect(logout, &QPushButton::clicked, submission, &SetupSubmission::logout);
    // No busy dialog is opened on this page, so there is none to close before the top route is
    // replaced.
    connect(submission, &SetupSubmission::loggedOut, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->replaceTop(makeLoginScreen());
    });
    // The error page stays in place beneath the alert, so the logout can be tried again.
    connect(submission, &SetupSubmission::logoutFailed, this, [this](const QString &message) {
        showAlertDialog(this, QStringLiteral("ERROR!"), message, false);
    });
    layout->addWidget(logout, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
}

} // namespace plovar
