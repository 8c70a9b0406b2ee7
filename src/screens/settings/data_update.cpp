/*
 * Shows the pod's update files in a table, or a card when there are none, with buttons to view,
 * apply or delete each file. View reads the file at once; the other two ask first and then go
 * through runAction(), whose UpdateFileAction answers in endAction(). There the busy dialog closes
 * and the outcome leads to a question, a message or a replaced page. m_busy keeps a second action
 * from starting, m_actionFile remembers the file for a follow-up question, and m_applied keeps the
 * time of a newer applied update, against which files are compared before they are applied.
 */
#include "screens/settings/data_update.h"

#include "constants/app_texts.h"
#include "constants/colours.h"
#include "screens/settings/update_file_action.h"
#include "screens/settings/update_file_viewer.h"
#include "shell/moves.h"
#include "utils/audio_explanation.h"
#include "utils/icons.h"
#include "utils/navigator.h"
#include "utils/save_failure.h"
#include "utils/window_size_watcher.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/audio_icon_with_tooltip.h"
#include "widgets/busy_dialog.h"
#include "widgets/data_table.h"
#include "widgets/divider.h"
#include "widgets/err_card.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"

#include <models/common/applied_update.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

constexpr QRgb viewColour = argb::sandForText;
constexpr QRgb updateColour = 0xFFBE4E0E;
// Pixels added to each table column but the last, which gets 8.
constexpr int columnGap = 30;
const QString errorTitle = QStringLiteral("ERROR!");
const QString viewFailed = QStringLiteral("Something went wrong! Please try again in a while.");

QPushButton *smallButton(const QString &text, QRgb background, const QString &objectName,
                         QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(12);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    button->setFont(font);
    // The style takes away the native border and with it the usual sign of keyboard focus, so the
    // focus rule draws one of its own.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: "
                                         "none; border-radius: 5px; padding: 6px 10px; }"
                                         "QPushButton:focus { border: 1px solid #5D4037; }")
                              .arg(colour(background).name()));
    return button;
}

QLabel *boldTitle(const QString &text, const QString &objectName, QWidget *parent) {
    return plainLabel(text, 20, QFont::Bold, Qt::black, parent, objectName);
}

// The fraction is cut off and 8 is the smallest size: 14.9 gives 14 and 3.2 gives 8. The limit
// also keeps out zero, which Qt does not accept as a pixel size.
void setPixelSize(QLabel *label, double size) {
    QFont font = label->font();
    font.setPixelSize(qMax(8, int(size)));
    label->setFont(font);
}

// Opens the page of the arguments in place of this one, then shows the
// message over it.
void openThenTell(QWidget *page, const MainScreenArgs &next, const QString &message) {
    Move move;
    move.kind = Move::Kind::ReplaceTop;
    move.args = next;
    moveThenTell(page, move, errorTitle, message);
}

} // namespace

// For display only: keeps the text before the first underscore and the text between the first and
// the second, with a space after the underscore. a_b.ttl becomes "a_ b.ttl", a_b_c.ttl becomes "a_
// b" and loses its ending, and a.ttl, which has no underscore, becomes "a.ttl_ ". The actions
// therefore work with the full name of the entry.
QString DataUpdate::shownFileName(const QString &fileName) {
    return fileName.section(QLatin1Char('_'), 0, 0) + QStringLiteral("_ ") +
           fileName.section(QLatin1Char('_'), 1, 1);
}

// The log entry of the audio is made from the members m_webId and m_authData, because the
// parameters have been moved from. Both members therefore have to be declared before m_audio.
DataUpdate::DataUpdate(std::optional<QList<models::UpdateFileEntry>> list, QString webId,
                       AuthDataPtr authData, SecureKeyHolder secureKeyObject, QWidget *parent)
    : QWidget(parent)
    , m_list(std::move(list))
    , m_webId(std::move(webId))
    , m_authData(std::move(authData))
    , m_holder(std::move(secureKeyObject))
    , m_audio(new AudioExplanation(QStringLiteral("update_table_intro.mp3"),
                                   AudioLogEntry{m_webId, m_authData, QStringLiteral("Updates"),
                                                 QStringLiteral("Communicare-updates")},
                                   this)) {
    setObjectName(QStringLiteral("dataUpdate"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dataUpdateScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The page itself scrolls only up and down; scrolling sideways is left to the table's own
    // scroll area.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dataUpdateContent"));
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(10);

    auto *headingRow = new QHBoxLayout;
    headingRow->addStretch(1);
    m_title = boldTitle(QStringLiteral("Data Updates from Communicare"),
                        QStringLiteral("dataUpdateTitle"), content);
    // The heading stays on one line; on narrow windows fitToWindow() makes its font smaller
    // instead.
    m_title->setWordWrap(false);
    headingRow->addWidget(m_title);
    headingRow->addWidget(audioButton(m_audio, 0, content));
    headingRow->addStretch(1);
    column->addLayout(headingRow);

    // An absent list and an empty one look the same to the patient. In both cases no subtitle is
    // made, which fitToWindow() allows for, and makeTable(), which dereferences m_list, is not
    // called.
    if (!m_list || m_list->isEmpty()) {
        column->addWidget(buildErrCard(content, QStringLiteral("info"), colour(argb::amber),
                                       QStringLiteral("No Update Data!"),
                                       QStringLiteral("Updates appear here when available.")));
    } else {
        auto *section = new QVBoxLayout;
        section->setContentsMargins(20, 10, 20, 0);
        section->setSpacing(8);
        m_subtitle = boldTitle(QStringLiteral("Updated Files"), QStringLiteral("updatedFilesTitle"),
                               content);
        m_subtitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        section->addWidget(m_subtitle);
        section->addWidget(divider(QColor(0x9E, 0x9E, 0x9E), content));
        section->addWidget(makeTable(content));
        column->addLayout(section);
    }
    column->addStretch(1);
    scroll->setWidget(content);

    new WindowSizeWatcher(this, [this](const QSize &window) { fitToWindow(window); });
    if (m_authData)
        shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Privacy"),
                                     QStringLiteral("Updates"), userActivityList().at(0));
}

// Needs a list to be present. Fills the rows, gives the columns widths worked out from their
// contents, and returns the scroll area around the table, not the table itself; m_table keeps the
// latter.
QWidget *DataUpdate::makeTable(QWidget *parent) {
    m_table = new DataTable({QStringLiteral("Actions"), QStringLiteral("Date & Time"),
                             QStringLiteral("From"), QStringLiteral("File name")});
    m_table->setObjectName(QStringLiteral("updateFilesTable"));
    m_table->setStyleSheet(m_table->styleSheet() +
                           QStringLiteral("QHeaderView::section { font-size: 14px; }"));
    // as_const keeps the loop from detaching the implicitly shared list, which could copy it.
    for (const models::UpdateFileEntry &entry : std::as_const(*m_list)) {
        const int row = m_table->addTextRow(
            {QString(), entry.fileDateTime, entry.fileFrom, shownFileName(entry.fileName)});
        // Column 0 is left out: its text is empty and the buttons set below cover it.
        for (int cell = 1; cell < 4; ++cell) {
            QTableWidgetItem *item = m_table->item(row, cell);
            QFont font = item->font();
            font.setPixelSize(12);
            item->setFont(font);
        }
        // The table takes ownership of the cell widget, so actionsCell() can make it without a
        // parent.
        m_table->setCellWidget(row, 0, actionsCell(entry.fileName));
    }
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *heading = m_table->horizontalHeader();
    // With Fixed the patient cannot drag the columns, while the code below can still set their
    // widths.
    heading->setSectionResizeMode(QHeaderView::Fixed);
    m_table->resizeColumnsToContents();
    int width = 0;
    for (int column = 0; column < m_table->columnCount(); ++column) {
        // The wider of contents and heading counts, plus the gap. Contents of 80 under a heading
        // of 100 give 130 in the first three columns and 108 in the last.
        const int columnWidth =
            qMax(m_table->columnWidth(column), heading->sectionSizeHint(column)) +
            (column + 1 < m_table->columnCount() ? columnGap : 8);
        m_table->setColumnWidth(column, columnWidth);
        width += columnWidth;
    }
    // On wide windows the last column takes the rest of the row.
    heading->setStretchLastSection(true);
    // The scroll area fits the table to its own width, but not below this minimum. A narrower
    // window therefore brings up the sideways scroll bar instead of cutting columns off. The frame
    // counts on both sides.
    m_table->setMinimumWidth(width + 2 * m_table->frameWidth());
    m_table->fitToContents();

    // The table scrolls sideways on narrow windows, with its scroll bar in view.
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("updateFilesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(m_table);
    // The height of the scroll bar is added even while the bar is hidden, so that it does not
    // cover the last row when it appears. Vertical scrolling is off here, so the area has to be as
    // tall as the table.
    const auto fitHeight = [scroll, table = m_table] {
        scroll->setFixedHeight(table->height() +
                               scroll->horizontalScrollBar()->sizeHint().height());
    };
    fitHeight();
    // A row that changes its height changes the height needed here. The scroll area is the
    // context, so the connection ends with it.
    connect(m_table->verticalHeader(), &QHeaderView::sectionResized, scroll, fitHeight);
    return scroll;
}

// The object names and the handlers carry the full file name, not the shortened one shown in the
// last column. Each handler holds its own copy of the name, so it does not depend on the list
// entry.
QWidget *DataUpdate::actionsCell(const QString &fileName) {
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("updateActions"));
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(7);
    QPushButton *viewButton =
        smallButton(QStringLiteral("View"), viewColour, QStringLiteral("view:") + fileName, cell);
    connect(viewButton, &QPushButton::clicked, this, [this, fileName] { view(fileName); });
    row->addWidget(viewButton);
    QPushButton *updateButton = smallButton(QStringLiteral("Update"), updateColour,
                                            QStringLiteral("update:") + fileName, cell);
    connect(updateButton, &QPushButton::clicked, this,
            [this, fileName] { confirmUpdate(fileName); });
    row->addWidget(updateButton);
    auto *deleteButton = new QToolButton(cell);
    deleteButton->setObjectName(QStringLiteral("delete:") + fileName);
    deleteButton->setToolTip(QStringLiteral("Delete"));
    deleteButton->setCursor(Qt::PointingHandCursor);
    deleteButton->setAutoRaise(true);
    deleteButton->setIcon(tintedIcon(QStringLiteral("delete_outline"), colour(updateColour)));
    deleteButton->setIconSize(QSize(20, 20));
    connect(deleteButton, &QToolButton::clicked, this,
            [this, fileName] { confirmDelete(fileName); });
    row->addWidget(deleteButton);
    return cell;
}

// The title gets 4% of the window's width up to 25 pixels, the subtitle 3% up to 20. A width of
// 500 gives 20 and 15; at 1000 both are at their limits. The subtitle is missing when there are no
// files.
void DataUpdate::fitToWindow(const QSize &window) {
    const double width = window.width();
    setPixelSize(m_title, qMin(0.04 * width, 25.0));
    if (m_subtitle)
        setPixelSize(m_subtitle, qMin(0.03 * width, 20.0));
}

// The arguments for a page or an action under this page's login and key. They are given by
// position, so their order has to follow the fields of MainScreenArgs.
MainScreenArgs DataUpdate::signedIn() const {
    return {m_authData, m_webId, QStringLiteral("setting"), {}, {}, m_holder, {}};
}

// Reads the file and shows its text in the viewer. The name becomes part of the URL, so a name
// that isSafePodName() refuses is ignored without a message, as is a click without a login.
void DataUpdate::view(const QString &fileName) {
    if (!m_authData || !models::isSafePodName(fileName))
        return;
    const QString url =
        models::layout::podUrl(m_webId, models::layout::updatesFolderPath() + fileName);
    // This page is the context, so the handlers run in its thread and are not called once it is
    // gone. A refusal by the server arrives as a status in the result, not as a failed future, and
    // is sorted out in the first handler.
    models::fetchVersioned(*m_authData, url)
        .then(this,
              [this, url](const models::VersionedText &read) {
                  if (read.status == 403) {
                      showAlertDialog(this, errorTitle,
                                      QStringLiteral("Your do not have permission to view this "
                                                     "file!"),
                                      false);
                      return;
                  }
                  // The row is out of date, so the files are listed again instead of leaving a
                  // button for a file that is gone.
                  if (read.status == 404) {
                      qCInfo(lcUpdates) << "the update file to view is no longer in the pod";
                      showListAgain(QLatin1String(update_text::fileGone));
                      return;
                  }
                  if (read.status != 200) {
                      qCWarning(lcUpdates) << "the update file could not be read:" << read.status;
                      showAlertDialog(this, errorTitle, viewFailed, false);
                      return;
                  }
                  // Logged only after a read with status 200, so refused or failed attempts do not
                  // count as views.
                  shellServices().writeLogData(m_webId, *m_authData, QStringLiteral("Updates"),
                                               QStringLiteral("View-update"),
                                               userActivityList().at(6));
                  displayFileContent(this, read.text, url, signedIn());
              })
        .onFailed(this,
                  [this](const models::ReaderError &) {
                      // A file that is not Turtle: reading it again cannot help.
                      qCWarning(lcUpdates) << "the update file to view is not Turtle";
                      // This handler has to stand before the untyped one, which would take the
                      // reader's error as well and advise the patient to try again.
                      showAlertDialog(this, errorTitle,
                                      QLatin1String(update_text::updateUnreadable), false);
                  })
        .onFailed(this, [this] {
            // No answer at all.
            qCWarning(lcUpdates) << "the update file could not be shown";
            showAlertDialog(this, errorTitle, viewFailed, false);
        });
}

// Lists the files first and replaces the page when that is done. The message is shown over the new
// page, because this one is being replaced.
void DataUpdate::showListAgain(const QString &message) {
    relistUpdateFiles(signedIn(), this).then(this, [this, message] {
        openThenTell(this, signedIn().on(QStringLiteral("setting")), message);
    });
}

// Asks with the file name in bold between question and tail. The first entry of buttons has to be
// the one that agrees: onConfirm runs for index 0 only, and any other choice does nothing.
void DataUpdate::confirm(const QString &question, const QString &fileName, const QString &tail,
                         const QStringList &buttons, const QString &objectName,
                         std::function<void()> onConfirm) {
    QLabel *title =
        plainLabel(QStringLiteral("Please Confirm"), 20, QFont::Medium, colour(argb::black87),
                   nullptr, QStringLiteral("confirmTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    auto *text = new QLabel;
    text->setObjectName(QStringLiteral("confirmText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: black; font-size: 14px;"));
    // The label reads rich text, so each part is escaped on its own and only the bold tags count
    // as markup. A name such as a<b.ttl shows as it is.
    text->setText(question.toHtmlEscaped() + QStringLiteral("<b>") + fileName.toHtmlEscaped() +
                  QStringLiteral("</b>") + tail.toHtmlEscaped());
    auto *dialog = new ActionDialog(title, text, buttons, true, dialogHost(this));
    dialog->setObjectName(objectName);
    connect(dialog, &ActionDialog::actionChosen, this, [this, onConfirm](int index) {
        if (index != 0)
            return;
        // The confirmation closes first; the busy dialog then stands over the page.
        QMetaObject::invokeMethod(this, onConfirm, Qt::QueuedConnection);
    });
    showActionDialog(this, dialog);
}

// Asks in one of two ways. A file whose name yields a time older than m_applied gets the warning
// of askOlderUpdate(); a file without a readable time, or one that is not older, gets the plain
// question. m_applied has to hold a value whenever isOlderThanApplied() says yes, since it is
// dereferenced.
void DataUpdate::confirmUpdate(const QString &fileName) {
    const std::optional<QDateTime> fileTime = models::updateFileTime(fileName);
    if (fileTime && models::isOlderThanApplied(*fileTime, m_applied)) {
        askOlderUpdate(fileName, *m_applied);
        return;
    }
    confirm(QStringLiteral("Are you sure you want to replace current data with new data in file "),
            fileName, QStringLiteral("?"), {QStringLiteral("Confirm"), QStringLiteral("Cancel")},
            QStringLiteral("updateConfirm"), [this, fileName] { runAction(true, fileName); });
}

// Reached from confirmUpdate() when the older age is already known, and from endAction() when only
// the action found it out.
void DataUpdate::askOlderUpdate(const QString &fileName, const QDateTime &applied) {
    QLabel *title =
        plainLabel(QStringLiteral("An older update"), 20, QFont::Medium, colour(argb::black87),
                   nullptr, QStringLiteral("olderUpdateTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    // Both values go into one arg() call, so a file name that contains %2 is not filled in by
    // mistake. The quotes around at keep the date format from reading its letters as the AM/PM
    // mark and the time zone.
    QLabel *text = plainLabel(
        QStringLiteral("The file %1 is older than the update of %2 that your clinic record "
                       "holds. Applying it would replace your newer record with older data.")
            .arg(fileName, applied.toString(QStringLiteral("yyyy/MM/dd 'at' HH:mm:ss"))),
        14, QFont::Normal, Qt::black, nullptr, QStringLiteral("olderUpdateText"),
        Qt::AlignLeft | Qt::AlignVCenter);
    // The first button, the one Enter presses, keeps the newer record.
    auto *dialog =
        new ActionDialog(title, text, {QStringLiteral("Keep newer"), QStringLiteral("Apply older")},
                         true, dialogHost(this));
    dialog->setObjectName(QStringLiteral("olderUpdateQuestion"));
    if (QPushButton *keep = dialog->actionButton(0)) {
        keep->setDefault(true);
        keep->setFocus();
    }
    // Here the second button agrees, the reverse of confirm(). The last argument of runAction() is
    // overNewer, with which the action is told to apply the file although a newer update is
    // recorded.
    connect(dialog, &ActionDialog::actionChosen, this, [this, fileName](int index) {
        if (index != 1)
            return;
        QMetaObject::invokeMethod(
            this, [this, fileName] { runAction(true, fileName, true); }, Qt::QueuedConnection);
    });
    showActionDialog(this, dialog);
}

// The file's time is not compared here; only applying a file asks about its age.
void DataUpdate::confirmDelete(const QString &fileName) {
    confirm(QStringLiteral("Are you sure you want to remove file "), fileName,
            QStringLiteral(" from the folder?"), {QStringLiteral("Yes"), QStringLiteral("No")},
            QStringLiteral("deleteConfirm"), [this, fileName] { runAction(false, fileName); });
}

// Runs one action behind a busy dialog; endAction() receives its outcome. A call while m_busy is
// set is ignored. The file name is kept because endAction() may have to ask about the same file
// again.
void DataUpdate::runAction(bool apply, const QString &fileName, bool overNewer) {
    if (m_busy)
        return;
    m_actionFile = fileName;
    showAnimationDialog(
        this, 17, apply ? QStringLiteral("Updating data!") : QStringLiteral("Deleting the file!"));
    // The busy dialog is found as the top of the navigator, so nothing else may be opened between
    // showing it and this line. Without a navigator m_busy stays null.
    if (Navigator *navigator = Navigator::of(this))
        m_busy = qobject_cast<QDialog *>(navigator->top());
    auto *action =
        new UpdateFileAction(apply ? UpdateFileAction::Kind::Apply : UpdateFileAction::Kind::Delete,
                             signedIn(), shellServices());
    // Connected before run(), so that an outcome reported at once is not missed.
    connect(action, &UpdateFileAction::finished, this, &DataUpdate::endAction);
    action->run(fileName, overNewer);
}

// Closes the busy dialog first, so that what follows stands over the page. The cases are then
// tested in order, and each one returns: a newer applied update, a file that is gone, another
// failure, and last success.
void DataUpdate::endAction(const UpdateFileOutcome &outcome) {
    if (Navigator *navigator = Navigator::of(this); navigator && m_busy)
        navigator->remove(m_busy);
    // Cleared before the question below, because agreeing to it calls runAction() again, which
    // does nothing while m_busy is set.
    m_busy = nullptr;
    emit actionFinished(outcome.done);
    // The time is kept, so confirmUpdate() can warn about other older files without starting an
    // action first.
    if (outcome.newerApplied) {
        // Another device applied a newer update since the list was read.
        m_applied = outcome.newerApplied;
        askOlderUpdate(m_actionFile, *outcome.newerApplied);
        return;
    }
    // The file is no longer there, so the page is replaced using the arguments from the outcome
    // and the message is shown over its successor.
    if (outcome.gone) {
        openThenTell(this, outcome.next, outcome.message);
        return;
    }
    // Other failures leave the page and its table as they are, so the patient can try the same
    // file again.
    if (!outcome.done) {
        showAlertDialog(this, errorTitle, outcome.message, false);
        return;
    }
    // After a success the page is replaced too, since its table was built once from the list it
    // was given and does not change by itself.
    Move move;
    move.kind = Move::Kind::ReplaceTop;
    move.args = outcome.next;
    performMove(this, move);
}

} // namespace plovar
