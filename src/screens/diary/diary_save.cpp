/*
 * Carries out one diary save as a chain of asynchronous steps, each started only after the one
 * before it has succeeded. An exception in the chain skips the remaining steps and goes to the
 * first failure handler that fits its type. Success, refusal and failure alike end in finish(),
 * which reports the outcome and schedules the object's deletion, so a DiarySave has to be created
 * with new.
 */
#include "screens/diary/diary_save.h"

#include "constants/app_texts.h"
#include "shell/moves.h"
#include "utils/save_failure.h"

#include <models/common/diary_requests.h>
#include <models/common/pod_error.h>
#include <models/common/rest_api.h>

#include <QLoggingCategory>

#include <exception>

namespace plovar {

Q_LOGGING_CATEGORY(lcDiary, "plovar.diary")

namespace {

// The key in force is not the one the pod's key check value was made from.
struct KeyMismatch : std::exception {
    const char *what() const noexcept override { return "the security key does not match"; }
};

// Leaves readAgain false; a caller that needs it sets it on the result. The message is read as
// Latin-1, so the popup texts passed here must not hold characters outside it.
DiarySaveOutcome failed(const char *message) {
    return {DiarySaveOutcome::Kind::Failed, QLatin1String(diary_text::errorTitle),
            QLatin1String(message)};
}

} // namespace

DiarySave::DiarySave(MainScreenArgs signedIn, ShellServices services)
    : m_signedIn(std::move(signedIn))
    , m_services(std::move(services)) {
    qRegisterMetaType<DiarySaveOutcome>();
}

void DiarySave::run(const models::DiaryAnswers &answers) {
    // A second call is dropped without a finished() signal of its own.
    if (m_started)
        return;
    m_started = true;
    if (answers.isEmpty()) {
        finish({DiarySaveOutcome::Kind::Empty, QLatin1String(diary_text::alertTitle),
                QLatin1String(diary_text::emptyDiary)});
        return;
    }
    const AuthDataPtr authData = m_signedIn.authData;
    const QString webId = m_signedIn.webId;
    QString record;
    try {
        if (!authData)
            throw std::runtime_error("not signed in");
        // Built before the first request and captured by value below, so answers changed while the
        // key is being checked do not get into this save.
        record = models::buildDiaryRecord(answers, models::diaryRecordTime(m_services.now()));
    } catch (const std::exception &error) {
        qCWarning(lcDiary) << "the diary record could not be made:" << error.what();
        finish(failed(diary_text::saveFailed));
        return;
    }

    checkSecurityKey(m_services, m_signedIn, this)
        .then(this,
              [authData, webId](const KeyCheckResult &key) {
                  // Throwing here skips the folder and the write, so a wrong key changes nothing
                  // in the diary.
                  if (!key.valid)
                      throw KeyMismatch();
                  // The folder's own result is ignored; the inner step passes the key on, because
                  // the write needs it. unwrap() then flattens the nested future, so that the next
                  // step waits for the folder and sees its failure.
                  return models::ensureDiaryFolder(*authData, webId)
                      .then([plainKey = key.plainKey](const QString &) { return plainKey; });
              })
        .unwrap()
        .then(this,
              [authData, webId, record](const QString &plainKey) {
                  return models::writeDiaryRecord(*authData, webId, record, plainKey);
              })
        .unwrap()
        .then(this,
              [this, authData, webId](const QString &) {
                  m_services.writeLogData(webId, *authData, QStringLiteral("Diary"),
                                          QStringLiteral("Diary-entry"), userActivityList().at(2));
                  finish({});
              })
        .onFailed(this,
                  [this](const KeyMismatch &) {
                      // This handler has to stand before the one for std::exception, from which
                      // KeyMismatch derives; otherwise the user would get the general message
                      // instead of the hint about the key.
                      qCInfo(lcDiary) << "the diary was not saved: the security key does not match";
                      finish(failed(diary_text::keyMismatch));
                  })
        .onFailed(this,
                  [this](const models::WriteConflict &) {
                      finish(failed(models::message::writeConflict));
                  })
        .onFailed(this,
                  [this](const std::exception &error) {
                      qCWarning(lcDiary) << "the diary save failed:" << error.what();
                      DiarySaveOutcome outcome = failed(diary_text::saveFailed);
                      outcome.message += QStringLiteral("\n\n") + saveFailureReason(error);
                      // Set when the error leaves open whether the record reached the pod.
                      outcome.readAgain = saveOutcomeUnknown(error);
                      finish(outcome);
                  })
        .onFailed(this, [this] {
            // Catches what is thrown without deriving from std::exception, so that finished() is
            // still sent.
            qCWarning(lcDiary) << "the diary save failed";
            finish(failed(diary_text::saveFailed));
        });
}

void DiarySave::finish(const DiarySaveOutcome &outcome) {
    // Receivers connected directly run while the object still exists. The deletion waits for the
    // event loop, which matters because run() can call this before it returns.
    emit finished(outcome);
    deleteLater();
}

} // namespace plovar
