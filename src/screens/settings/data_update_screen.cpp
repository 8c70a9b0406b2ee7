#include "screens/settings/data_update_screen.h"

#include "screens/settings/data_update.h"
#include "screens/settings/update_file_action.h"
#include "widgets/loading_screen.h"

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_loading = loadingScreen(this);
    layout->addWidget(m_loading);

    using Entries = QList<models::UpdateFileEntry>;
    QFuture<Entries> list = m_authData ? models::fetchDataUpdateFiles(*m_authData, m_webId)
                                       : QtFuture::makeExceptionalFuture<Entries>(
                                             std::make_exception_ptr(std::runtime_error("")));
    list.then(this,
              [this](const Entries &entries) {
                  showPage(new DataUpdate(entries, m_webId, m_authData, m_secureKeyObject));
              })
        .onFailed(this, [this] {
            qCWarning(lcUpdates) << "the updates folder could not be listed";
            showPage(new DataUpdate(std::nullopt, m_webId, m_authData, m_secureKeyObject));
        });
}

void DataUpdateScreen::showPage(DataUpdate *page) {
    delete m_loading;
    m_loading = nullptr;
    m_page = page;
    m_page->setParent(this);
    layout()->addWidget(m_page);
    emit loaded();
}

} // namespace plovar
