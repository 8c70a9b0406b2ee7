/*
 * Saves the permission log as CSV in steps that do not block the window: a dialog for the file
 * name, a chooser for the folder, then the writing. The functions that open the dialogs return at
 * once, so answers travel to the next step in shared pointers and futures. Once a name has been
 * given, a written file, a cancelled folder and a failure each end in saveFinished, with failures
 * passing through failed. The log is turned to text before the folder is asked for.
 */
#include "screens/settings/share_log_button.h"

#include "constants/colours.h"
#include "utils/shell_log.h"
#include "widgets/action_dialog.h"
#include "widgets/alert_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/snack_bar.h"

#include <models/common/background_work.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPromise>
#include <QSaveFile>

#include <memory>
#include <utility>

namespace plovar {

namespace {

// The first column is filled from the day's label and the others from the parts of a record in
// their own order, so the headings have to follow that order.
const QStringList csvHeading = {"Date",   "Time",      "File",      "Owner",
                                "Action", "Action by", "Action to", "Details"};

QString csvField(QString field) {
    // A spreadsheet would run such a cell as a formula.
    if (!field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front()))
        field.prepend(u'\'');
    // Inner quotes are doubled so that they cannot be taken for the closing one: a"b is written as
    // "a""b". The apostrophe has been added by now, so a field may get both treatments: =1,2 comes
    // out as "'=1,2".
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\r') ||
        field.contains(u'\n'))
        return u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return field;
}

QString csvRow(const QStringList &fields) {
    QStringList written;
    written.reserve(fields.size());
    for (const QString &field : fields)
        written.append(csvField(field));
    // The fields are already quoted where needed, so the commas added here are the only ones
    // outside quotes that a reader sees.
    return written.join(u',');
}

// Shows the dialog and returns a future for its answer. finished comes after both accepting and
// cancelling, so the future is completed either way. fileSelected comes before it; when it did not
// come, chosen is still without a value and the answer is "cancelled".
QFuture<std::optional<QString>> desktopFolderChooser(QWidget *context) {
    auto *dialog = new QFileDialog(context->window(), QStringLiteral("Choose a folder"));
    dialog->setObjectName(QStringLiteral("folderChooser"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString &folder) { *chosen = folder; });
    // The connection holds the promise. If the dialog is destroyed before it finishes, for
    // instance with its window, the last reference goes and QPromise cancels the future.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, chosen](int) {
        promise->addResult(*chosen);
        promise->finish();
    });
    // open() returns at once, where exec() would run an event loop of its own here.
    dialog->open();
    return promise->future();
}

// One chooser for all export buttons, returned by reference so that setFolderChooser can assign to
// it. It starts out empty, which means the desktop's dialog.
FolderChooser &folderChooser() {
    static FolderChooser chooser;
    return chooser;
}

} // namespace

QString mapToCsv(const models::PermissionLogByDate &entriesByDate) {
    QStringList rows{csvRow(csvHeading)};
    // A day with two records gives two rows that both start with its label, and a day without
    // records gives none. An empty log leaves just the heading row.
    for (const auto &[date, day] : entriesByDate) {
        for (const models::PermissionRecord &record : day)
            rows.append(csvRow(QStringList{date} + record));
    }
    return rows.join(QStringLiteral("\r\n"));
}

// " june " becomes "june", and a name of three blanks becomes "log.csv".
QString exportFileName(const QString &typed) {
    const QString name = typed.trimmed();
    return name.isEmpty() ? QString::fromLatin1(ShareLogButton::defaultFileName) : name;
}

// The name is later joined to the chosen folder with a "/", so a separator or ".." in it could
// lead out of that folder. The test looks for ".." anywhere, so "a..b" is refused too.
QString exportNameProblem(const QString &name) {
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
        return QStringLiteral("A file name may not hold \"/\", \"\\\" or \"..\".");
    return {};
}

void setFolderChooser(FolderChooser chooser) {
    folderChooser() = std::move(chooser);
}

ShareLogButton::ShareLogButton(models::PermissionLogByDate entriesByDate, QWidget *parent)
    : QPushButton(QStringLiteral("Save Log"), parent)
    , m_entries(std::move(entriesByDate)) {
    setObjectName(QStringLiteral("saveLogButton"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: #BE4E0E; color: white; "
                                 "font-weight: bold; font-size: 14px; padding: 10px; "
                                 "border: none; border-radius: 4px; }"
                                 "QPushButton:hover { background: #A8430B; }"
                                 "QPushButton:focus { border: 2px solid #7A3108; }"));
    connect(this, &QPushButton::clicked, this, &ShareLogButton::promptFileNameAndSave);
}

ShareLogButton::~ShareLogButton() {
    models::releaseInBackground(std::move(m_entries));
}

void ShareLogButton::setEntries(models::PermissionLogByDate entriesByDate) {
    // The new log is put in place first and the old one handed on for release, so m_entries is not
    // left empty in between.
    models::releaseInBackground(std::exchange(m_entries, std::move(entriesByDate)));
}

void ShareLogButton::promptFileNameAndSave() {
    auto *field = new QLineEdit(QString::fromLatin1(defaultFileName));
    field->setObjectName(QStringLiteral("fileNameField"));
    field->setPlaceholderText(QStringLiteral("Enter file name here"));
    field->setMinimumHeight(36);
    QLabel *title =
        plainLabel(QStringLiteral("Enter File Name"), 20, QFont::Medium, colour(argb::black87),
                   nullptr, QStringLiteral("fileNameTitle"), Qt::AlignLeft | Qt::AlignVCenter);
    auto *dialog = new ActionDialog(
        title, field, {QStringLiteral("Cancel"), QStringLiteral("Save")}, true, dialogHost(this));
    dialog->setObjectName(QStringLiteral("fileNameDialog"));
    // The name is taken when Save is pressed; the save runs once the dialog
    // has closed, so that what it shows stands alone.
    auto name = std::make_shared<std::optional<QString>>();
    // Index 1 is "Save" by its place in the button list; otherwise the name stays unset and
    // nothing is saved. The text is read now because the field may be gone with the dialog when
    // the continuation runs.
    connect(dialog, &ActionDialog::actionChosen, dialog, [name, field](int index) {
        if (index == 1)
            *name = exportFileName(field->text());
    });
    // With the button as context, the continuation is dropped if the button is destroyed first, so
    // using this inside is sound.
    showActionDialog(this, dialog).then(this, [this, name] {
        if (*name)
            saveCsvFileLocally(**name);
    });
    // The future is returned while the dialog is still open, so the field can take the focus here.
    // The default name is selected whole, and typing replaces it.
    field->setFocus();
    field->selectAll();
}

void ShareLogButton::saveCsvFileLocally(const QString &fileName) {
    const QString problem = exportNameProblem(fileName);
    if (!problem.isEmpty()) {
        failed(problem);
        return;
    }
    // Made before the folder is chosen, so a setEntries call while the chooser is open does not
    // change what is written.
    const QString csv = mapToCsv(m_entries);
    QFuture<std::optional<QString>> folder;
    // A chooser can fail by throwing during the call, which is caught here, or later through its
    // future, which the onFailed handlers below receive.
    try {
        folder = folderChooser() ? folderChooser()(this) : desktopFolderChooser(this);
    } catch (const std::exception &error) {
        failed(QString::fromUtf8(error.what()));
        return;
    }
    // The first onFailed reports standard exceptions with their own text and the second takes the
    // rest. Both also cover an exception thrown while the file is being written.
    folder
        .then(this,
              [this, fileName, csv](const std::optional<QString> &chosen) {
                  // No value and an empty path both count as a cancel: no message is shown, but
                  // listeners still learn that the save has ended.
                  if (!chosen || chosen->isEmpty()) {
                      emit saveFinished({});
                      return;
                  }
                  const QString path = *chosen + u'/' + fileName;
                  // QSaveFile writes to a temporary file and puts it in place on commit, so an
                  // existing file of that name stays whole if the writing fails.
                  QSaveFile file(path);
                  // The steps stop at the first that fails, so errorString tells about that one.
                  if (!file.open(QIODevice::WriteOnly) || file.write(csv.toUtf8()) < 0 ||
                      !file.commit()) {
                      failed(file.errorString());
                      return;
                  }
                  showAlertDialog(this, QStringLiteral("Download Successful"),
                                  QStringLiteral("The log file has been saved locally."), true);
                  emit saveFinished(path);
              })
        .onFailed(this,
                  [this](const std::exception &error) { failed(QString::fromUtf8(error.what())); })
        .onFailed(this, [this] { failed(QStringLiteral("The folder could not be chosen.")); });
}

// The shared end of the failures: a log line, a message for the patient and the signal. The empty
// path is the same as after a cancel, so listeners cannot tell the two apart.
void ShareLogButton::failed(const QString &message) {
    qCWarning(lcShell).noquote() << "permission log not saved:" << message;
    showSnackBar(this, QStringLiteral("Error saving log: ") + message);
    emit saveFinished({});
}

} // namespace plovar
