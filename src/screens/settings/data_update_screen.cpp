/*
 * Reads the folder of update files and the clinic record's applied time, then swaps the loading
 * panel for the page of files or an error card. load() starts both reads and joins them;
 * showPage() and showFailure() are its two ends, and each takes the loading panel down before
 * adding its own widget. The error card can start load() again on the same screen.
 */
#include "screens/settings/data_update_screen.h"

#include "components/side_menu_drawer.h"
#include "screens/settings/data_update.h"
#include "screens/settings/update_file_action.h"
#include "utils/read_failure.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"

#include <models/common/update_apply.h>
#include <models/common/update_requests.h>

#include <QVBoxLayout>

#include <stdexcept>

namespace plovar {

DataUpdateScreen::DataUpdateScreen(AuthDataPtr authData, QString webId,
                                   SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_secureKeyObject(std::move(secureKeyObject)) {
    setObjectName(QStringLiteral("dataUpdateScreen"));
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("dataUpdates"), true,
                        m_secureKeyObject);
    load();
}

void DataUpdateScreen::load() {
    // A retry still has the old card in the layout, so it goes first. On the first run the pointer
    // is null and the delete does nothing.
    delete m_failure;
    m_loading = loadingScreen(this);
    layout()->addWidget(m_loading);

    using Entries = QList<models::UpdateFileEntry>;
    using Applied = std::optional<QDateTime>;
    // Without sign-in data the listing is a future that has already failed, so this case ends in
    // the same handler as a failed read.
    QFuture<Entries> list = m_authData ? models::fetchDataUpdateFiles(*m_authData, m_webId)
                                       : QtFuture::makeExceptionalFuture<Entries>(
                                             std::make_exception_ptr(std::runtime_error("")));
    // Which update the clinic record holds, read at the same time; not known
    // when that read fails (the apply reads the record again anyway).
    QFuture<Applied> applied =
        (m_authData ? models::fetchAppliedUpdateTime(*m_authData, m_webId)
                    : QtFuture::makeReadyFuture(Applied()))
            .onFailed(this, [] {
                qCWarning(lcUpdates) << "the clinic record's applied update could not be read";
                return Applied();
            });
    // The inner future is unwrapped so that one failure handler covers the whole chain. Passing
    // this as context drops the continuations once the screen is destroyed.
    list.then(this,
              [this, applied](const Entries &entries) mutable {
                  return applied.then(this, [this, entries](const Applied &time) {
                      showPage(new DataUpdate(entries, m_webId, m_authData, m_secureKeyObject),
                               time);
                  });
              })
        .unwrap()
        .onFailed(this, [this] {
            const std::exception_ptr failure = std::current_exception();
            // No updates folder yet: no update files either.
            if (isNotFound(failure)) {
                showPage(new DataUpdate(Entries(), m_webId, m_authData, m_secureKeyObject), {});
                return;
            }
            showFailure(failure);
        });
}

void DataUpdateScreen::showFailure(const std::exception_ptr &failure) {
    delete m_loading;
    m_loading = nullptr;
    // When this returns true the method ends with no card and no loaded() signal.
    if (leadToLoginAgain(this, failure, m_authData, m_webId))
        return;
    const QString reason = failureReason(failure);
    qCWarning(lcUpdates) << "the updates folder could not be listed:" << reason;
    // The retry is queued because load() deletes the card whose button is still handling the
    // click.
    m_failure = readErrorPage(
        ReadErrorCard::defaultTitle(), reason,
        [this] { QMetaObject::invokeMethod(this, &DataUpdateScreen::load, Qt::QueuedConnection); },
        this);
    layout()->addWidget(m_failure);
    emit loaded();
}

void DataUpdateScreen::showPage(DataUpdate *page, const std::optional<QDateTime> &applied) {
    delete m_loading;
    m_loading = nullptr;
    m_page = page;
    // Set before loaded() goes out, so a listener that turns to page() already finds the time
    // there.
    m_page->setAppliedUpdate(applied);
    m_page->setParent(this);
    layout()->addWidget(m_page);
    emit loaded();
}

} // namespace plovar
