#pragma once

#include <models/rdf/permission_log.h>

#include <QFuture>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace plovar {

// The permission log as CSV text: the heading row, then for each day in the
// log's order and each record of it the date label and every part of the
// record as written. Fields are quoted as RFC 4180 says when they hold a
// comma, a double quote, CR or LF; a field starting with "=", "+", "-", "@",
// tab or CR gets a leading "'" first, so that a spreadsheet never takes a
// record from outside for a formula. Rows end in CR LF, the last one not.
QString mapToCsv(const models::PermissionLogByDate &entriesByDate);

// The file name the export writes: the typed name without surrounding blanks,
// or "log.csv" when that is empty. Nothing is added to it.
QString exportFileName(const QString &typed);
// Why the name cannot be the export's file name ("" when it can): it must be
// a bare name, holding no "/", "\" or "..".
QString exportNameProblem(const QString &name);

// What asks the patient for a folder: answers its path, or nothing when the
// patient cancels. A failure means the chooser could not be shown.
using FolderChooser = std::function<QFuture<std::optional<QString>>(QWidget *context)>;
// Puts in the folder chooser of the export; an empty one restores the
// desktop's folder dialog.
void setFolderChooser(FolderChooser chooser);

// The "Save Log" button of the permission log: asks for a file name and a
// folder and writes the whole log there as CSV, whatever the search shows.
class ShareLogButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShareLogButton(models::PermissionLogByDate entriesByDate, QWidget *parent = nullptr);
    // A long log's copy is freed on a worker, not on the window's thread.
    ~ShareLogButton() override;

    void setEntries(models::PermissionLogByDate entriesByDate);

    static constexpr const char *defaultFileName = "log.csv";

signals:
    // The save has ended: written to the path, or not ("" when cancelled or failed).
    void saveFinished(const QString &path);

private:
    void promptFileNameAndSave();
    void saveCsvFileLocally(const QString &fileName);
    void failed(const QString &message);

    models::PermissionLogByDate m_entries;
};

} // namespace plovar
