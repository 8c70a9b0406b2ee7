/*
 * Applies or deletes one update file in the patient's pod as a chain of futures and reports the
 * end in a single finished signal. An apply goes through applyUpdate first; then both kinds share
 * removeAndRelist, which deletes the file, checks the security key and reads the folder again. A
 * failing step is turned into a ShownFailure with the text for the patient, and the handlers at
 * the end of run make an outcome of it. An object serves one run and deletes itself afterwards.
 */
#include "screens/settings/update_file_action.h"

#include "constants/app_texts.h"
#include "shell/moves.h"
#include "utils/read_failure.h"

#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>
#include <models/common/rest_api.h>
#include <models/common/update_apply.h>
#include <models/common/update_requests.h>
#include <models/main/secure_key.h>
#include <models/providers/app_state.h>

namespace plovar {

Q_LOGGING_CATEGORY(lcUpdates, "plovar.updates")

namespace {

// A failed step, with the message the patient is shown for it.
struct ShownFailure : std::exception {
    // newer is set when the record already holds a newer update; the text is then empty and the
    // time goes into the outcome. fileGone tells run to read the folder again before it ends.
    explicit ShownFailure(QString text, std::optional<QDateTime> newer = std::nullopt,
                          bool fileGone = false)
        : message(std::move(text))
        , newerApplied(std::move(newer))
        , gone(fileGone) {}
    const char *what() const noexcept override { return "an update file action failed"; }
    QString message;
    std::optional<QDateTime> newerApplied;
    bool gone;
};

// What a failure says, for the log (never key material: the models' errors hold none).
QString failureText(const std::exception_ptr &failure) {
    // An exception_ptr does not show what it holds, so it is thrown again to sort it by type. It
    // must not be null, which holds for callers that take it inside a failure handler.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// The step's own failures become the message given; a later step's stay its own.
template<typename T>
QFuture<T> failingAs(QFuture<T> step, QObject *context, std::function<QString()> message) {
    // A successful step passes its value through untouched. The message is a function, so its text
    // is made only on a failure. The return type T is what onFailed asks for, although this
    // handler leaves only by throwing.
    return step.onFailed(context, [message]() -> T {
        // The original cause is logged here because the ShownFailure that replaces it does not
        // carry it.
        qCWarning(lcUpdates).noquote()
            << "an update file action failed:" << failureText(std::current_exception());
        throw ShownFailure(message());
    });
}

QString text(const char *message) {
    return QString::fromLatin1(message);
}

} // namespace

// Decides by the first words of the message, so it depends on the wording used by the models: an
// error worded otherwise is taken for one of the key.
bool isDamagedUpdate(const models::KeyError &error) {
    // The failures of the update file's own values, as against the key's.
    return error.message().startsWith(QLatin1String("The update file"));
}

// Picks the text by the failure's type. Handlers are tried from top to bottom, so one for a base
// class has to stay below those for its derived classes. A handler that does not return falls
// through to the general text at the end.
QString applyFailureMessage(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const models::UpdateFileGone &) {
        return text(update_text::fileGone);
    } catch (const models::WriteConflict &) {
        return text(models::message::writeConflict);
    } catch (const models::WriteNotStored &) {
        return text(update_text::notApplied);
    } catch (const models::UnsettledWrite &error) {
        return error.message();
    } catch (const models::AppliedNotReadBack &error) {
        return error.message();
    } catch (const models::ReaderError &) {
        return text(update_text::updateUnreadable);
    } catch (const models::KeyError &error) {
        // A key error that is not about the update file gets the general text, as nothing else
        // returns for it.
        if (isDamagedUpdate(error))
            return text(update_text::updateUnreadable);
    } catch (const models::TransportError &) {
        return failureReason(failure) + QStringLiteral(" Nothing was changed.");
    } catch (const models::PodError &error) {
        // Only these two messages reach the patient word for word; other pod errors fall through
        // to the general text.
        for (const char *own : {models::message::writeFailed, models::message::noIndividualKey}) {
            if (error.message() == QLatin1String(own))
                return error.message();
        }
    } catch (...) {
    }
    return text(update_text::applyFailed);
}

UpdateFileAction::UpdateFileAction(Kind kind, MainScreenArgs signedIn, ShellServices services,
                                   models::HttpTransport transport)
    : m_kind(kind)
    , m_signedIn(std::move(signedIn))
    , m_services(std::move(services))
    , m_transport(std::move(transport)) {
    // Lets the outcome travel through queued connections, which need a registered type.
    qRegisterMetaType<UpdateFileOutcome>();
}

void UpdateFileAction::run(const QString &fileName, bool overNewer) {
    // The flag is not reset, so later calls are ignored, even after the first run has ended.
    if (m_started)
        return;
    m_started = true;
    // Checked before the name becomes part of an address and before the login is dereferenced.
    // This path ends at once: finished is emitted before run returns, so a receiver has to be
    // connected beforehand.
    if (!m_signedIn.authData || !models::isSafePodName(fileName)) {
        qCWarning(lcUpdates) << "no update file action without a login and a plain file name";
        finish(
            {false,
             text(m_kind == Kind::Apply ? update_text::applyFailed : models::message::deleteFailed),
             {},
             {}});
        return;
    }
    // The folder path and the name are joined without a separator, so the path has to bring its
    // own closing slash.
    const QString fileUrl =
        models::layout::podUrl(m_signedIn.webId, models::layout::updatesFolderPath() + fileName);
    // A delete has nothing to apply; the ready future lets it enter the same chain.
    QFuture<void> applied =
        m_kind == Kind::Apply ? applyUpdate(fileUrl, overNewer) : QtFuture::makeReadyFuture();
    // The file is removed only after the apply has succeeded, so a failed apply does not delete
    // it. unwrap makes the next step wait for the inner future, and a failure skips the steps up
    // to the handlers below.
    applied.then(this, [this, fileUrl] { return removeAndRelist(fileUrl); })
        .unwrap()
        .then(this,
              [this](bool keyValid) {
                  // Reached only when the whole chain has succeeded, so a failed action leaves no
                  // entry in the activity log.
                  const bool apply = m_kind == Kind::Apply;
                  m_services.writeLogData(
                      m_signedIn.webId, *m_signedIn.authData, QStringLiteral("Updates"),
                      apply ? QStringLiteral("Update-comm-data") : QStringLiteral("Delete-update"),
                      userActivityList().at(apply ? 1 : 7));
                  // After an apply the patient goes to the health data, after a delete back to the
                  // settings. keyValid comes from the check just made, not from the earlier
                  // sign-in arguments.
                  MainScreenArgs next = m_signedIn.on(apply ? QStringLiteral("healthdata")
                                                            : QStringLiteral("setting"));
                  next.keyValid = keyValid;
                  finish({true, {}, next, {}});
              })
        .onFailed(this,
                  [this](const ShownFailure &failure) {
                      // An ordinary failure names no next page and passes on the newer update's
                      // time if there is one.
                      if (!failure.gone) {
                          finish({false, failure.message, {}, failure.newerApplied});
                          return;
                      }
                      // The stored list may still name the file that is gone, so it is read again
                      // before the outcome points to the settings page. relistUpdateFiles absorbs
                      // a failed listing, so the outcome is reported in that case too.
                      relistUpdateFiles(m_signedIn, this).then(this, [this, failure] {
                          finish({false,
                                  failure.message,
                                  m_signedIn.on(QStringLiteral("setting")),
                                  {},
                                  true});
                      });
                  })
        .onFailed(this, [this] {
            // Takes whatever is not a ShownFailure, so that finished is emitted and the object
            // freed here as well.
            finish({false, text(update_text::applyFailed), {}, {}});
        });
}

QFuture<void> UpdateFileAction::applyUpdate(const QString &fileUrl, bool overNewer) {
    const AuthDataPtr authData = m_signedIn.authData;
    const QString webId = m_signedIn.webId;
    const models::HttpTransport transport = m_transport;
    // The time is taken once, before the key is fetched, from the given clock or else from the
    // system.
    const models::ApplyGuard guard{overNewer, m_services.now ? m_services.now()
                                                             : QDateTime::currentDateTime()};
    return m_services.getSecureKeyPlain(m_signedIn.secureKeyObject, webId)
        .then(this,
              [authData, webId, fileUrl, transport, guard](const QString &key) {
                  return models::applyClinicUpdate(*authData, webId, fileUrl, key, transport,
                                                   guard);
              })
        .unwrap()
        .then(this,
              [](const QString &) {
                  // The medical page fills the clinic record's maps only when they are
                  // empty: drop the old record's, so that it reads the new one.
                  models::AppState::instance().setMedicalDataInfo({});
              })
        .onFailed(this, [] {
            // The handler takes no argument and so receives failures of any type. It runs while
            // the exception is being handled, which is why current_exception can still name it.
            const std::exception_ptr failure = std::current_exception();
            try {
                std::rethrow_exception(failure);
            } catch (const models::NewerUpdateApplied &newer) {
                qCInfo(lcUpdates) << "the clinic record holds a newer update";
                // Goes out without a text, as the applied time is what the outcome needs. This
                // throw and the one for a missing file leave the handler, so the warning at the
                // end is not logged for them.
                throw ShownFailure(QString(), newer.applied());
            } catch (const models::UpdateFileGone &) {
                qCInfo(lcUpdates) << "the update file to apply is no longer in the pod";
                throw ShownFailure(applyFailureMessage(failure), std::nullopt, true);
            } catch (const models::AppliedNotReadBack &) {
                // The record holds the update: the medical page reads it anew.
                models::AppState::instance().setMedicalDataInfo({});
            } catch (const models::UnsettledWrite &) {
                // It may hold it: the same.
                models::AppState::instance().setMedicalDataInfo({});
            } catch (...) {
            }
            // Also reached after the two cases that cleared the medical data: they still count as
            // failures, so the update file is not removed.
            qCWarning(lcUpdates).noquote() << "the update was not applied:" << failureText(failure);
            throw ShownFailure(applyFailureMessage(failure));
        });
}

// Runs three steps in a row and gives the key's validity as its result. Each step is wrapped by
// itself, so the message matches the one that failed and the steps after it are skipped.
QFuture<bool> UpdateFileAction::removeAndRelist(const QString &fileUrl) {
    const AuthDataPtr authData = m_signedIn.authData;
    const QString folderUrl =
        models::layout::podUrl(m_signedIn.webId, models::layout::updatesFolderPath());
    // After an apply the record already holds the update: the message says so.
    const char *notRemoved =
        m_kind == Kind::Apply ? update_text::appliedNotRemoved : models::message::deleteFailed;
    QFuture<QString> removed = failingAs(models::deleteItem(*authData, fileUrl), this,
                                         [notRemoved] { return text(notRemoved); });
    return removed
        .then(this,
              [this](const QString &) {
                  // An invalid key is a result and not a failure: it travels on as false. Only a
                  // check that could not be carried out ends the chain.
                  return failingAs(checkSecurityKey(m_services, m_signedIn, this), this,
                                   [] { return text(update_text::keyCheckFailed); });
              })
        .unwrap()
        .then(this,
              [this, authData, folderUrl](const KeyCheckResult &key) {
                  return failingAs(models::getContainerList(*authData, folderUrl), this,
                                   [] { return text(models::message::loadFailed); })
                      .then([valid = key.valid](const models::ContainerList &listing) {
                          // Stored before the result is passed on, so a page opened from the
                          // outcome finds the new list.
                          models::AppState::instance().setUpdateFiles(listing);
                          return valid;
                      });
              })
        .unwrap();
}

// A failed listing is logged and absorbed, leaving the old list in AppState, so callers can go on
// with then alone. Without a login the future is ready at once and nothing is read.
QFuture<void> relistUpdateFiles(const MainScreenArgs &signedIn, QObject *context) {
    if (!signedIn.authData)
        return QtFuture::makeReadyFuture();
    const QString folderUrl =
        models::layout::podUrl(signedIn.webId, models::layout::updatesFolderPath());
    return models::getContainerList(*signedIn.authData, folderUrl)
        .then(context,
              [](const models::ContainerList &files) {
                  models::AppState::instance().setUpdateFiles(files);
              })
        .onFailed(context, [] {
            qCWarning(lcUpdates).noquote() << "the updates folder could not be listed again:"
                                           << failureText(std::current_exception());
        });
}

// The object goes by deleteLater because this often runs inside a continuation or a slot that
// still uses it; it is freed only once control is back in the event loop.
void UpdateFileAction::finish(const UpdateFileOutcome &outcome) {
    emit finished(outcome);
    deleteLater();
}

} // namespace plovar
