/*
 * Shows the statements of one update file as a two-column table in a dialog and switches the
 * encrypted value between its stored and its decrypted text. displayFileContent parses the text
 * and opens the dialog; the constructor fills the table and remembers which row holds the
 * encrypted value. From then on toggle() decides on each press of the first button whether to
 * fetch and decrypt or to put the kept text back, and showValue() carries out both changes.
 * Fetching is asynchronous, so m_decrypting marks a running request and m_decrypted tells which
 * text is on view.
 */
#include "screens/settings/update_file_viewer.h"

#include "utils/read_failure.h"
#include "widgets/alert_dialog.h"

#include "screens/settings/update_file_action.h"

#include "constants/colours.h"
#include "shell/shell_services.h"
#include "utils/responsive.h"
#include "utils/window_size_watcher.h"
#include "widgets/data_table.h"
#include "widgets/plain_label.h"
#include "widgets/shared_controls.h"

#include <models/common/pod_error.h>
#include <models/common/update_requests.h>

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plovar {

namespace {

const QString encryptedValueName = QStringLiteral("encryptVal");
// Counted in characters: a value of 100 still gets the low row of 100 pixels, one of 101 the high
// row of 350.
constexpr int longValueFrom = 101;
constexpr int tableHeight = 600;
// The dialog's own margins around its content: the barrier's and the box's.
constexpr int dialogFrameWidth = 2 * 40 + 2 * 24;
constexpr int dialogFrameHeight = 240;

// The name is what lets the constructor find this widget again once it has been handed to the base
// class.
QWidget *namedWidget(const QString &name) {
    auto *widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}

// A plain text edit shows markup in a value as literal characters, and it scrolls inside its row
// when the text is taller than the fixed row height.
QWidget *valueCell(const QString &value, int row) {
    auto *text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("fileValue%1").arg(row));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setPlainText(value);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: black; "
                                       "font-size: 13px; }"));
    return text;
}

// The last "encryptVal" statement: the one whose value the readers take.
int encryptedValueRow(const QList<models::FileStatement> &entries) {
    // The index is signed, so an empty list starts at -1 and skips the loop.
    for (qsizetype row = entries.size() - 1; row >= 0; --row) {
        if (entries.at(row).name == encryptedValueName)
            return int(row);
    }
    return -1;
}

} // namespace

int UpdateFileViewer::rowHeightFor(const QString &value) {
    return value.size() < longValueFrom ? 100 : 350;
}

// The frame is created inside the base class call, before any member exists, so m_frame is looked
// up by object name afterwards. m_valueRow is worked out from m_entries, not from the moved
// parameter, which relies on m_entries being declared before it in the class.
UpdateFileViewer::UpdateFileViewer(QList<models::FileStatement> entries, QString fileUrl,
                                   MainScreenArgs signedIn, QWidget *parent)
    : ActionDialog(plainLabel(QStringLiteral("File content"), 20, QFont::Medium,
                              colour(argb::black87), nullptr, QStringLiteral("viewerTitle"),
                              Qt::AlignLeft | Qt::AlignVCenter),
                   namedWidget(QStringLiteral("fileContentFrame")),
                   {QStringLiteral("DECRYPT"), QStringLiteral("OK")}, true, parent)
    , m_entries(std::move(entries))
    , m_valueRow(encryptedValueRow(m_entries))
    , m_fileUrl(std::move(fileUrl))
    , m_signedIn(std::move(signedIn))
    , m_frame(findChild<QWidget *>(QStringLiteral("fileContentFrame"))) {
    setObjectName(QStringLiteral("updateFileViewer"));
    // The stored text is kept apart because showValue() overwrites the entry in m_entries; ENCRYPT
    // restores it from here.
    if (m_valueRow >= 0)
        m_keptValue = m_entries.at(m_valueRow).value;
    setKeepsOpen(0);
    setBoxMaximumWidth(QWIDGETSIZE_MAX);
    toggleButton()->setObjectName(QStringLiteral("decryptButton"));
    actionButton(1)->setObjectName(QStringLiteral("viewerOk"));

    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);

    m_table = new DataTable({QStringLiteral("Update File"), QString()}, m_frame);
    m_table->setObjectName(QStringLiteral("fileContentTable"));
    m_table->setHeadingToolTip(0, QStringLiteral("Retrieved from profile pod"));
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Fixed rows cannot be dragged by the user, so the heights set by rowHeightFor() hold.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int row = 0; row < m_entries.size(); ++row) {
        const models::FileStatement &entry = m_entries.at(row);
        m_table->insertRow(row);
        m_table->setCellText(row, 0, entry.name, true);
        m_table->item(row, 0)->setToolTip(plainToolTip(entry.name));
        m_table->setCellWidget(row, 1, valueCell(entry.value, row));
        m_table->setRowHeight(row, rowHeightFor(entry.value));
    }
    layout->addWidget(m_table);

    connect(this, &ActionDialog::actionChosen, this, [this](int index) {
        if (index == 0)
            toggle();
    });
    new WindowSizeWatcher(this, [this](const QSize &window) { fitToWindow(window); });
}

void UpdateFileViewer::fitToWindow(const QSize &window) {
    const double width = window.width();
    // Four fifths of the window, unless the dialog's margins of 128 leave less, and at least 160.
    // A window 1000 wide gives 800; one 400 wide gives 272, as 320 would not fit.
    const int frameWidth = qMax(160, qMin(int(0.8 * width), window.width() - dialogFrameWidth));
    m_frame->setFixedSize(frameWidth,
                          qMax(200, qMin(tableHeight, window.height() - dialogFrameHeight)));
    // On a narrow window the names take at most a third of the width, shortened
    // in the middle (the whole name in the tooltip), so that a value is not
    // wrapped a word to a line.
    const int namesWidth = frameWidth / 3;
    // The cast is needed because sizeHintForColumn() is public in QAbstractItemView but protected
    // in QTableView.
    const bool narrow =
        static_cast<const QAbstractItemView *>(m_table)->sizeHintForColumn(0) > namesWidth;
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, narrow ? QHeaderView::Fixed : QHeaderView::ResizeToContents);
    m_table->setTextElideMode(narrow ? Qt::ElideMiddle : Qt::ElideNone);
    // The width can be set by hand only after the section has left ResizeToContents, so the mode
    // change above comes first.
    if (narrow)
        header->resizeSection(0, namesWidth);
    if (QTableWidgetItem *heading = m_table->horizontalHeaderItem(0)) {
        QFont font = heading->font();
        font.setPixelSize(qMax(8, int(width * (Responsive::isDesktop(width) ? 0.013 : 0.03))));
        heading->setFont(font);
    }
}

// Changes the entry, the cell and the row height together, so that entries() matches what is on
// view. Without an encrypted value only the state and the button text change.
void UpdateFileViewer::showValue(const QString &value, bool decrypted) {
    if (m_valueRow >= 0) {
        m_entries[m_valueRow].value = value;
        if (auto *cell = qobject_cast<QPlainTextEdit *>(m_table->cellWidget(m_valueRow, 1)))
            cell->setPlainText(value);
        m_table->setRowHeight(m_valueRow, rowHeightFor(value));
    }
    m_decrypted = decrypted;
    toggleButton()->setText(decrypted ? QStringLiteral("ENCRYPT") : QStringLiteral("DECRYPT"));
}

// A press during a running request is ignored, so two answers never compete for the row. Going
// back to the stored text needs no request and ends here.
void UpdateFileViewer::toggle() {
    if (m_decrypting)
        return;
    if (m_decrypted) {
        showValue(m_keptValue, false);
        return;
    }
    if (!m_signedIn.authData)
        return;
    m_decrypting = true;
    const AuthDataPtr authData = m_signedIn.authData;
    const QString webId = m_signedIn.webId;
    const QString fileUrl = m_fileUrl;
    shellServices()
        .getSecureKeyPlain(m_signedIn.secureKeyObject, webId)
        .then(this,
              [authData, webId, fileUrl](const QString &key) {
                  // This step returns a future itself; unwrap() flattens it so that the next step
                  // receives the text. A failure in either request skips that step and lands in
                  // onFailed.
                  return models::fetchUpdateFileContent(*authData, webId, fileUrl, key);
              })
        .unwrap()
        .then(this,
              [this](const QString &content) {
                  // Cleared before the signal, so a slot that listens to decryptFinished sees the
                  // request as ended.
                  m_decrypting = false;
                  showValue(content, true);
                  emit decryptFinished(true);
              })
        .onFailed(this, [this] {
            // The table and the button stay as they were; the patient is told why.
            const std::exception_ptr failure = std::current_exception();
            QString reason;
            // Rethrown to sort the failure by type. A KeyError can mean a damaged file or a key
            // that does not fit, and isDamagedUpdate() tells the two apart.
            try {
                std::rethrow_exception(failure);
            } catch (const models::UpdateFileGone &gone) {
                reason = gone.message();
            } catch (const models::ReaderError &) {
                reason = QLatin1String(update_text::updateUnreadable);
            } catch (const models::KeyError &error) {
                reason = isDamagedUpdate(error)
                             ? QLatin1String(update_text::updateUnreadable)
                             : QStringLiteral("It does not open with your security key.");
            } catch (...) {
                reason = failureReason(failure);
            }
            qCWarning(lcUpdates) << "the update file could not be decrypted:" << reason;
            m_decrypting = false;
            showAlertDialog(this, QStringLiteral("ERROR!"),
                            QLatin1String(update_text::decryptFailed) + QLatin1Char(' ') + reason,
                            false);
            emit decryptFinished(false);
        });
}

QFuture<void> displayFileContent(QWidget *context, const QString &fileText, const QString &fileUrl,
                                 const MainScreenArgs &signedIn) {
    // Parsed before the dialog is created, so a text that throws leaves no widget behind.
    QList<models::FileStatement> entries =
        models::getFileStatements(fileText, models::WrittenBy::Others);
    return showActionDialog(
        context, new UpdateFileViewer(std::move(entries), fileUrl, signedIn, dialogHost(context)));
}

} // namespace plovar
