#include "screens/survey/survey_data_screen.h"

#include "screens/survey/edit_survey_desktop.h"
#include "screens/survey/edit_survey_mobile.h"
#include "screens/survey/survey_desktop.h"
#include "screens/survey/survey_mobile.h"
#include "utils/responsive.h"
#include "utils/shell_log.h"
#include "utils/window_size_watcher.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"

#include <models/survey/survey_data.h>
#include <models/survey/survey_update.h>

#include <QScrollArea>
#include <QVBoxLayout>

namespace plovar {

SurveyDataScreen::SurveyDataScreen(AuthDataPtr authData, QString webId, QString mode,
                                   SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_mode(std::move(mode))
    , m_secureKeyObject(std::move(secureKeyObject))
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("surveyDataScreen"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_loading = loadingScreen(this);
    m_column->addWidget(m_loading, 1);
    new WindowSizeWatcher(this, [this](const QSize &window) { relayout(window); });
    load();
}

void SurveyDataScreen::load() {
    const QString privateUrl = models::surveyFileUrl(m_webId, false);
    const QString publicUrl = models::surveyFileUrl(m_webId, true);
    QFuture<models::SurveyTexts> read;
    try {
        const models::RsaInfoAccessToken credentials = models::getRsaInfoAccessToken(*m_authData);
        read = models::fetchSurveyData(privateUrl, publicUrl, credentials.accessToken,
                                       models::makeProof(credentials, privateUrl, "GET"));
    } catch (...) {
        read = QtFuture::makeExceptionalFuture<models::SurveyTexts>(std::current_exception());
    }
    read.then(this,
              [this](const models::SurveyTexts &texts) {
                  m_texts = texts;
                  delete m_loading;
                  relayout(window()->size());
              })
        .onFailed(this, [this](const std::exception &error) {
            qCWarning(lcShell) << "the survey answers could not be read:" << error.what();
            showFailure(QString::fromUtf8(error.what()));
        });
}

void SurveyDataScreen::showFailure(const QString &message) {
    delete m_loading;
    auto *card = buildErrCard(this, QStringLiteral("error"), QColor(0xF4, 0x43, 0x36),
                              QStringLiteral("Survey data unavailable"), message);
    card->setObjectName(QStringLiteral("surveyErrorCard"));
    m_column->addStretch(1);
    m_column->addWidget(card);
    m_column->addStretch(1);
}

void SurveyDataScreen::relayout(const QSize &window) {
    if (!m_texts || window.isEmpty())
        return;
    const bool desktop = Responsive::isDesktop(double(window.width()));
    if (m_desktop != desktop)
        showVariant(desktop);
}

void SurveyDataScreen::showVariant(bool desktop) {
    m_desktop = desktop;
    delete m_shown;
    const models::SurveyData privateFile(m_texts->privateText);
    const models::SurveyData publicFile(m_texts->publicText);
    const models::OrderedMap<QString> vcardInfo = privateFile.getVcardInfo();
    const models::SurveyAnswers answers{publicFile.getSurveyInfo(), privateFile.getSurveyInfo()};
    QWidget *variant = nullptr;
    if (m_mode == QLatin1String("edit")) {
        const auto route = EditSurveyForm::Route::Page;
        if (desktop)
            variant =
                new EditSurveyDesktop(m_authData, m_webId, answers, 0, m_secureKeyObject, route);
        else
            variant =
                new EditSurveyMobile(m_authData, m_webId, answers, 0, m_secureKeyObject, route);
        m_shown = variant;
    } else if (desktop) {
        variant = new SurveyDesktop(m_authData, m_webId, vcardInfo, answers, m_secureKeyObject);
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("surveyScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(variant);
        m_shown = scroll;
    } else {
        variant = new SurveyMobile(m_authData, m_webId, vcardInfo, answers, m_secureKeyObject);
        m_shown = variant;
    }
    m_variant = variant;
    m_shown->setParent(this);
    m_column->addWidget(m_shown, 1);
    m_shown->show();
}

} // namespace plovar
