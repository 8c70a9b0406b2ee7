#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <models/common/http_client.h>
#include <models/main/secure_key.h>

#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <exception>

namespace plovar {

// The log of the Updates tab: its list, viewer and actions.
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)

// How an Update or a Delete of the data updates table ended: the page to
// open next, or the message of the "ERROR!" dialog.
struct UpdateFileOutcome {
    bool done = false;
    QString message;
    MainScreenArgs next;
};

// The two actions on a clinic update file, without a window.
//
// Apply ("Update"):
//   1. The update becomes the clinic record (models::applyClinicUpdate: the
//      content must open and be Turtle; one write of IV and value on a fresh
//      read; the record read back).
//   2. Only then is the update file deleted.
//   3. The key in force is verified and the updates folder listed again into
//      the app state (the bell counts it); the clinic record's maps are
//      dropped from the app state, so the medical page reads the new record.
//   4. The entry ("Updates", "Update-comm-data", "edit-data"); next page
//      "healthdata".
// Delete: steps 2 to 4 with the entry ("Updates", "Delete-update",
// "delete-data") and the next page "setting".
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

    // Starts the action on the update file of this name (once).
    void run(const QString &fileName);

signals:
    void finished(const plovar::UpdateFileOutcome &outcome);

private:
    QFuture<void> applyUpdate(const QString &fileUrl);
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
} // namespace update_text

// The message an apply that failed before the update file was deleted shows:
// the app's own message of a refused write, a conflict or a missing per-file
// key; updateUnreadable for an update file that does not open or is not
// Turtle; the reason when the pod could not be reached; otherwise applyFailed.
QString applyFailureMessage(const std::exception_ptr &failure);

// Whether a KeyError of the update's decryption is about the update file's
// own values (damaged), not about the patient's keys.
bool isDamagedUpdate(const models::KeyError &error);

} // namespace plovar

Q_DECLARE_METATYPE(plovar::UpdateFileOutcome)
