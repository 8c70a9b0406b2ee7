/*
 * Turns the two stored survey texts into a view or an editor, and replaces it when the window
 * crosses the desktop width. The constructor puts up the loading view and calls load(); a
 * successful read fills m_texts and calls relayout(), which leaves the parsing and building to
 * showVariant(). The window watcher calls the same relayout(), so m_texts and m_desktop together
 * decide whether a widget is built. Empty results and failures go to showNotice() instead and
 * leave m_texts unset.
 */
#include "screens/survey/survey_data_screen.h"

#include "components/side_menu_drawer.h"
#include "constants/colours.h"
#include "screens/survey/edit_survey_desktop.h"
#include "screens/survey/edit_survey_mobile.h"
#include "screens/survey/survey_desktop.h"
#include "screens/survey/survey_mobile.h"
#include "utils/read_failure.h"
#include "utils/responsive.h"
#include "utils/shell_log.h"
#include "utils/window_size_watcher.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"

#include <models/common/pod_error.h>
#include <models/survey/survey_data.h>
#include <models/survey/survey_read.h>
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
    carrySideMenuDrawer(this, m_authData, m_webId,
                        m_mode == QLatin1String("view") ? QStringLiteral("survey")
                                                        : QStringLiteral("editSurvey"),
                        true, m_secureKeyObject);
    // A size may be reported before the read has answered; relayout() ignores it while m_texts is
    // empty.
    new WindowSizeWatcher(this, [this](const QSize &window) { relayout(window); });
    load();
}

void SurveyDataScreen::load() {
    const QString privateUrl = models::surveyFileUrl(m_webId, false);
    const QString publicUrl = models::surveyFileUrl(m_webId, true);
    // Missing login data becomes a failed future, so that it reaches showFailure() by the same
    // route as a failed read.
    QFuture<models::SurveyFiles> read =
        m_authData ? models::readSurveyFiles(*m_authData, privateUrl, publicUrl)
                   : QtFuture::makeExceptionalFuture<models::SurveyFiles>(std::make_exception_ptr(
                         models::PodError(QStringLiteral("Not logged in."))));
    // With this page as the context, the handlers run in its thread and do not run once it has
    // been destroyed.
    read.then(this,
              [this](const models::SurveyFiles &files) {
                  if (files.noneStored()) {
                      showNoAnswers();
                      return;
                  }
                  // One of the two files may still be missing here; it then counts as an empty
                  // text.
                  m_texts = models::SurveyTexts{files.privateText.value_or(QString()),
                                                files.publicText.value_or(QString())};
                  // Both are QPointers: deleting clears them, and deleting a null one does
                  // nothing.
                  delete m_loading;
                  delete m_notice;
                  // The watcher's earlier calls had no effect without the texts, so the first
                  // layout has to be asked for here.
                  relayout(window()->size());
              })
        .onFailed(this, [this] { showFailure(std::current_exception()); });
}

// Takes over the given widget, centres it vertically between two stretches and puts it in place of
// the loading view or the previous notice. It leaves m_shown alone, because it is called only
// before a variant has been built.
void SurveyDataScreen::showNotice(QWidget *notice) {
    delete m_loading;
    delete m_notice;
    m_notice = new QWidget(this);
    auto *column = new QVBoxLayout(m_notice);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    notice->setParent(m_notice);
    column->addWidget(notice);
    column->addStretch(1);
    m_column->addWidget(m_notice, 1);
}

void SurveyDataScreen::showNoAnswers() {
    auto *card = buildErrCard(this, QStringLiteral("info"), colour(argb::amber),
                              QStringLiteral("No survey answers"), QLatin1String(noAnswersText));
    card->setObjectName(QStringLiteral("noSurveyAnswersCard"));
    showNotice(card);
}

void SurveyDataScreen::showFailure(const std::exception_ptr &failure) {
    if (leadToLoginAgain(this, failure, m_authData, m_webId))
        return;
    const QString reason = failureReason(failure);
    qCWarning(lcShell) << "the survey answers could not be read:" << reason;
    // The retry is queued because showNotice() deletes this very card, which must not happen while
    // its button's handler is still running.
    auto *card = new ReadErrorCard(QLatin1String(loadFailedText), reason, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                showNotice(loadingScreen());
                // The wrapped loading view moves from m_notice to m_loading without being deleted.
                // So notice() is null during the new read, and the next result removes the view as
                // it did the first one.
                m_loading = m_notice;
                m_notice = nullptr;
                load();
            },
            Qt::QueuedConnection);
    });
    card->setObjectName(QStringLiteral("surveyErrorCard"));
    showNotice(card);
}

// m_desktop starts empty and so differs from either value, which makes the first call with texts
// build a variant. After that only a change of side does: widths of 1100 and then 1200 build once,
// and 1000 then builds the mobile variant.
void SurveyDataScreen::relayout(const QSize &window) {
    if (!m_texts || window.isEmpty())
        return;
    const bool desktop = Responsive::isDesktop(double(window.width()));
    if (m_desktop != desktop)
        showVariant(desktop);
}

void SurveyDataScreen::showVariant(bool desktop) {
    m_desktop = desktop;
    // Where a scroll view surrounds the variant, deleting it deletes the variant too, and
    // m_variant becomes null by itself.
    delete m_shown;
    const models::SurveyData privateFile(m_texts->privateText);
    const models::SurveyData publicFile(m_texts->publicText);
    const models::OrderedMap<QString> vcardInfo = privateFile.getVcardInfo();
    const models::SurveyAnswers answers{publicFile.getSurveyInfo(), privateFile.getSurveyInfo()};
    QWidget *variant = nullptr;
    if (m_mode == QLatin1String("edit")) {
        // This editor stands inside the page; the one that SurveyView::openEditor() pushes on the
        // navigator gets Route::Own.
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
        // The scroll view now owns the variant, so m_shown has to be the outer widget.
        scroll->setWidget(variant);
        m_shown = scroll;
    } else {
        variant = new SurveyMobile(m_authData, m_webId, vcardInfo, answers, m_secureKeyObject);
        m_shown = variant;
    }
    m_variant = variant;
    m_shown->setParent(this);
    m_column->addWidget(m_shown, 1);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_shown->show();
}

} // namespace plovar
