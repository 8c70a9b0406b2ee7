#include "screens/settings/permission_log.h"

#include "components/side_menu_drawer.h"
#include "constants/app_texts.h"
#include "screens/settings/share_log_button.h"
#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/shell_log.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"

#include <models/common/lasting_context.h>
#include <models/common/background_work.h>
#include <models/common/permission_log_read.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <solid_oidc/http_util.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <future>
#include <utility>

namespace plovar {

namespace {

const QColor noticeColour(0x5C, 0x40, 0x0A); // dark amber on white

QLabel *notice(const QString &text, const QString &objectName, QWidget *parent) {
    QLabel *label = plainLabel(text, 14, QFont::Normal, noticeColour, parent, objectName,
                               Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

PreparedPermissionLog preparePermissionLog(const QByteArray &logText, bool onlyNewestText) {
    return preparePermissionLog(models::permissionLogValuesUtf8(logText), onlyNewestText);
}

PreparedPermissionLog preparePermissionLog(QStringList values, bool onlyNewestText) {
    PreparedPermissionLog log;
    log.entriesByDate = models::groupPermissionLogValues(
        std::move(values), models::maxShownPermissionRecords, &log.onlyNewestRecords);
    // The rows and the search's names are made from the same days, each
    // apart from the other: on two threads at once.
    std::future<PermissionSearchNames> names =
        std::async(std::launch::async, [&log] { return permissionSearchNames(log.entriesByDate); });
    log.rows = permissionLogRows(log.entriesByDate);
    log.searchNames = names.get();
    log.onlyNewestText = onlyNewestText;
    return log;
}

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
    , m_stack(new QStackedLayout(this))
    , m_loading(loadingScreen(this)) {
    setObjectName(QStringLiteral("permissionLog"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_stack->addWidget(m_loading);
    carrySideMenuDrawer(this, m_authData, m_webId, QStringLiteral("showPermissionLog"), true,
                        m_secureKeyObject);
    if (!m_authData)
        return;
    shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Privacy"),
                                 QStringLiteral("Log"), userActivityList().at(0));
    read();
}

PermissionLog::~PermissionLog() {
    // The table's rows and the export's copy go with their widgets, on a
    // worker too (PermissionLogModel, ShareLogButton).
    models::releaseInBackground(std::move(m_entriesByDate));
    models::releaseInBackground(std::move(m_matchesByDate));
    models::releaseInBackground(std::move(m_searchNames));
}

QString PermissionLog::notTurtleReason() {
    return QStringLiteral("Its text is not valid Turtle, so no entry can be read from it.");
}

void PermissionLog::read() {
    m_loaded = false;
    m_stack->setCurrentWidget(m_loading);
    // The read and the work after it may end after the page has gone: they
    // answer through a lasting context, and only while the page is there.
    QPointer<PermissionLog> self(this);
    const QString url = models::layout::podUrl(m_webId, models::layout::permissionsLogPath());
    models::readPermissionLog(*m_authData, url)
        .then([](const models::PermissionLogRead &log) {
            // A large log takes long to make ready: never on the window's thread.
            return models::runInBackground(
                [log] { return preparePermissionLog(log.values, log.cut); });
        })
        .unwrap()
        .then(models::lastingContext(),
              [self](const PreparedPermissionLog &log) {
                  if (self)
                      self->showPrepared(log);
              })
        .onFailed(models::lastingContext(),
                  [self](const models::ReaderError &error) {
                      qCWarning(lcShell).noquote()
                          << "permission log is not Turtle:" << solid_oidc::logText(error.message());
                      if (self)
                          self->showUnreadable(notTurtleReason());
                  })
        .onFailed(models::lastingContext(),
                  [self](const models::PodError &error) {
                      qCInfo(lcShell).noquote()
                          << "permission log not read:" << solid_oidc::logText(error.message());
                      if (self)
                          self->showUnreadable(error.message());
                  })
        .onFailed(models::lastingContext(), [self](const std::exception &error) {
            qCWarning(lcShell).noquote()
                << "permission log not read:" << solid_oidc::logText(error.what());
            if (self)
                self->showUnreadable(QStringLiteral("Something went wrong while reading it."));
        });
}

void PermissionLog::loadedScreen(const QString &logText, bool onlyNewestText) {
    try {
        showPrepared(preparePermissionLog(logText.toUtf8(), onlyNewestText));
    } catch (const models::ReaderError &error) {
        qCWarning(lcShell).noquote()
            << "permission log is not Turtle:" << solid_oidc::logText(error.message());
        showUnreadable(notTurtleReason());
    }
}

QWidget *PermissionLog::newPage(QWidget *&content, QVBoxLayout *&column) {
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("permissionLogScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content = new QWidget;
    content->setObjectName(QStringLiteral("permissionLogContent"));
    content->setAutoFillBackground(true);
    content->setPalette(palette());
    column = new QVBoxLayout(content);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);
    scroll->setWidget(content);
    return scroll;
}

void PermissionLog::showPage(QWidget *page) {
    for (int i = m_stack->count() - 1; i >= 0; --i) {
        QWidget *old = m_stack->widget(i);
        if (old != m_loading) {
            m_stack->removeWidget(old);
            old->deleteLater();
        }
    }
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    m_loaded = true;
    emit loaded();
}

void PermissionLog::showPrepared(PreparedPermissionLog log) {
    models::releaseInBackground(std::exchange(m_entriesByDate, std::move(log.entriesByDate)));
    models::releaseInBackground(std::exchange(m_searchNames, std::move(log.searchNames)));
    models::releaseInBackground(std::exchange(m_matchesByDate, {}));

    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *page = newPage(content, column);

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

    if (log.onlyNewestText || log.onlyNewestRecords) {
        const QString why =
            log.onlyNewestText
                ? QStringLiteral("The log is larger than %1 MiB, so only its newest part is read.")
                      .arg(models::permissionLogReadMiB())
                : QStringLiteral("The log holds more than %L1 entries.")
                      .arg(models::maxShownPermissionRecords);
        column->addWidget(notice(why + QStringLiteral(" Only the newest entries are shown; "
                                                      "older entries are not shown."),
                                 QStringLiteral("permissionLogCut"), content));
        column->addWidget(standardHeight(content));
    }
    if (!m_entriesByDate.isEmpty()) {
        column->addWidget(notice(QStringLiteral("Anyone may add entries to this log. Who acted "
                                                "(\"Action by\") is as each entry says: it is "
                                                "not verified."),
                                 QStringLiteral("permissionLogUnverified"), content));
        column->addWidget(standardHeight(content));
    }

    m_table = new PermissionLogTable(content);
    m_table->setRows(std::move(log.rows));
    column->addWidget(m_table);
    column->addWidget(standardHeight(content));
    if (m_entriesByDate.isEmpty())
        column->addWidget(dataUnavailableIcon(QStringLiteral("permission"), content), 0,
                          Qt::AlignHCenter);
    column->addWidget(bottomHeight(content));
    column->addStretch(1);
    showPage(page);
}

void PermissionLog::showUnreadable(const QString &reason) {
    models::releaseInBackground(std::exchange(m_entriesByDate, {}));
    models::releaseInBackground(std::exchange(m_matchesByDate, {}));
    models::releaseInBackground(std::exchange(m_searchNames, {}));
    m_search = nullptr;
    m_table = nullptr;
    m_saveButton = nullptr;

    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *page = newPage(content, column);
    auto *titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    titleRow->addWidget(titleText(content));
    titleRow->addStretch(1);
    titleRow->addWidget(audioButton(m_audio, 0, content));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addSpacing(20);
    ErrCard *card = buildErrCard(content, QStringLiteral("error"), QColor(0xC6, 0x28, 0x28),
                                 QStringLiteral("The permission log cannot be shown"), {});
    card->setObjectName(QStringLiteral("permissionLogUnreadable"));
    column->addWidget(card);
    column->addSpacing(16);
    // The reason under the card, where a long one has room to wrap.
    QLabel *why = plainLabel(reason, 16, QFont::Normal, Qt::black, content,
                             QStringLiteral("permissionLogReason"), Qt::AlignCenter);
    why->setWordWrap(true);
    column->addWidget(why);
    if (m_authData) {
        column->addSpacing(20);
        auto *again = new QPushButton(QStringLiteral("Try again"), content);
        again->setObjectName(QStringLiteral("permissionLogTryAgain"));
        again->setCursor(Qt::PointingHandCursor);
        again->setStyleSheet(QStringLiteral("QPushButton { background: #BE4E0E; color: white; "
                                            "font-weight: bold; font-size: 14px; padding: 10px "
                                            "20px; border: none; border-radius: 4px; }"
                                            "QPushButton:focus { border: 2px solid #7A3108; }"));
        connect(again, &QPushButton::clicked, this, &PermissionLog::read);
        column->addWidget(again, 0, Qt::AlignHCenter);
    }
    column->addWidget(bottomHeight(content));
    column->addStretch(1);
    showPage(page);
}

void PermissionLog::search(const QString &query) {
    m_matchesByDate = searchPermissionLog(m_entriesByDate, m_searchNames, query);
    m_table->setMatches(m_matchesByDate);
}

} // namespace plovar
