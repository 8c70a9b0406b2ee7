#pragma once

#include "shell/signed_in.h"

#include <models/common/update_files.h>

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QDialog;
class QLabel;

namespace plovar {

class AudioExplanation;
class DataTable;
struct UpdateFileOutcome;

// The Updates tab's page once the list has loaded: the heading with its
// spoken explanation, and either the "No Update Data!" card (no list, or an
// empty one) or the table of update files, newest first, each with View,
// Update and a delete button.
//
//   View    reads the file and opens the viewer on it; a file that is no
//           longer in the pod opens the settings screen again, which lists
//           what is there, and says so.
//   Update  asks "Please Confirm" (or, for a file older than the update the
//           clinic record holds, whether to keep the newer record), then
//           applies the update to the clinic record under a busy dialog and
//           opens the medical page. The apply itself checks the record again:
//           when it holds a newer update by then, the page asks as well.
//   Delete  asks "Please Confirm", then removes the file under a busy dialog
//           and opens the settings screen again, which lists the rest.
// A failure shows the "ERROR!" dialog and leaves the page as it was.
class DataUpdate : public QWidget {
    Q_OBJECT
public:
    DataUpdate(std::optional<QList<models::UpdateFileEntry>> list, QString webId,
               AuthDataPtr authData, SecureKeyHolder secureKeyObject, QWidget *parent = nullptr);

    const std::optional<QList<models::UpdateFileEntry>> &list() const { return m_list; }
    DataTable *table() const { return m_table; }
    AudioExplanation *audio() const { return m_audio; }

    // The file name as the table shows it: the part before the first "_",
    // "_ " and the part between the first and the second "_".
    static QString shownFileName(const QString &fileName);

    // The time stamp of the update the clinic record holds, as read with the
    // list (nothing: none, or not known).
    const std::optional<QDateTime> &appliedUpdate() const { return m_applied; }
    void setAppliedUpdate(const std::optional<QDateTime> &applied) { m_applied = applied; }

    void view(const QString &fileName);
    void confirmUpdate(const QString &fileName);
    // An update older than the one last applied: the patient chooses, and
    // the first choice (the default) keeps the newer record.
    void askOlderUpdate(const QString &fileName, const QDateTime &applied);
    void confirmDelete(const QString &fileName);

signals:
    // A View has ended: the viewer opened (and closed again) or an error showed.
    void viewFinished();
    // An Update or Delete has ended, with its outcome (before the move it leads to).
    void actionFinished(bool done);

private:
    QWidget *makeTable(QWidget *parent);
    QWidget *actionsCell(const QString &fileName);
    void confirm(const QString &question, const QString &fileName, const QString &tail,
                 const QStringList &buttons, const QString &objectName,
                 std::function<void()> onConfirm);
    void runAction(bool apply, const QString &fileName, bool overNewer = false);
    void endAction(const UpdateFileOutcome &outcome);
    // The folder listed again, the settings screen opened on it, and the
    // message shown over it.
    void showListAgain(const QString &message);
    void fitToWindow(const QSize &window);
    MainScreenArgs signedIn() const;

    std::optional<QList<models::UpdateFileEntry>> m_list;
    std::optional<QDateTime> m_applied;
    QString m_actionFile; // the file of the action running
    QString m_webId;
    AuthDataPtr m_authData;
    SecureKeyHolder m_holder;
    AudioExplanation *m_audio;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    DataTable *m_table = nullptr;
    QPointer<QDialog> m_busy;
};

} // namespace plovar
