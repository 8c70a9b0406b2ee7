/*
 * Takes one medical tab from its loading view to the finished page or to an error card. The
 * constructor starts load(), which fetches the texts; loadedScreen() has a worker read them, and
 * showPage() then builds the widgets. A failed fetch goes through showFailure(), which may lead to
 * a new login, while a failure after that goes straight to showError(). All these views share one
 * stacked layout, so moving on means changing its current widget.
 */
#include "medical/medical_screen.h"

#include "components/side_menu_drawer.h"
#include "constants/colours.h"
#include "medical/medical_log.h"
#include "medical/sub_pages/appointments.h"
#include "medical/sub_pages/health_metrics.h"
#include "medical/sub_pages/medications.h"
#include "medical/sub_pages/my_health_data.h"
#include "screens/health/health_progress.h"
#include "utils/read_failure.h"
#include "utils/responsive.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/divider.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"
#include "widgets/plain_label.h"

#include <models/common/lasting_context.h>
#include <models/providers/app_state.h>

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace plovar {

namespace {

// A notice centred on the page.
QWidget *centred(QWidget *notice, QWidget *parent) {
    // The stretches of 1 and 2 split the spare height: with 300 pixels left over, 100 go above the
    // notice and 200 below it.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(notice, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

} // namespace

MedicalScreen::MedicalScreen(AuthDataPtr authData, QString webId, QString tabKey,
                             SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_tabKey(std::move(tabKey))
    , m_holder(std::move(secureKeyObject))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("medicalScreen"));
    m_loading = loadingScreen(this);
    m_stack->addWidget(m_loading);
    // The initialiser list has moved from the parameters, so the members are passed here.
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("healthdata"), true, m_holder);
    load();
}

// Runs at construction and again on "Try again"; it returns at once and the outcome comes through
// the callbacks.
void MedicalScreen::load() {
    // On a retry this puts the loading view back over the error page, which stays in the stack
    // until another failure replaces it.
    m_stack->setCurrentWidget(m_loading);
    // The load may end after the tab was left: it answers through a lasting
    // context, and only while the page is there.
    QPointer<MedicalScreen> self(this);
    loadMedicalTexts(m_authData, m_webId, m_holder)
        .then(models::lastingContext(),
              [self](const MedicalTexts &texts) {
                  if (self)
                      self->loadedScreen(texts);
              })
        .onFailed(models::lastingContext(), [self] {
            // This handler takes a failure of whatever type as an exception_ptr, so that
            // showFailure() can tell an expired login from other errors.
            if (self)
                self->showFailure(std::current_exception());
        });
}

void MedicalScreen::loadedScreen(const MedicalTexts &texts) {
    // The texts are read on a worker; the page is built when they have been.
    QPointer<MedicalScreen> self(this);
    // The app state is read here, before the worker starts; what the charts need from it goes
    // along by value in the request.
    const models::AppState &state = models::AppState::instance();
    const QVariantList &list = state.medicalDataInfo();
    // The Charts tab is derived on the worker too.
    std::optional<ChartsRequest> charts;
    // The request stays unset for the other tabs. The series are the third entry of the list, so a
    // list of fewer than three gives an empty map instead of an index out of range.
    if (m_tabKey == QLatin1String("charts"))
        charts = ChartsRequest{state.showHbA1cPercent(), list.size() >= 3
                                                             ? list.at(2).value<models::SeriesMap>()
                                                             : models::SeriesMap()};
    readMedicalPagePartsInBackground(texts, list.isEmpty(), std::move(charts))
        .then(models::lastingContext(),
              [self](MedicalPageParts parts) {
                  // The parts are completed back on the lasting context, with the app state as it
                  // is when the worker has ended.
                  if (self)
                      self->showPage(
                          completeMedicalPageData(std::move(parts), models::AppState::instance()));
              })
        .onFailed(models::lastingContext(), [self](const std::exception &error) {
            if (self)
                self->showError(QString::fromUtf8(error.what()));
        });
}

void MedicalScreen::showPage(const MedicalPageData &data) {
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("medicalPageFrame"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The top line: a divider on the narrower windows.
    if (Responsive::isDesktop(this))
        column->addSpacing(1);
    else
        column->addWidget(divider(QColor(0xE0, 0xE0, 0xE0), frame));
    QWidget *content = tabContent(data);
    // The content was made with the screen as its parent; the layout moves it into the frame,
    // which then owns it.
    column->addWidget(content, 1);
    // The stack already has a current widget, so adding the frame does not switch to it.
    m_stack->addWidget(frame);
    // Shown in a turn of its own, the loading screen staying until then:
    // showing polishes and lays out all the page holds, which takes about as
    // long again as building it, and the window goes on in between. The page
    // is the screen's content once it is shown.
    QPointer<QWidget> page(frame);
    QPointer<QWidget> shownContent(content);
    // The screen is the context of the call, so the call is dropped if the screen goes first. The
    // page and its content can go separately, hence their own guards.
    QMetaObject::invokeMethod(
        this,
        [this, page, shownContent] {
            if (!page || !shownContent)
                return;
            m_stack->setCurrentWidget(page);
            // Set only now, so content() remains null while the page is built but not yet shown.
            m_content = shownContent;
        },
        Qt::QueuedConnection);
}

void MedicalScreen::showFailure(const std::exception_ptr &failure) {
    // When this answers true the login-again path has taken over: no error card is made and the
    // stack is left as it is.
    if (leadToLoginAgain(this, failure, m_authData, m_webId))
        return;
    showError(failureReason(failure));
}

void MedicalScreen::showError(const QString &reason) {
    qCWarning(lcMedical) << "the medical files could not be loaded:" << reason;
    // Removes the page of an earlier failed attempt, so that repeated failures do not pile up in
    // the stack. On the first failure the pointer is null and the delete does nothing.
    delete m_errorPage;
    // The retry is queued so that the button's click has been handled before load() hides the
    // page, and before a new failure can delete it.
    m_errorPage = readErrorPage(
        ReadErrorCard::defaultTitle(), reason,
        [this] { QMetaObject::invokeMethod(this, &MedicalScreen::load, Qt::QueuedConnection); },
        this);
    // The label is looked up through the card, so the page must hold a ReadErrorCard, and the
    // card's label must keep the object name "errCardMessage".
    m_errorCard = m_errorPage->findChild<ReadErrorCard *>();
    m_error = m_errorCard->findChild<QLabel *>(QStringLiteral("errCardMessage"));
    m_stack->addWidget(m_errorPage);
    m_stack->setCurrentWidget(m_errorPage);
}

// Picks the screen by the tab's key. A key that matches none of the four tests falls through to
// the charts.
QWidget *MedicalScreen::tabContent(const MedicalPageData &data) {
    if (m_tabKey == QLatin1String("myData"))
        return new MyHealthData(m_authData, m_webId, data.profileInfo, data.clinicalMeasures,
                                {data.bloodGlucose, data.bloodGlucoseText}, data.observations,
                                m_holder, this);
    if (m_tabKey == QLatin1String("appointments"))
        return new Appointments(m_authData, m_webId, data.appointments, this);
    if (m_tabKey == QLatin1String("medications"))
        return new Medications(m_authData, m_webId, data.medications, this);
    if (m_tabKey == QLatin1String("metrics"))
        return new HealthMetrics(m_authData, m_webId, data.clinicalMeasures, data.observations,
                                 this);
    // Charts need all three: observations, medical data and at least one series. If one is
    // lacking, the notice stands in for the whole tab.
    if (data.observations.isEmpty() || !data.hasMedicalData || data.series.isEmpty())
        return centred(dataUnavailableIcon(QStringLiteral("observation")), this);
    return new HealthProgress(m_authData, m_webId, data.profileInfo, data.series, data.observations,
                              data.charts, this);
}

} // namespace plovar
