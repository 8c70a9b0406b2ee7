#pragma once

#include "screens/profile/setup_form_checks.h"
#include "shell/shell_services.h"
#include "shell/signed_in.h"

#include <models/common/first_run.h>
#include <models/common/structure_check.h>

#include <QFuture>
#include <QObject>

#include <memory>

namespace plovar {

// SUBMIT of the first-run form, without its window. For a valid form, in order:
//
//   access     the pod's access control must be Web Access Control: on
//              another kind the submission ends before anything is written
//   repair     files that an unfinished setup on this device left cut or
//              unreadable are moved aside (renamed, never deleted), so that
//              they are made again
//   check      the structure check runs again, so that nothing made by an
//              earlier attempt (or elsewhere) is made twice (checked()); a
//              probe the server refused or failed ends the submission
//   key test   the key files to be opened must read as Turtle; when key
//              material is needed and the pod has its key check file, the
//              typed key must match it (wrongKey() otherwise)
//   keys       what the missing files need: key pairs and per-file keys made
//              once per form (the pairs on worker threads), or the pod's own
//              opened under the typed key (wrongKey() when they do not open)
//   busy       creating(): from here the busy dialog shows
//   key store  the stored key under the WebID is removed; with "remember" the
//              typed key is stored there and the holder emptied, otherwise the
//              holder keeps it; then the remember flag is written
//   create     the missing folders, then the missing files with their bodies;
//              every one is tried, and read back (createFirstRunResources)
//   end        succeeded(), or failed() with the message to show
//
// A failure before the busy step fails with its own text (a file that does
// not read as Turtle with unreadableFile, never the reader's text); one after
// it with "Failed to update profile data! Try again in a while!". A SUBMIT
// while one runs is ignored.
class SetupSubmission : public QObject {
    Q_OBJECT
public:
    static constexpr const char *validationFailed =
        "Form validation failed! Please check your inputs.";
    static constexpr const char *wrongKeyMessage = "Wrong encode key. Please try again!";
    static constexpr const char *creationFailed =
        "Failed to update profile data! Try again in a while!";
    static constexpr const char *unreadableFile =
        "A file in your pod cannot be read, so the setup cannot go on.";

    SetupSubmission(AuthDataPtr authData, QString webId, SecureKeyHolder holder,
                    ShellServices services, QObject *parent = nullptr);

    bool running() const { return m_running; }
    // The key material this form has made so far.
    const models::FirstRunKeys &formKeys() const { return *m_formKeys; }
    // Whether the last submission could keep the remembered key in memory only.
    bool keyKeptInMemoryOnly() const { return m_inMemoryOnly; }

    // Starts making the key material that the missing resources call for,
    // ahead of SUBMIT, so that the patient does not wait for it then. A
    // submission waits for what is being made and makes nothing twice.
    void prepareKeys(const models::MissingResources &missing);

    // Runs the submission for the form's values, which have passed the checks.
    void submit(const setup::SetupFormValues &values);

    // LOGOUT: the stored key under the WebID is removed (the remember flag
    // stays), the login's logout address opened and waited for, the settings
    // tab and the medical data list reset; then loggedOut(). A failure leaves
    // everything else as it is (logoutFailed()).
    void logout();

signals:
    void checked(const models::MissingResources &missing);
    void wrongKey();
    void creating();
    void failed(const QString &message);
    void succeeded();
    void loggedOut();
    void logoutFailed(const QString &message);

private:
    struct Attempt;
    void fail(const std::shared_ptr<Attempt> &attempt, const QString &reason);
    QFuture<void> makeKeys(const models::FirstRunNeeds &needs);

    AuthDataPtr m_authData;
    QString m_webId;
    SecureKeyHolder m_holder;
    ShellServices m_services;
    std::shared_ptr<models::FirstRunKeys> m_formKeys;
    QFuture<void> m_making; // the key material being made
    bool m_running = false;
    bool m_inMemoryOnly = false;
};

} // namespace plovar
