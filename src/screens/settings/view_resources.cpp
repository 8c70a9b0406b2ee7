/*
 * Reads the two sharing logs of the signed-in user and shows each one that has entries as a table
 * of file names and receivers. load() fetches both logs at once, waits for both, has them parsed
 * in the background and passes the result to showTables(), or to showFailure() when a read failed.
 * The stacked layout keeps the loading page at index 0 and the latest result, tables or error, at
 * index 1; both outcomes replace that second page. Work that ends late reaches the widget through
 * a guarded pointer.
 */
#include "screens/settings/view_resources.h"

#include "constants/app_texts.h"
#include "screens/settings/scrolling_table.h"
#include "shell/shell_services.h"
#include "utils/audio_explanation.h"
#include "utils/read_failure.h"
#include "utils/shell_log.h"
#include "utils/text_helpers.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/data_table.h"
#include "widgets/data_unavailable_icon.h"
#include "widgets/err_card.h"
#include "widgets/loading_screen.h"
#include "widgets/plain_label.h"
#include "widgets/text_table_model.h"

#include <models/common/lasting_context.h>
#include <models/common/background_work.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/rdf/readers.h>
#include <solid_oidc/http_util.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace plovar {

namespace {

// Splitting at slashes puts the scheme first, then an empty piece, the host and the first path
// segment, so piece 3 is the one wanted: "anna" there is shown with a capital as "Anna". A web ID
// with fewer than four pieces, or an empty fourth, is shown whole.
QString receiverName(const QString &webId) {
    const QStringList pieces = webId.split(u'/');
    if (pieces.size() < 4 || pieces.at(3).isEmpty())
        return webId;
    return capitalizeFirstLetter(pieces.at(3));
}

QLabel *heading(const QString &text, QWidget *parent, const QString &objectName) {
    return plainLabel(text, 25, QFont::Bold, Qt::black, parent, objectName);
}

} // namespace

ScrollingTable *buildSharedFilesTable(const models::OrderedMap<QString> &map, QWidget *parent,
                                      const QString &objectName) {
    QList<QStringList> rows;
    rows.reserve(map.size());
    for (const auto &[file, receiver] : map)
        rows.append({file, receiver});
    auto *table = new QTableView;
    table->setObjectName(objectName);
    // setModel() does not take ownership, so the model is made a child of the table and goes with
    // it.
    auto *model =
        new TextTableModel({QStringLiteral("File Name"), QStringLiteral("Receiver")}, table);
    table->setModel(model);
    applyDataTableLook(table);
    // The rows' height before the rows: a new height given to rows already
    // there is given to each in turn, which takes a time that grows with
    // the square of their number.
    setRowsOfOneHeight(table, sharedFilesRowHeight);
    model->setRows(std::move(rows));
    return new ScrollingTable(table, parent);
}

// The file name alone is the key, without the folder part of the resource's address.
models::OrderedMap<QString> convertSimpleMap(const QList<models::SharedResource> &resources) {
    models::OrderedMap<QString> map;
    for (const models::SharedResource &resource : resources)
        map.insert(models::getFileName(resource.resourceUrl), receiverName(resource.webId));
    return map;
}

// A log that cannot be parsed yields an empty map and a log line, so the other log's table can
// still be shown. Only ReaderError is handled here; other exceptions pass to the caller.
models::OrderedMap<QString> sharingTableMap(const QString &logText) {
    try {
        return convertSimpleMap(models::readSharingLog(logText));
    } catch (const models::ReaderError &error) {
        qCWarning(lcShell).noquote()
            << "sharing log left out:" << solid_oidc::logText(error.message());
        return {};
    }
}

// Without authentication data the widget stays on the loading page: nothing is logged and no read
// starts. load() dereferences m_authData unchecked and relies on this early return.
ViewResources::ViewResources(AuthDataPtr authData, QString webId, QWidget *parent)
    : QWidget(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_audio(new AudioExplanation(QStringLiteral("shared_table_intro.mp3"),
                                   AudioLogEntry{m_webId, m_authData, QStringLiteral("Sharing"),
                                                 QStringLiteral("Shared-data")},
                                   this))
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("viewResources"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_stack->addWidget(loadingScreen(this));
    if (!m_authData)
        return;
    // Recorded before the reads start, so the entry does not depend on how they end.
    shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Privacy"),
                                 QStringLiteral("Sharing"), userActivityList().at(0));

    load();
}

// Also serves as the retry of the error page, so it first brings the loading page back to the
// front. The old result stays in the stack behind it until the new one replaces it.
void ViewResources::load() {
    m_stack->setCurrentIndex(0);
    using models::layout::podUrl;
    // The order matters: whenAll() keeps it, and the texts are later taken by position, 0 for
    // shared by me and 1 for shared with me.
    QList<QFuture<QString>> reads{
        models::fetchPermissionLog(*m_authData, podUrl(m_webId, models::layout::sharedByMePath())),
        models::fetchPermissionLog(*m_authData,
                                   podUrl(m_webId, models::layout::sharedWithMePath()))};
    // Both reads may end after the tab has gone: they answer through a
    // lasting context, and only while the tab is there.
    QPointer<ViewResources> self(this);
    QtFuture::whenAll(reads.begin(), reads.end())
        .then(models::lastingContext(), [self](const QList<QFuture<QString>> &done) {
            QStringList texts;
            std::exception_ptr failure;
            for (const QFuture<QString> &read : done) {
                try {
                    // result() throws again what the read failed with, so each log is judged on
                    // its own. The first failure other than "not found" is the one reported.
                    texts.append(read.result());
                } catch (...) {
                    // A log that is not there holds no entries.
                    if (isNotFound(std::current_exception())) {
                        texts.append(QString());
                        continue;
                    }
                    if (!failure)
                        failure = std::current_exception();
                }
            }
            // Checked before anything touches the widget, which may have been deleted while the
            // reads ran.
            if (!self)
                return;
            // This return also protects the positions below: a failed read appends no text, so
            // only without a failure does the list surely hold two.
            if (failure) {
                self->showFailure(failure);
                return;
            }
            // A log of thousands of entries takes long to take apart: never
            // on the window's thread.
            models::runInBackground([texts] {
                // The task captures only the texts, not the widget, so it can finish after the tab
                // has gone; the pointer is checked again before the tables are shown.
                return SharingTables{sharingTableMap(texts.at(0)), sharingTableMap(texts.at(1))};
            }).then(models::lastingContext(), [self](const SharingTables &tables) {
                if (self)
                    self->showTables(tables);
            });
        });
}

void ViewResources::showFailure(const std::exception_ptr &failure) {
    // When this returns true the failure has been dealt with by the login path: no error page is
    // built and loaded() is not emitted.
    if (leadToLoginAgain(this, failure, m_authData, m_webId))
        return;
    const QString reason = failureReason(failure);
    qCInfo(lcShell) << "sharing log not read:" << reason;
    // Index 1 exists only after an earlier result. deleteLater() puts the deletion off until
    // control is back in the event loop, in case the page is still handling an event.
    if (QWidget *old = m_stack->count() > 1 ? m_stack->widget(1) : nullptr) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    QWidget *page = readErrorPage(ReadErrorCard::defaultTitle(), reason, [this] {
        // Queued, so the reload starts only after the error page's own callback has returned.
        QMetaObject::invokeMethod(this, &ViewResources::load, Qt::QueuedConnection);
    });
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    emit loaded();
}

// Takes the log texts directly and parses them on the calling thread, unlike load(), which moves
// that work to the background.
void ViewResources::loadedScreen(const QString &sharedByMe, const QString &sharedWithMe) {
    showTables({sharingTableMap(sharedByMe), sharingTableMap(sharedWithMe)});
}

// Builds a fresh page on each call instead of updating the old one. With both maps empty the page
// shows the title and the "unavailable" icon; with one empty, only the other table appears.
void ViewResources::showTables(const SharingTables &tables) {
    const models::OrderedMap<QString> &byMe = tables.byMe;
    const models::OrderedMap<QString> &withMe = tables.withMe;
    if (QWidget *old = m_stack->count() > 1 ? m_stack->widget(1) : nullptr) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("viewResourcesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the view, which matters because the horizontal scroll
    // bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("viewResourcesContent"));
    content->setAutoFillBackground(true);
    content->setPalette(palette());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    QLabel *title =
        heading(QStringLiteral("View Shared Data"), content, QStringLiteral("sharedDataTitle"));
    title->setWordWrap(false);
    titleRow->addWidget(title);
    titleRow->addSpacing(8);
    titleRow->addWidget(audioButton(m_audio, 0, content));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addSpacing(20);
    if (byMe.isEmpty() && withMe.isEmpty())
        column->addWidget(dataUnavailableIcon(QStringLiteral("shared"), content), 0,
                          Qt::AlignHCenter);
    // This table stands directly under the page title, while the second one below brings its own
    // heading.
    if (!byMe.isEmpty())
        column->addWidget(buildSharedFilesTable(byMe, content, QStringLiteral("sharedByMeTable")));
    column->addSpacing(20);
    if (!withMe.isEmpty()) {
        column->addWidget(heading(QStringLiteral("View Sharing Data"), content,
                                  QStringLiteral("sharingDataTitle")));
        column->addSpacing(20);
        column->addWidget(
            buildSharedFilesTable(withMe, content, QStringLiteral("sharedWithMeTable")));
        column->addSpacing(20);
    }
    // Takes up the spare height, so that short tables stay at the top.
    column->addStretch(1);
    scroll->setWidget(content);

    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
    // Set only here: after a failed read loaded() is emitted too, but this flag is left as it was.
    m_loaded = true;
    emit loaded();
}

} // namespace plovar
