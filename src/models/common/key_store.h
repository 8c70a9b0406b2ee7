#pragma once

#include "models/main/secure_key.h"

#include <QException>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// The desktop's secure key store and the entries the app keeps in it:
//
//   entry                      value
//   the WebID                  the security key, when the patient chose to remember it
//   the WebID + "-checkbox"    "true" or "false": the remember flag
//   "encKey"                   the master key as its 32 hexadecimal characters,
//                              when the patient chose to remember the key
//
// Every call answers through its future on the event loop of the thread that
// made it; a store failure fails the future with KeyStoreError. A store must
// outlive the calls made on it.
namespace models {

class KeyStoreError : public QException {
public:
    enum class Kind {
        Unavailable, // no secret service on this desktop
        Denied,      // the patient or the desktop refused access
        Failed,      // any other failure of the store
    };
    KeyStoreError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    void raise() const override { throw *this; }
    KeyStoreError *clone() const override { return new KeyStoreError(*this); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};

class KeyStore {
public:
    virtual ~KeyStore() = default;
    // The value of the entry, or nothing when there is no such entry.
    virtual QFuture<std::optional<QString>> read(const QString &name) = 0;
    virtual QFuture<void> write(const QString &name, const QString &value) = 0;
    // Removing an entry that is not there succeeds.
    virtual QFuture<void> remove(const QString &name) = 0;
};

// The Secret Service through QtKeychain. The insecure fallback (a plain file)
// is never used: without a secret service every call fails as Unavailable.
class KeychainStore final : public KeyStore {
public:
    // Entries are kept under the service name, so that they do not mix with
    // another program's.
    explicit KeychainStore(QString service);

    QFuture<std::optional<QString>> read(const QString &name) override;
    QFuture<void> write(const QString &name, const QString &value) override;
    QFuture<void> remove(const QString &name) override;

private:
    QString m_service;
};

// Entries in memory for one run: the store of the session when the desktop
// has no secret service, and of the tests. Each operation can be made to
// fail, to test what the callers do then.
class MemoryKeyStore final : public KeyStore {
public:
    enum class Operation { Read, Write, Remove };

    QFuture<std::optional<QString>> read(const QString &name) override;
    QFuture<void> write(const QString &name, const QString &value) override;
    QFuture<void> remove(const QString &name) override;

    // Immediate forms of the three operations (no fault applies).
    std::optional<QString> value(const QString &name) const;
    void set(const QString &name, const QString &value);
    void erase(const QString &name);
    QStringList names() const;

    // Every later call of the operation fails with the error, until cleared.
    void setFault(Operation operation, std::optional<KeyStoreError> error);

private:
    std::optional<KeyStoreError> fault(Operation operation) const;

    QHash<QString, QString> m_entries;
    std::array<std::optional<KeyStoreError>, 3> m_faults;
};

// The app's store: the secret service while there is one. When the desktop
// has none, the store says so once (secretServiceUnavailable) and keeps the
// entries in memory for the rest of the session. "None" is a store that
// answers Unavailable, or one that fails before it ever answered: the
// desktop libraries report a missing bus or service as plain failures. Once
// the service has answered, its failures reach the caller unchanged.
class SessionKeyStore final : public QObject, public KeyStore {
    Q_OBJECT
public:
    explicit SessionKeyStore(std::unique_ptr<KeyStore> secretService, QObject *parent = nullptr);

    QFuture<std::optional<QString>> read(const QString &name) override;
    QFuture<void> write(const QString &name, const QString &value) override;
    QFuture<void> remove(const QString &name) override;

    // Whether the entries are kept in memory only.
    bool isInMemory() const { return m_inMemory; }

signals:
    void secretServiceUnavailable();

private:
    // Whether the failure means there is no usable secret service.
    bool meansNoService(const KeyStoreError &error) const;
    void useMemory();
    void answered() { m_answered = true; }

    std::unique_ptr<KeyStore> m_secretService;
    MemoryKeyStore m_memory;
    bool m_inMemory = false;
    bool m_answered = false;
};

// ---- The app's entries ------------------------------------------------------

// The entry names.
QString secureKeyEntry(const QString &webId);
QString encKeyCheckboxEntry(const QString &webId);
inline constexpr const char *encKeyEntry = "encKey";

// The key stored under the WebID, or the empty text when there is none.
QFuture<QString> getLocalStorageSecureKey(KeyStore &store, const QString &webId);

// Whether the remember flag holds exactly "true"; an absent entry reads as false.
QFuture<bool> getEncKeyCheckbox(KeyStore &store, const QString &webId);

// The security key in force: the stored key when it is not empty, otherwise
// the holder's. Every decryption takes its key this way.
QFuture<QString> getSecureKeyPlain(KeyStore &store, const SecureKey &holder, const QString &webId);

// Removes the remember flag entry when present, then writes "true" or "false".
QFuture<void> setEncKeyCheckbox(KeyStore &store, const QString &webId, bool remember);

// What logout removes: the security key stored under the WebID, then the
// master key. The remember flag stays.
QFuture<void> removeStoredKeys(KeyStore &store, const QString &webId);

// The master key entry ("encKey") has one name for every account, and says
// nothing of whose it is. It is the WebID's when it holds the master key of
// the security key stored under the WebID; otherwise (another account's, or
// one whose security key is no longer kept) it is removed.
QFuture<void> removeMasterKeyOfOthers(KeyStore &store, const QString &webId);

} // namespace models
