#pragma once

#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <models/rdf/diary_record.h>

#include <QMetaType>
#include <QObject>
#include <QString>

namespace plovar {

// How one SAVE press ended. A refused or failed save carries the popup the
// form shows; a save that went through shows nothing.
struct DiarySaveOutcome {
    enum class Kind {
        Saved,
        Empty,  // nothing to save: no request was made
        Failed, // nothing, or not everything, was written
    };
    Kind kind = Kind::Saved;
    QString title;
    QString message;
    // Whether the pod may hold the record although the save could not tell:
    // the form is then read from the pod again before it can be saved again.
    bool readAgain = false;
};

// The save behind the diary's SAVE button, without a window: the answers
// become the diary record, which replaces the stored one.
//
//   1. An empty form is refused ("Alert"); nothing is sent.
//   2. The record is built for the time of the press.
//   3. The security key in force is checked against the pod's key check
//      value; a key that does not match writes nothing.
//   4. The diary folder is made sure of (created only on a real 404).
//   5. The record is written once, on a fresh read of the file.
//   6. The activity-log entry ("Diary", "Diary-entry", "add-data").
// A failure of any step ends the save with an "Error" popup that says why;
// what was done before it stays done.
//
// A save is one object that runs once and deletes itself after it has told
// finished(), so that a save goes on when its page is closed meanwhile.
class DiarySave : public QObject {
    Q_OBJECT
public:
    DiarySave(MainScreenArgs signedIn, ShellServices services);

    // Starts the save of the answers (once); finished() may come before it returns.
    void run(const models::DiaryAnswers &answers);

signals:
    void finished(const plovar::DiarySaveOutcome &outcome);

private:
    void finish(const DiarySaveOutcome &outcome);

    MainScreenArgs m_signedIn;
    ShellServices m_services;
    bool m_started = false;
};

// The texts of the save's popups.
namespace diary_text {
inline constexpr const char *alertTitle = "Alert";
inline constexpr const char *emptyDiary = "Cannot save empty diary content to server.";
inline constexpr const char *errorTitle = "Error";
inline constexpr const char *saveFailed = "Failing to save diary data to server.";
inline constexpr const char *keyMismatch =
    "Your security key does not match the one your health record was set up with, so the "
    "diary was not saved. Please check your security key under Privacy.";
inline constexpr const char *readFailedTitle = "Failed to load your diary";
} // namespace diary_text

} // namespace plovar

Q_DECLARE_METATYPE(plovar::DiarySaveOutcome)
