/*
 * Reads a patient's permission log from the pod and shows it as a searchable table, or as a card
 * with the reason when it cannot be shown. The read passes the log's values to a worker, which
 * groups them by day and makes rows and search names from them; the result comes back to the page
 * as one prepared value. A stacked layout holds the loading view for the page's whole life, plus
 * at most one result page, which is built anew each time. The records by day and their search
 * names match by position, so they are replaced together before the result page is built.
 */
#include "screens/settings/permission_log.h"

#include "components/side_menu_drawer.h"
#include "constants/app_texts.h"
#include "screens/settings/share_log_button.h"
#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/read_failure.h"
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

// A failed read in the words the other pages give the same failure: a
// transport failure as the pod that could not be reached, never the network
// library's bare text.
QString podFailureReason(const models::PodError &error) {
    // The error arrives as a plain reference, so it is thrown again here to give failureReason an
    // exception pointer to work from. The return after the catch is reached only if raise() comes
    // back without throwing.
    try {
        error.raise();
    } catch (...) {
        return failureReason(std::current_exception());
    }
    return error.message();
}

} // namespace

PreparedPermissionLog preparePermissionLog(const QByteArray &logText, bool onlyNewestText) {
    // Only the step from text to values differs from the other overload; a ReaderError for text
    // that is not Turtle passes through to the caller.
    return preparePermissionLog(models::permissionLogValuesUtf8(logText), onlyNewestText);
}

PreparedPermissionLog preparePermissionLog(QStringList values, bool onlyNewestText) {
    PreparedPermissionLog log;
    // The count of shown records is capped here, and the call reports through its last argument
    // whether the cap left older ones out.
    log.entriesByDate = models::groupPermissionLogValues(
        std::move(values), models::maxShownPermissionRecords, &log.onlyNewestRecords);
    // The rows and the search's names are made from the same days, each
    // apart from the other: on two threads at once.
    std::future<PermissionSearchNames> names =
        std::async(std::launch::async, [&log] { return permissionSearchNames(log.entriesByDate); });
    // Both threads only read entriesByDate, so neither needs a lock. The task holds a reference to
    // the local log: should this line throw, the future is destroyed before log, and the
    // destructor of a future from std::async waits for its task.
    log.rows = permissionLogRows(log.entriesByDate);
    // Waits for the other thread and throws again here whatever was thrown there, so log is
    // returned only when both parts are done.
    log.searchNames = names.get();
    log.onlyNewestText = onlyNewestText;
    return log;
}

// The parameters are moved from in the initialiser list, so the later initialisers and the body
// use the members. m_audio reads m_webId and m_authData and relies on their being declared before
// it.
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
    // Without sign-in data nothing is read: the loading view stays until a caller hands in a log
    // or a reason through loadedScreen, showPrepared or showUnreadable.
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

// Needs m_authData to be set, since it is dereferenced below. The constructor returns before this
// call without it, and showUnreadable hides the button that would lead here.
void PermissionLog::read() {
    m_loaded = false;
    m_stack->setCurrentWidget(m_loading);
    // The read and the work after it may end after the page has gone: they
    // answer through a lasting context, and only while the page is there.
    QPointer<PermissionLog> self(this);
    const QString url = models::layout::podUrl(m_webId, models::layout::permissionsLogPath());
    // The first step itself returns a future, which unwrap() flattens so that the next step
    // receives the prepared log. A failure in any step skips ahead to the first handler whose type
    // fits, so the handler for std::exception has to stay last. Once the page is gone, a failure
    // is still logged but nothing is shown.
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
                          self->showUnreadable(podFailureReason(error));
                  })
        .onFailed(models::lastingContext(), [self](const std::exception &error) {
            qCWarning(lcShell).noquote()
                << "permission log not read:" << solid_oidc::logText(error.what());
            if (self)
                self->showUnreadable(QStringLiteral("Something went wrong while reading it."));
        });
}

// Does the same work as a read, but on the calling thread, so the result page is in place on
// return. Only a ReaderError is turned into the card; other exceptions reach the caller.
void PermissionLog::loadedScreen(const QString &logText, bool onlyNewestText) {
    try {
        showPrepared(preparePermissionLog(logText.toUtf8(), onlyNewestText));
    } catch (const models::ReaderError &error) {
        qCWarning(lcShell).noquote()
            << "permission log is not Turtle:" << solid_oidc::logText(error.message());
        showUnreadable(notTurtleReason());
    }
}

// Hands back three things: the scroll area to show, and through the references its content widget
// and the column to fill. The scroll area owns the content once setWidget has run, and the layout
// must already be set on it by then, though its items may follow later.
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

// Runs from the last index down because removeWidget shifts the later ones: with the loading view
// at 0 and an old page at 1, index 1 is removed and 0 is kept for the next read. removeWidget does
// not delete the page, hence deleteLater. isLoaded() turns true for the card with a reason too,
// not just for a log.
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
    // Must come before the widgets are built: the export button and the tests for an empty log
    // below use m_entriesByDate, and log.entriesByDate has been moved from after this line. The
    // old matches are dropped as well, since the new search field starts empty.
    models::releaseInBackground(std::exchange(m_entriesByDate, std::move(log.entriesByDate)));
    models::releaseInBackground(std::exchange(m_searchNames, std::move(log.searchNames)));
    models::releaseInBackground(std::exchange(m_matchesByDate, {}));

    // The page does not scroll: its table does, both ways, its heading row
    // in view and its scroll bars at the page's right and bottom edges.
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("permissionLogContent"));
    page->setAutoFillBackground(true);
    page->setPalette(palette());
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // Title, search field and notices sit in this part with its own margins, so they stay in view
    // while the table below scrolls.
    auto *head = new QWidget(page);
    auto *column = new QVBoxLayout(head);
    column->setContentsMargins(30, 30, 30, 0);
    column->setSpacing(0);
    pageColumn->addWidget(head);
    QWidget *content = head;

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
    // An emptied field also lands in search(), which then finds no days and so takes the tint
    // away.
    connect(m_search, &QLineEdit::textChanged, this, &PermissionLog::search);
    column->addWidget(m_search);
    column->addWidget(standardHeight(content));

    // When both limits were met, the notice names the size, as the count then covers only the part
    // that was read.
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

    // The table from the page's left margin to its right and bottom edges.
    m_table = new PermissionLogTable(page);
    m_table->setRows(std::move(log.rows));
    auto *tableRow = new QHBoxLayout;
    tableRow->setContentsMargins(30, 0, 0, 0);
    tableRow->addWidget(m_table);
    if (m_entriesByDate.isEmpty()) {
        // Only its heading row, with the notice under it.
        m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pageColumn->addLayout(tableRow);
        auto *foot = new QVBoxLayout;
        foot->setContentsMargins(30, 0, 30, 0);
        foot->setSpacing(0);
        foot->addWidget(standardHeight(page));
        foot->addWidget(dataUnavailableIcon(QStringLiteral("permission"), page), 0,
                        Qt::AlignHCenter);
        foot->addWidget(bottomHeight(page));
        pageColumn->addLayout(foot);
        pageColumn->addStretch(1);
    } else {
        // The stretch of 1 gives the table all the height that the head leaves over.
        pageColumn->addLayout(tableRow, 1);
    }
    showPage(page);
}

// The three widget pointers are cleared because showPage deletes the page they belong to; the
// accessors return null until a log is shown again.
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
    // The reason and the way to read again inside the card, as on every page.
    auto *card = new ReadErrorCard(
        QStringLiteral("The permission log cannot be shown"), reason,
        [this] { QMetaObject::invokeMethod(this, &PermissionLog::read, Qt::QueuedConnection); },
        content);
    card->setObjectName(QStringLiteral("permissionLogUnreadable"));
    card->tryAgainButton()->setVisible(m_authData != nullptr);
    column->addWidget(card);
    column->addWidget(bottomHeight(content));
    column->addStretch(1);
    showPage(page);
}

// Tints rows and hides none. If the query is part of one name on the second of three days, every
// row of that day is tinted and the other two days stay plain. m_table is set whenever this runs
// from typing, as field and table are made for the same page.
void PermissionLog::search(const QString &query) {
    m_matchesByDate = searchPermissionLog(m_entriesByDate, m_searchNames, query);
    m_table->setMatches(m_matchesByDate);
}

} // namespace plovar
