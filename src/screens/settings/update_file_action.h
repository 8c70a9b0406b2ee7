#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <models/common/http_client.h>
#include <models/main/secure_key.h>

#include <QDateTime>
#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace plovar {

// The log of the Updates tab: its list, viewer and actions.
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)

// How an Update or a Delete of the data updates table ended: the page to
// open next, or the message of the "ERROR!" dialog.
struct UpdateFileOutcome {
    bool done = false;
    QString message;
    MainScreenArgs next;
    // An apply that wrote nothing because the clinic record holds a newer
    // update: its time stamp (the page then asks, as for an older file).
    std::optional<QDateTime> newerApplied;
    // The file is no longer in the pod: the folder was listed again into the
    // app state, and `next` is the settings screen, which lists what is there.
    bool gone = false;
};

// The two actions on a clinic update file, without a window.
//
// Apply ("Update"):
//   1. The update becomes the clinic record (models::applyClinicUpdate: the
//      content must open and be Turtle; one write of IV, value and the
//      record's mark of the update on a fresh read; the record read back).
//      A record that holds a newer update is left alone unless the action
//      was told to go over it.
//   2. Only then is the update file deleted; when that fails the patient is
//      told that the update was applied and the file is still there.
//   3. The key in force is verified and the updates folder listed again into
//      the app state (the bell counts it); the clinic record's maps are
//      dropped from the app state, so the medical page reads the new record.
//   4. The entry ("Updates", "Update-comm-data", "edit-data"); next page
//      "healthdata".
// Delete: steps 2 to 4 with the entry ("Updates", "Delete-update",
// "delete-data") and the next page "setting". A file that is not there to
// delete (404) counts as deleted.
//
// An apply that finds the file gone (removed since the list was read, by a
// delete that arrived late or on another device) lists the folder again and
// leads to the settings screen, with fileGone.
//
// A failed step ends the action; what was done before it stays done, and
// nothing is logged. An action is one object that runs once and deletes
// itself after it has told finished().
class UpdateFileAction : public QObject {
    Q_OBJECT
public:
    enum class Kind { Apply, Delete };

    UpdateFileAction(Kind kind, MainScreenArgs signedIn, ShellServices services,
                     models::HttpTransport transport = models::sendRequest);

    // Starts the action on the update file of this name (once); an apply
    // goes over a record that holds a newer update only when overNewer.
    void run(const QString &fileName, bool overNewer = false);

signals:
    void finished(const plovar::UpdateFileOutcome &outcome);

private:
    QFuture<void> applyUpdate(const QString &fileUrl, bool overNewer);
    QFuture<bool> removeAndRelist(const QString &fileUrl);
    void finish(const UpdateFileOutcome &outcome);

    Kind m_kind;
    MainScreenArgs m_signedIn;
    ShellServices m_services;
    models::HttpTransport m_transport;
    bool m_started = false;
};

// The texts of the actions' "ERROR!" dialogs.
namespace update_text {
inline constexpr const char *applyFailed = "Something went wrong! Please try again";
inline constexpr const char *keyCheckFailed = "Something went wrong! Please try again in a while.";
inline constexpr const char *updateUnreadable =
    "This update file cannot be read: it is damaged. Nothing was changed.";
inline constexpr const char *decryptFailed = "The update file could not be decrypted.";
inline constexpr const char *notApplied =
    "Your pod did not confirm the update, and it was not applied: your clinic record is as it "
    "was, and the update can no longer arrive there. You can apply it again.";
inline constexpr const char *appliedNotRemoved =
    "The update was applied: your clinic record now holds it. The update file could not be "
    "removed from your pod, so it is still listed; you can delete it from the list.";
inline constexpr const char *fileGone =
    "This update file is no longer in your pod: it was removed since the list was read. The "
    "list now shows the files your pod holds.";
} // namespace update_text

// The updates folder listed again into the app state (the bell counts it); a
// listing that fails leaves the state as it was (logged). Never fails.
QFuture<void> relistUpdateFiles(const MainScreenArgs &signedIn, QObject *context);

// The message an apply that failed before the update file was deleted shows:
// the app's own message of a refused write, a conflict, a write whose outcome
// is not known yet, one applied but not read back, or a missing per-file
// key; notApplied for a write that was not stored and cannot be; fileGone for
// an update file that is not there;
// updateUnreadable for an update file that does not open or is not Turtle;
// the reason when the pod could not be reached; otherwise applyFailed.
QString applyFailureMessage(const std::exception_ptr &failure);

// Whether a KeyError of the update's decryption is about the update file's
// own values (damaged), not about the patient's keys.
bool isDamagedUpdate(const models::KeyError &error);

} // namespace plovar

Q_DECLARE_METATYPE(plovar::UpdateFileOutcome)
