/*
 * Runs keychain jobs behind futures and puts a session store on top that can fall back to memory.
 * A call goes to the secret service first. Success records that the service has answered; a
 * failure read as "no service" switches the store to memory for good, and the same call is then
 * completed there. So the order of outcomes matters: a plain failure causes the fallback before
 * the first answer, but reaches the caller after it. The free functions at the end chain reads,
 * writes and removals on whichever store they are given.
 */
#include "models/common/key_store.h"

#include "common/models_logging.h"

#include <qt6keychain/keychain.h>

#include <QPromise>

namespace models {

namespace {

// Errors without a case of their own become Failed, which the session store may still take for a
// missing service as long as nothing has been answered.
KeyStoreError::Kind kindOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeyStoreError::Kind::Unavailable;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return KeyStoreError::Kind::Denied;
    default:
        return KeyStoreError::Kind::Failed;
    }
}

// Runs one keychain job and answers through a future: `answer` turns the
// finished job into the result. A missing entry is no error when
// `missingIsFine`; for the rest, the job's own error text is kept (it names
// the failing step, never the secret).
template<typename T, typename Job, typename Answer>
QFuture<T> runJob(Job *job, const QString &name, bool missingIsFine, Answer answer) {
    // A QPromise can be moved but not copied, so the lambda shares it; this also keeps it alive
    // after this function has returned, until the job finishes.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    // The job deletes itself after finishing, which is why callers pass in a bare new and keep no
    // pointer.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, job, missingIsFine, answer] {
        const QKeychain::Error error = job->error();
        if (error == QKeychain::NoError || (missingIsFine && error == QKeychain::EntryNotFound)) {
            // With missingIsFine this also runs for a missing entry, so an answer that cares about
            // the difference must check job.error() itself.
            answer(*promise, *job);
        } else {
            qCWarning(lcModels) << "Secure key store:" << job->errorString();
            promise->setException(KeyStoreError(kindOf(error), job->errorString()));
        }
        // Needed on both paths: a void job adds no result, so this call alone completes its
        // future.
        promise->finish();
    });
    job->start();
    return promise->future();
}

template<typename T>
QFuture<T> failed(const KeyStoreError &error) {
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(error));
}

} // namespace

// m_what is built from m_message, since the parameter has been moved from by then; this relies on
// m_message being declared before m_what.
KeyStoreError::KeyStoreError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_what(m_message.toUtf8()) {}

// ---- KeychainStore -----------------------------------------------------------

KeychainStore::KeychainStore(QString service)
    : m_service(std::move(service)) {}

QFuture<std::optional<QString>> KeychainStore::read(const QString &name) {
    return runJob<std::optional<QString>>(
        new QKeychain::ReadPasswordJob(m_service), name, true,
        [](QPromise<std::optional<QString>> &promise, QKeychain::ReadPasswordJob &job) {
            // Keeps a missing entry (nullopt) apart from one that holds an empty text.
            if (job.error() == QKeychain::EntryNotFound)
                promise.addResult(std::nullopt);
            else
                promise.addResult(job.textData());
        });
}

QFuture<void> KeychainStore::write(const QString &name, const QString &value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    // The value must be set before runJob, which starts the job.
    job->setTextData(value);
    return runJob<void>(job, name, false, [](QPromise<void> &, QKeychain::WritePasswordJob &) {});
}

QFuture<void> KeychainStore::remove(const QString &name) {
    return runJob<void>(new QKeychain::DeletePasswordJob(m_service), name, true,
                        [](QPromise<void> &, QKeychain::DeletePasswordJob &) {});
}

// ---- MemoryKeyStore ------------------------------------------------------------

QFuture<std::optional<QString>> MemoryKeyStore::read(const QString &name) {
    if (const auto error = fault(Operation::Read))
        return failed<std::optional<QString>>(*error);
    return QtFuture::makeReadyFuture(value(name));
}

QFuture<void> MemoryKeyStore::write(const QString &name, const QString &value) {
    // The fault is checked before the entries are touched, so a write made to fail leaves the old
    // value in place.
    if (const auto error = fault(Operation::Write))
        return failed<void>(*error);
    set(name, value);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemoryKeyStore::remove(const QString &name) {
    if (const auto error = fault(Operation::Remove))
        return failed<void>(*error);
    erase(name);
    return QtFuture::makeReadyFuture();
}

std::optional<QString> MemoryKeyStore::value(const QString &name) const {
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryKeyStore::set(const QString &name, const QString &value) {
    m_entries.insert(name, value);
}

void MemoryKeyStore::erase(const QString &name) {
    m_entries.remove(name);
}

QStringList MemoryKeyStore::names() const {
    return m_entries.keys();
}

void MemoryKeyStore::setFault(Operation operation, std::optional<KeyStoreError> error) {
    // The enumerator is the index, so the array needs one slot per Operation; nullopt clears the
    // fault.
    m_faults[static_cast<size_t>(operation)] = std::move(error);
}

std::optional<KeyStoreError> MemoryKeyStore::fault(Operation operation) const {
    return m_faults[static_cast<size_t>(operation)];
}

// ---- SessionKeyStore -----------------------------------------------------------

SessionKeyStore::SessionKeyStore(std::unique_ptr<KeyStore> secretService, QObject *parent)
    : QObject(parent)
    , m_secretService(std::move(secretService)) {}

void SessionKeyStore::useMemory() {
    // Several calls can be in flight when the service turns out to be missing; the guard lets only
    // the first of them warn and emit.
    if (m_inMemory)
        return;
    // Set before the signal, so that a slot calling back into the store is already served from
    // memory.
    m_inMemory = true;
    qCWarning(lcModels) << "No secret service: the security key is kept in memory for this session";
    emit secretServiceUnavailable();
}

// Unavailable counts even after an answer, Denied never does. Failed depends on history: on the
// first call it gives true, after one successful read it gives false. A read that finds no entry
// is also an answer.
bool SessionKeyStore::meansNoService(const KeyStoreError &error) const {
    return error.kind() == KeyStoreError::Kind::Unavailable ||
           (error.kind() == KeyStoreError::Kind::Failed && !m_answered);
}

// Each call goes to the secret service; when that turns out to be missing,
// the call is answered from memory, as are all later ones.
QFuture<std::optional<QString>> SessionKeyStore::read(const QString &name) {
    if (m_inMemory)
        return m_memory.read(name);
    // A failure skips the then step, so answered() runs on success only, and goes straight to
    // onFailed.
    return m_secretService->read(name)
        .then(this,
              [this](const std::optional<QString> &value) {
                  answered();
                  return value;
              })
        .onFailed(this, [this, name](const KeyStoreError &error) -> std::optional<QString> {
            if (!meansNoService(error))
                throw error;
            useMemory();
            // Not necessarily empty: if a write was in flight too and fell back first, its value
            // is found here.
            return m_memory.value(name);
        });
}

QFuture<void> SessionKeyStore::write(const QString &name, const QString &value) {
    if (m_inMemory)
        return m_memory.write(name, value);
    return m_secretService->write(name, value)
        .then(this, [this] { answered(); })
        .onFailed(this, [this, name, value](const KeyStoreError &error) {
            if (!meansNoService(error))
                throw error;
            useMemory();
            // The value was captured for this case, so the write that discovers the missing
            // service is not lost.
            m_memory.set(name, value);
        });
}

QFuture<void> SessionKeyStore::remove(const QString &name) {
    if (m_inMemory)
        return m_memory.remove(name);
    return m_secretService->remove(name)
        .then(this, [this] { answered(); })
        .onFailed(this, [this, name](const KeyStoreError &error) {
            if (!meansNoService(error))
                throw error;
            useMemory();
            m_memory.erase(name);
        });
}

// ---- The app's entries -----------------------------------------------------------

QString secureKeyEntry(const QString &webId) {
    return webId;
}

QString encKeyCheckboxEntry(const QString &webId) {
    return webId + QStringLiteral("-checkbox");
}

QFuture<QString> getLocalStorageSecureKey(KeyStore &store, const QString &webId) {
    return store.read(secureKeyEntry(webId)).then([](const std::optional<QString> &key) {
        return key.value_or(QString());
    });
}

QFuture<bool> getEncKeyCheckbox(KeyStore &store, const QString &webId) {
    return store.read(encKeyCheckboxEntry(webId)).then([](const std::optional<QString> &flag) {
        // An optional without a value compares unequal to the text, so an absent entry needs no
        // check of its own.
        return flag == QStringLiteral("true");
    });
}

QFuture<QString> getSecureKeyPlain(KeyStore &store, const SecureKey &holder, const QString &webId) {
    return getLocalStorageSecureKey(store, webId)
        .then([held = holder.secureKeyStr](const QString &stored) {
            return stored.isEmpty() ? held : stored;
        });
}

QFuture<void> setEncKeyCheckbox(KeyStore &store, const QString &webId, bool remember) {
    const QString name = encKeyCheckboxEntry(webId);
    // The write starts only after the removal has succeeded. If the write then fails, the entry is
    // absent and the flag reads as false.
    return store.remove(name)
        .then([&store, name, remember] {
            return store.write(name, remember ? QStringLiteral("true") : QStringLiteral("false"));
        })
        .unwrap();
}

QFuture<void> removeStoredKeys(KeyStore &store, const QString &webId) {
    // The steps run in sequence: if the first removal fails, the second is not started and the
    // returned future carries the error.
    return store.remove(secureKeyEntry(webId))
        .then([&store] { return store.remove(QLatin1String(encKeyEntry)); })
        .unwrap();
}

QFuture<void> removeMasterKeyOfOthers(KeyStore &store, const QString &webId) {
    return store.read(QLatin1String(encKeyEntry))
        .then([&store, webId](const std::optional<QString> &masterHex) {
            if (!masterHex)
                return QtFuture::makeReadyFuture();
            // The master key cannot be turned back into its security key, so ownership is tested
            // forwards: derive the master key from the stored security key and compare the
            // hexadecimal texts.
            return getLocalStorageSecureKey(store, webId)
                .then([&store, masterHex](const QString &stored) {
                    // The empty check comes first, so no master key is derived from an absent
                    // security key; that case goes on to the removal.
                    if (!stored.isEmpty() && MasterKey(stored).hex() == *masterHex)
                        return QtFuture::makeReadyFuture();
                    qCInfo(lcModels) << "the stored master key is not this account's: removed";
                    return store.remove(QLatin1String(encKeyEntry));
                })
                .unwrap();
        })
        .unwrap();
}

} // namespace models
