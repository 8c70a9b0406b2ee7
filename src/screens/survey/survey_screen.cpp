/*
 * Moves a stack between the loading view, an error card and the profile page. load() raises the
 * loading view and starts the reads; on success it writes the results to the shared AppState and
 * then creates the ProfilePage, on failure showFailure() adds a card whose button leads back to
 * load(). The loading view stays in the stack, so each retry can raise it again.
 */
#include "screens/survey/survey_screen.h"

#include "components/side_menu_drawer.h"
#include "screens/profile/profile_page.h"
#include "screens/survey/home_loader.h"
#include "utils/read_failure.h"
#include "utils/shell_log.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"

#include <models/providers/app_state.h>
#include <models/rdf/medical_data.h>

#include <models/common/lasting_context.h>

#include <QPointer>

#include <QStackedLayout>
#include <QVBoxLayout>

namespace plovar {

SurveyScreen::SurveyScreen(MainScreenArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("surveyScreen"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_loading = loadingScreen(this);
    m_stack->addWidget(m_loading);
    carrySideMenuDrawer(this, m_args.authData, m_args.webId, QStringLiteral("home"), true,
                        m_args.secureKeyObject);
    load();
}

void SurveyScreen::load() {
    m_stack->setCurrentWidget(m_loading);
    // The context is not this screen, so the handlers can run after the screen has been destroyed;
    // the captured QPointer makes them return before they touch a member.
    loadHomeData(m_args)
        .then(models::lastingContext(),
              [this, self = QPointer<QObject>(this)](const HomeData &data) {
                  if (!self)
                      return;
                  models::AppState &state = models::AppState::instance();
                  if (state.medicalDataInfo().isEmpty())
                      models::updateMedicalInfoMap(data.clinicText, state);
                  // ProfilePage is handed only the appointment data, while the profile map goes
                  // through the app state, so the map is written before the page is made.
                  state.profData() =
                      buildProfData(data.profileDocument, data.privateProfile, m_args.webId);
                  m_failed = false;
                  m_page = new ProfilePage(m_args, data.appointmentData, this);
                  m_stack->addWidget(m_page);
                  m_stack->setCurrentWidget(m_page);
                  emit profileShown();
              })
        .onFailed(models::lastingContext(), [this, self = QPointer<QObject>(this)] {
            if (self)
                showFailure(std::current_exception());
        });
}

void SurveyScreen::showFailure(const std::exception_ptr &failure) {
    if (leadToLoginAgain(this, failure, m_args.authData, m_args.webId))
        return;
    const QString reason = failureReason(failure);
    qCWarning(lcShell) << "the home page could not be loaded:" << reason;
    m_failed = true;
    // After a retry the earlier card is still in the stack behind the loading view. Deleting it
    // also takes it out of the stack; on the first failure the pointer is null and nothing
    // happens.
    delete m_failure;
    m_failure = readErrorPage(
        QStringLiteral("Failed to load your profile"), reason,
        [this] {
            // The card goes once the next read has started.
            QMetaObject::invokeMethod(this, &SurveyScreen::load, Qt::QueuedConnection);
        },
        this);
    m_failure->setObjectName(QStringLiteral("homeLoadFailed"));
    m_stack->addWidget(m_failure);
    m_stack->setCurrentWidget(m_failure);
}

} // namespace plovar
