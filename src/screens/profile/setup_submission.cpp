/*
 * Carries out the first-run setup as one chain of asynchronous steps and reports by signals. A
 * submission checks the pod, verifies the typed key where the pod already has one to compare,
 * gathers new and stored key material, keeps the key, and then creates what is missing. One shared
 * Attempt carries the results from step to step, and a throw in any step skips to the failure
 * handlers at the end. New keys can be made ahead with prepareKeys; submit waits for them and
 * fills what is lacking. While m_running is set, a further submission or a logout is ignored.
 */
#include "screens/profile/setup_submission.h"

#include "screens/main/logout.h"
#include "shell/secure_storage.h"
#include "utils/shell_log.h"

#include <models/common/access_control.h>
#include <models/common/enc_client.h>
#include <models/common/first_run_repair.h>
#include <models/common/key_store.h>
#include <models/common/pod_error.h>
#include <models/common/pod_layout.h>

namespace plovar {

namespace {

// The typed key is not the pod's; thrown to end the chain, never shown as such.
struct WrongKey {};

// A probe that was refused or failed tells nothing of what is missing: a
// submission that trusted it could make nothing and report success.
void requireAnswered(const models::StructureCheck &check) {
    if (check.unanswered.isEmpty())
        return;
    // The list is not empty here, so first() is valid. Three unanswered checks read as the first
    // one "and 2 more"; a single one gets no addition.
    const QString first = check.unanswered.first();
    const qsizetype others = check.unanswered.size() - 1;
    throw models::PodError(
        QStringLiteral("Could not check your pod: the server refused or failed the check of "
                       "%1%2. Try again in a while, or log in again.")
            .arg(first, others > 0 ? QStringLiteral(" and %1 more").arg(others) : QString()));
}

// The key files the submission opens: their paths under the pod root.
QStringList keyFilesToOpen(const models::FirstRunNeeds &needs) {
    // The result may hold both paths, one or none. The first file serves two purposes, checking
    // the typed key and reading stored key pairs, but is listed once.
    QStringList paths;
    if (needs.verifyTypedKey() || needs.storedKeyPairs())
        paths.append(models::layout::encKeysPath());
    if (needs.storedFileKeys())
        paths.append(models::layout::indKeysPath());
    return paths;
}

} // namespace

// The state of one submission, held by the steps through a shared pointer. Later steps rely on
// what earlier ones filled in: missing and needs come from the structure check, values from the
// key step.
struct SetupSubmission::Attempt {
    setup::SetupFormValues form;
    models::MissingResources missing;
    models::FirstRunNeeds needs;
    models::InitialFileValues values;
    // Set just before creating() is emitted; it decides which text fail() passes on.
    bool busy = false;
};

SetupSubmission::SetupSubmission(AuthDataPtr authData, QString webId, SecureKeyHolder holder,
                                 ShellServices services, QObject *parent)
    : QObject(parent)
    , m_authData(std::move(authData))
    , m_webId(std::move(webId))
    , m_holder(holder ? std::move(holder) : std::make_shared<SecureKey>())
    , m_services(std::move(services))
    , m_formKeys(std::make_shared<models::FirstRunKeys>()) {}

void SetupSubmission::fail(const std::shared_ptr<Attempt> &attempt, const QString &reason) {
    // Cleared before the signal, so that a receiver can submit again at once.
    m_running = false;
    qCWarning(lcShell) << "first-run setup failed:" << reason;
    // Once creation has begun, listeners get the general message and the exact reason goes only to
    // the log.
    emit failed(attempt->busy ? QLatin1String(creationFailed) : reason);
}

QFuture<void> SetupSubmission::makeKeys(const models::FirstRunNeeds &needs) {
    // After what is being made, make what is still missing (usually nothing).
    // The chain holds no reference to this object: it may go before the keys are made.
    const std::shared_ptr<models::FirstRunKeys> form = m_formKeys;
    // An unwrapped future stays pending, not running, until it ends; a
    // default one counts as finished.
    if (!m_making.isFinished()) {
        // Chained to the run in progress, so that two runs do not fill the same shared keys at
        // once.
        m_making =
            m_making.then([form, needs] { return models::makeFormKeys(form, needs); }).unwrap();
    } else {
        // A run that failed also counts as finished, so the next call starts afresh instead of
        // inheriting the old error.
        m_making = models::makeFormKeys(form, needs);
    }
    return m_making;
}

void SetupSubmission::prepareKeys(const models::MissingResources &missing) {
    const models::FirstRunNeeds needs = models::firstRunNeeds(missing);
    if (!needs.newKeyPairs && !needs.newFileKeys)
        return;
    // A failure here is only logged, because submit calls makeKeys again and reports its own
    // result.
    makeKeys(needs).onFailed([](const std::exception &error) {
        qCWarning(lcShell) << "key material not made ahead:" << error.what();
    });
}

void SetupSubmission::submit(const setup::SetupFormValues &values) {
    if (m_running)
        return;
    m_running = true;
    // A fresh Attempt for every submission, so nothing found by an earlier try is carried over.
    // The form keys are different: they stay in m_formKeys and are used again.
    auto attempt = std::make_shared<Attempt>();
    attempt->form = values;
    const AuthDataPtr authData = m_authData;
    const QString webId = m_webId;
    const QString keyText = values.password; // what the key store or the holder keeps
    // Every step that encrypts or checks works with this one derivation.
    const auto masterKey = std::make_shared<const models::MasterKey>(keyText);

    // The structure test follows the moving aside, so it sees the pod as that step left it. Each
    // unwrap makes the chain wait for the future a step returned. With this object as context, the
    // remaining steps are dropped if it is destroyed.
    models::requireWebAccessControl(*authData, webId)
        .then(this, [authData, webId] { return models::moveAsideBrokenFiles(*authData, webId); })
        .unwrap()
        .then(this,
              [authData](const QStringList &) { return models::initialStructureTest(*authData); })
        .unwrap()
        .then(this,
              [this, attempt, authData, webId](const models::StructureCheck &check) {
                  requireAnswered(check);
                  attempt->missing = check.missing;
                  attempt->needs = models::firstRunNeeds(check.missing);
                  emit checked(check.missing);
                  return models::requireReadableKeyFiles(*authData, webId,
                                                         keyFilesToOpen(attempt->needs));
              })
        .unwrap()
        .then(this,
              [attempt, authData, webId, masterKey] {
                  // With nothing in the pod to check the key against, the typed key is accepted as
                  // it is.
                  if (!attempt->needs.verifyTypedKey())
                      return QtFuture::makeReadyFuture(true);
                  auto client =
                      std::make_shared<models::EncryptClient>(authData, webId, secureStorage());
                  // The continuation passes the answer through unchanged; its capture keeps the
                  // client alive until the check has ended.
                  return client->verifyEncKey(*masterKey, attempt->form.enckeyremember)
                      .then([client](bool ok) { return ok; });
              })
        .unwrap()
        .then(this,
              [this, attempt](bool keyOk) {
                  // Leaves the chain before any key is stored or any resource created, and ends in
                  // wrongKey() instead of failed().
                  if (!keyOk)
                      throw WrongKey{};
                  return makeKeys(attempt->needs);
              })
        .unwrap()
        .then(this,
              [attempt, authData, webId, masterKey] {
                  const models::FirstRunNeeds &needs = attempt->needs;
                  // Filled but empty keys mean that nothing had to be read. An optional without a
                  // value means, in the next step, that the key did not fit.
                  if (!needs.storedKeyPairs() && !needs.storedFileKeys())
                      return QtFuture::makeReadyFuture(
                          std::optional<models::FirstRunKeys>(models::FirstRunKeys{}));
                  return models::readStoredKeys(*authData, webId, *masterKey, needs);
              })
        .unwrap()
        .then(this,
              [this, attempt, authData, webId, keyText,
               masterKey](const std::optional<models::FirstRunKeys> &stored) {
                  if (!stored)
                      throw WrongKey{};
                  const models::FirstRunNeeds &needs = attempt->needs;
                  if (needs.anyKeyMaterial()) {
                      models::FirstRunKeys keys;
                      // Pairs and file keys are chosen separately, since one can be in the pod
                      // while the other is missing: with only newFileKeys set, the pairs come from
                      // stored and the file keys from m_formKeys.
                      const models::FirstRunKeys &pairs = needs.newKeyPairs ? *m_formKeys : *stored;
                      keys.mainKey = pairs.mainKey;
                      keys.fileTransferKey = pairs.fileTransferKey;
                      keys.fileKeys = needs.newFileKeys ? m_formKeys->fileKeys : stored->fileKeys;
                      attempt->values = models::firstRunFileValues(
                          webId, attempt->form.name, *masterKey,
                          models::firstRunInitialBodies(attempt->form.profileValues(), *authData),
                          keys, needs);
                  } else {
                      // No key material is involved, so the web ID and the name are all that
                      // creation is given.
                      attempt->values.webId = webId;
                      attempt->values.fullName = attempt->form.name;
                  }

                  attempt->busy = true;
                  emit creating();

                  // The key is kept before anything is made, and stays when making fails.
                  models::KeyStore &store = secureStorage();
                  const bool remember = attempt->form.enckeyremember;
                  const SecureKeyHolder holder = m_holder;
                  // The old entry goes first in both cases, so a key remembered earlier does not
                  // survive a submission that asks not to remember it.
                  return store.remove(models::secureKeyEntry(webId))
                      .then(this,
                            [&store, holder, webId, keyText, remember] {
                                if (!remember) {
                                    holder->secureKeyStr = keyText;
                                    return QtFuture::makeReadyFuture();
                                }
                                // The key ends up in one place: in the holder when it is not
                                // remembered, in the store when it is.
                                holder->secureKeyStr.clear();
                                return store.write(models::secureKeyEntry(webId), keyText);
                            })
                      .unwrap()
                      .then(this,
                            [this, &store, webId, remember] {
                                m_inMemoryOnly = remember && secureStorageInMemoryOnly();
                                return models::setEncKeyCheckbox(store, webId, remember);
                            })
                      .unwrap();
              })
        .unwrap()
        .then(this,
              [attempt, authData, webId] {
                  return models::createFirstRunResources(*authData, webId, attempt->missing,
                                                         attempt->values);
              })
        .unwrap()
        .then(this,
              [this, attempt](bool allMade) {
                  // An incomplete creation arrives as false and not as an exception, so it has to
                  // be turned into a failure here.
                  if (!allMade)
                      return fail(attempt, QLatin1String(creationFailed));
                  m_running = false;
                  emit succeeded();
              })
        .onFailed(this,
                  [this](const WrongKey &) {
                      // Failure handlers are tried in order, the specific types before the general
                      // ones. WrongKey is a plain struct and not a std::exception, so without this
                      // handler it would end as "Unknown error."
                      m_running = false;
                      emit wrongKey();
                  })
        .onFailed(this,
                  [this, attempt](const models::ReaderError &error) {
                      // A reader's own text (line and column) tells the patient nothing.
                      qCWarning(lcShell) << "a pod file did not read:" << error.what();
                      fail(attempt, QLatin1String(unreadableFile));
                  })
        .onFailed(this,
                  [this, attempt](const std::exception &error) {
                      fail(attempt, QString::fromUtf8(error.what()));
                  })
        .onFailed(this, [this, attempt] { fail(attempt, QStringLiteral("Unknown error.")); });
}

void SetupSubmission::logout() {
    // Not in the middle of a submission: its next step would find the form gone.
    if (m_running)
        return;
    // Returns at once; the outcome follows as loggedOut() or logoutFailed().
    logOut(m_authData, m_webId, m_services, this)
        .then(this, [this] { emit loggedOut(); })
        .onFailed(this,
                  [this](const std::exception &error) {
                      qCWarning(lcShell) << "logout failed:" << error.what();
                      emit logoutFailed(QString::fromUtf8(error.what()));
                  })
        .onFailed(this, [this] { emit logoutFailed(QStringLiteral("Unknown error.")); });
}

} // namespace plovar
