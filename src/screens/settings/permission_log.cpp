#include "screens/settings/permission_log.h"

#include "constants/app_texts.h"
#include "screens/settings/permission_log_search.h"
#include "screens/settings/permission_log_table.h"
#include "screens/settings/share_log_button.h"
#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/shell_log.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/loading_screen.h"
#include "widgets/shared_controls.h"

#include <models/common/lasting_context.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <solid_oidc/http_util.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace plovar {

PermissionLog::PermissionLog(AuthDataPtr authData, QString webId, SecureKeyHolder secureKeyObject,
                             QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_secureKeyObject(std::move(secureKeyObject))
    , m_audio(new AudioExplanation(QStringLiteral("permission_log_intro.mp3"),
                                   AudioLogEntry{m_webId, m_authData, QStringLiteral("Log"),
                                                 QStringLiteral("Permission-log")},
                                   this))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("permissionLog"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_stack->addWidget(loadingScreen(this));
    if (!m_authData)
        return;
    shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Privacy"),
                                 QStringLiteral("Log"), userActivityList().at(0));

    // The read may end after the page has gone: it answers through a lasting
    // context, and only while the page is there.
    QPointer<PermissionLog> self(this);
    const QString url = models::layout::podUrl(m_webId, models::layout::permissionsLogPath());
    models::fetchPermissionLog(*m_authData, url)
        .then(models::lastingContext(),
              [self](const QString &text) {
                  if (self)
                      self->loadedScreen(text);
              })
        .onFailed(models::lastingContext(),
                  [self](const std::exception &error) {
                      // Not shown: an unreadable log is an empty one here.
                      qCInfo(lcShell).noquote()
                          << "permission log not read:" << solid_oidc::logText(error.what());
                      if (self)
                          self->loadedScreen({});
                  })
        .onFailed(models::lastingContext(), [self] {
            if (self)
                self->loadedScreen({});
        });
}

void PermissionLog::loadedScreen(const QString &logText) {
    try {
        m_entriesByDate = models::groupPermissionLog(logText);
    } catch (const models::ReaderError &error) {
        qCWarning(lcShell).noquote()
            << "permission log is not Turtle:" << solid_oidc::logText(error.message());
        m_entriesByDate = {};
    }
    m_matchesByDate = {};
    if (QWidget *old = m_stack->count() > 1 ? m_stack->widget(1) : nullptr) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("permissionLogScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("permissionLogContent"));
    content->setAutoFillBackground(true);
    content->setPalette(palette());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    // A gap between the title and the buttons however narrow the window; the
    // title takes a second line before it would touch them.
    titleRow->setSpacing(12);
    titleRow->addStretch(1);
    QLabel *title = titleText(content);
    title->setWordWrap(true);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    m_saveButton = new ShareLogButton(m_entriesByDate, content);
    titleRow->addWidget(m_saveButton);
    titleRow->addStretch(1);
    titleRow->addWidget(audioButton(m_audio, 0, content));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(standardHeight(content));

    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("permissionSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by file/owner/receiver"));
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; "
                                           "border-radius: 4px; padding: 10px 12px; "
                                           "font-size: 15px; background: white; }"));
    connect(m_search, &QLineEdit::textChanged, this, &PermissionLog::search);
    column->addWidget(m_search);
    column->addWidget(standardHeight(content));

    m_table = new PermissionLogTable(content);
    m_table->setRecords(m_matchesByDate, m_entriesByDate);
    column->addWidget(m_table);
    column->addWidget(standardHeight(content));
    m_noData = nullptr;
    if (m_entriesByDate.isEmpty()) {
        m_noData = dataUnavailableIcon(QStringLiteral("permission"), content);
        column->addWidget(m_noData, 0, Qt::AlignHCenter);
    }
    column->addWidget(bottomHeight(content));
    column->addStretch(1);
    scroll->setWidget(content);

    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
    m_loaded = true;
    emit loaded();
}

void PermissionLog::search(const QString &query) {
    m_matchesByDate = searchPermissionLog(m_entriesByDate, query);
    m_table->setRecords(m_matchesByDate, m_entriesByDate);
}

} // namespace plovar
