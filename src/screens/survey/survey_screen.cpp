#include "screens/survey/survey_screen.h"

#include "screens/profile/profile_page.h"
#include "screens/survey/home_loader.h"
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
    m_stack->addWidget(loadingScreen(this));

    loadHomeData(m_args)
        .then(models::lastingContext(),
              [this, self = QPointer<QObject>(this)](const HomeData &data) {
                  if (!self)
                      return;
                  models::AppState &state = models::AppState::instance();
                  if (state.medicalDataInfo().isEmpty())
                      models::updateMedicalInfoMap(data.clinicText, state);
                  state.profData() =
                      buildProfData(data.profileDocument, data.privateProfile, m_args.webId);
                  m_page = new ProfilePage(m_args, data.appointmentData, this);
                  m_stack->addWidget(m_page);
                  m_stack->setCurrentWidget(m_page);
                  emit profileShown();
              })
        .onFailed(models::lastingContext(),
                  [this, self = QPointer<QObject>(this)](const std::exception &error) {
                      if (self)
                          showFailure(QString::fromUtf8(error.what()));
                  })
        .onFailed(models::lastingContext(), [this, self = QPointer<QObject>(this)] {
            if (!self)
                return;
            showFailure(QStringLiteral("Unknown error."));
        });
}

void SurveyScreen::showFailure(const QString &message) {
    qCWarning(lcShell) << "the home page could not be loaded:" << message;
    m_failed = true;
    auto *failure = new QWidget(this);
    failure->setObjectName(QStringLiteral("homeLoadFailed"));
    auto *column = new QVBoxLayout(failure);
    column->addStretch(1);
    column->addWidget(buildErrCard(failure, QStringLiteral("error"), QColor(0xE5, 0x39, 0x35),
                                   QStringLiteral("Failed to load your profile"),
                                   message + QStringLiteral(" Try again in a while.")));
    column->addStretch(2);
    m_stack->addWidget(failure);
    m_stack->setCurrentWidget(failure);
}

} // namespace plovar
