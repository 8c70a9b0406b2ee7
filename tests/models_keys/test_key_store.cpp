/*
 * Checks how security keys, the remember flag and the shared master key are stored and read back,
 * through an in-memory store, a session store that can fall back to memory, and the desktop
 * keychain. Store calls return futures, so the tests pass them through helpers that run the event
 * loop until the answer arrives or a timeout ends the wait. Failures are injected with
 * MemoryKeyStore::setFault, and pod files come from a transport built over a map. The environment
 * decides which keychain tests run and which skip. A log watch installed before the first test is
 * checked after the last one.
 */
#include "log_watch.h"
#include "wait.h"
#include "secret_service.h"

#include <models/common/enc_client.h>
#include <models/common/key_files.h>
#include <models/common/key_store.h>

#include <plovar/settings.h>
#include <pod_crypto/pod_crypto.h>

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>

using namespace models;
using plovar::test::LogWatch;

namespace {

// The WebID is also the entry name of the stored security key; the remember flag sits beside it
// under the same name plus "-checkbox".
const QString webId = QStringLiteral("https://pod.example/ann/profile/card#me");
const QString securityKey = QStringLiteral("Secret-Key-1");

// Waits for a future on the event loop; answers whether it finished in time.
template<typename T>
bool settle(const QFuture<T> &future, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    // Polls in steps of 20 ms with events running, because a blocking waitForFinished() would stop
    // this thread from delivering the events that a keychain answer may depend on.
    while (!future.isFinished() && !deadline.hasExpired())
        plovar::test::waitForEvents(20);
    // Asks the future again rather than the deadline, so a future that finished during the last
    // step still counts as in time.
    return future.isFinished();
}

// Gives the value of a future once settle() has seen it finish. A failure stored in the future is
// rethrown by result(), which makes an unexpected store error end the test.
template<typename T>
T resultOf(QFuture<T> future) {
    if (!settle(future))
        throw std::runtime_error("The store did not answer in time");
    return future.result();
}

// The counterpart of resultOf() for futures without a value. Tests call it after each write or
// remove so that the next step sees the finished change.
void finish(QFuture<void> future) {
    if (!settle(future))
        throw std::runtime_error("The store did not answer in time");
    future.waitForFinished(); // rethrows a failure
}

// The failure a future ended with, or nothing.
template<typename T>
std::optional<KeyStoreError> failureOf(QFuture<T> future) {
    // A timeout is returned as a Failed error rather than thrown, so callers that care about the
    // cause compare kind() as well.
    if (!settle(future))
        return KeyStoreError(KeyStoreError::Kind::Failed, "timed out");
    try {
        // Does not block here, since settle() has seen the future finish; it only rethrows the
        // stored failure. Exceptions other than KeyStoreError pass through to the test.
        future.waitForFinished();
    } catch (const KeyStoreError &error) {
        return error;
    }
    return std::nullopt;
}

// The error a store gives when there is no keychain service at all, as opposed to Denied or
// Failed.
KeyStoreError unavailable() {
    return KeyStoreError(KeyStoreError::Kind::Unavailable, "No keychain service available");
}

// Serves pod files to the encryption client by URL; others answer 404.
EncryptClient::Transport podWith(const QHash<QString, QString> &files,
                                 QStringList *asked = nullptr) {
    // The map is captured by copy, but "asked" stays a plain pointer, so the caller's list must
    // outlive the client that holds this transport.
    return [files, asked](const QString &url) {
        if (asked)
            asked->append(url);
        // Both replies are futures that are already finished, so the transport itself needs no
        // event loop.
        if (!files.contains(url))
            return QtFuture::makeReadyFuture(EncryptClient::Reply{404, "Not found", {}});
        return QtFuture::makeReadyFuture(EncryptClient::Reply{200, files.value(url).toUtf8(), {}});
    };
}

// Only the access token is filled in. It is a recognizable text because cleanupTestCase() looks
// for it in the log.
std::shared_ptr<const solid_oidc::AuthData> authData() {
    auto data = std::make_shared<solid_oidc::AuthData>();
    data->accessToken = QStringLiteral("token-for-the-test");
    return data;
}

// Must be the address the client builds from webId and "solid-health/encryption/enc-keys.ttl":
// podWith() matches whole URLs, and any difference would turn the answer into a 404.
const QString encKeysUrl =
    QStringLiteral("https://pod.example/ann/solid-health/encryption/enc-keys.ttl");

} // namespace

class TestKeyStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the first test, so the log is watched from the start.
    void initTestCase() { LogWatch::install(); }
    void cleanupTestCase();

    void rememberFlagIsTrueOnlyForTrue_data();
    void rememberFlagIsTrueOnlyForTrue();
    void keyInForcePrefersTheStoredKey_data();
    void keyInForcePrefersTheStoredKey();
    void settingTheFlagTwiceLeavesOneEntry();
    void storeFailuresReachTheCaller();
    void aFailedRemoveWritesNoFlag();
    void theSharedMasterKeyStaysOnlyForItsAccount_data();
    void theSharedMasterKeyStaysOnlyForItsAccount();

    void withoutSecretServiceTheSessionKeepsKeysInMemory();
    void aServiceThatNeverAnsweredCountsAsMissing();
    void otherStoreFailuresDoNotSwitchToMemory();

    void encryptClientKeepsTheMasterKeyForTheRightKey();
    void encryptClientRefusesOtherKeys_data();
    void encryptClientRefusesOtherKeys();
    void encryptClientFailsWhenTheFileCannotBeRead();

    void secretServiceKeepsTheKeyAndItsFlag();
    void secretServiceKeepsTheMasterKeyOnlyWhenRemembered();
    void keychainWithoutSecretServiceFails();
};

// Runs after the last test and expects none of these secrets in what was logged. The master key is
// listed in its stored text form, since it could leak without the security key it is derived from.
// A new secret used in a test belongs in this list too.
void TestKeyStore::cleanupTestCase() {
    QCOMPARE(LogWatch::leaked({securityKey, "Other-Key", "token-for-the-test",
                               QString::fromLatin1(deriveMasterKey(securityKey).bytes())}),
             QStringList());
}

// Only the exact text "true" sets the flag. Other letter case, a trailing blank and a missing
// entry all read as false, so a damaged entry never counts as consent to remember the key.
void TestKeyStore::rememberFlagIsTrueOnlyForTrue_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<bool>("flag");
    QTest::newRow("true") << std::optional<QString>("true") << true;
    QTest::newRow("false") << std::optional<QString>("false") << false;
    QTest::newRow("TRUE") << std::optional<QString>("TRUE") << false;
    QTest::newRow("True with a blank") << std::optional<QString>("true ") << false;
    QTest::newRow("absent") << std::optional<QString>() << false;
}

void TestKeyStore::rememberFlagIsTrueOnlyForTrue() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(bool, flag);
    MemoryKeyStore store;
    // The absent row writes nothing, which keeps "no entry" apart from an entry with empty text.
    if (stored)
        store.set(webId + "-checkbox", *stored);
    QCOMPARE(resultOf(getEncKeyCheckbox(store, webId)), flag);
}

// The stored key wins over the one held by the session, and the held key is used when the stored
// one is missing or empty. With "" stored and "Other-Key" held, the key in force is "Other-Key".
void TestKeyStore::keyInForcePrefersTheStoredKey_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("inForce");
    QTest::newRow("stored only") << std::optional<QString>(securityKey) << "" << securityKey;
    QTest::newRow("stored wins over held")
        << std::optional<QString>(securityKey) << "Other-Key" << securityKey;
    QTest::newRow("empty stored key") << std::optional<QString>("") << "Other-Key"
                                      << "Other-Key";
    QTest::newRow("nothing stored") << std::optional<QString>() << "Other-Key"
                                    << "Other-Key";
    QTest::newRow("no key at all") << std::optional<QString>() << ""
                                   << "";
}

void TestKeyStore::keyInForcePrefersTheStoredKey() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, held);
    QFETCH(QString, inForce);
    MemoryKeyStore store;
    if (stored)
        store.set(webId, *stored);
    QCOMPARE(resultOf(getSecureKeyPlain(store, SecureKey{held}, webId)), inForce);
    // The direct read does not fall back to the held key: in the "empty stored key" row it gives
    // "" while the line above gives "Other-Key".
    QCOMPARE(resultOf(getLocalStorageSecureKey(store, webId)), stored.value_or(QString()));
}

void TestKeyStore::settingTheFlagTwiceLeavesOneEntry() {
    MemoryKeyStore store;
    store.set(webId, securityKey);
    finish(setEncKeyCheckbox(store, webId, true));
    QCOMPARE(store.value(webId + "-checkbox"), std::optional<QString>("true"));
    finish(setEncKeyCheckbox(store, webId, false));
    // Sorted because the order of names() is not part of what is tested. The WebID comes first,
    // being a prefix of the flag's name.
    QStringList names = store.names();
    names.sort();
    QCOMPARE(names, QStringList({webId, webId + "-checkbox"}));
    QCOMPARE(store.value(webId + "-checkbox"), std::optional<QString>("false"));
    QCOMPARE(resultOf(getEncKeyCheckbox(store, webId)), false);
}

// A read failure must not be mistaken for a missing entry. Otherwise a locked keyring would look
// like an account without a key, and the held key or a false flag would quietly take its place.
void TestKeyStore::storeFailuresReachTheCaller() {
    MemoryKeyStore store;
    store.setFault(MemoryKeyStore::Operation::Read,
                   KeyStoreError(KeyStoreError::Kind::Denied, "The keyring is locked"));
    // All three calls are made while the list is built, before the first check runs. The second
    // one holds a key that it could fall back to, yet still has to report the failure.
    for (const auto &failure : {failureOf(getLocalStorageSecureKey(store, webId)),
                                failureOf(getSecureKeyPlain(store, SecureKey{"held"}, webId)),
                                failureOf(getEncKeyCheckbox(store, webId))}) {
        QVERIFY(failure.has_value());
        QCOMPARE(failure->kind(), KeyStoreError::Kind::Denied);
        QCOMPARE(failure->message(), QString("The keyring is locked"));
    }
}

void TestKeyStore::aFailedRemoveWritesNoFlag() {
    MemoryKeyStore store;
    // Stored before the fault is set, so there is an old value that the failed change could
    // damage.
    store.set(webId + "-checkbox", "true");
    store.setFault(MemoryKeyStore::Operation::Remove,
                   KeyStoreError(KeyStoreError::Kind::Failed, "D-Bus error"));
    // Shows that setEncKeyCheckbox() removes the old entry before it writes the new one, and stops
    // when the removal fails. The old "true" therefore survives intact.
    QVERIFY(failureOf(setEncKeyCheckbox(store, webId, false)).has_value());
    QCOMPARE(store.value(webId + "-checkbox"), std::optional<QString>("true"));
}

// Whose the "encKey" entry is, at the first login of a run: the account's
// whose stored security key it is the master key of. The entries under the
// WebIDs are never touched.
void TestKeyStore::theSharedMasterKeyStaysOnlyForItsAccount_data() {
    QTest::addColumn<QString>("stored");   // the key stored under the WebID ("" none)
    QTest::addColumn<QString>("masterOf"); // the entry holds the master key of ("" no entry)
    QTest::addColumn<bool>("stays");
    // The entry stays in this row alone, where the key stored under the WebID and the one behind
    // the entry are the same. Without a stored key there is nothing to compare with, so the entry
    // goes even though it was made from securityKey.
    QTest::newRow("the account's own") << securityKey << securityKey << true;
    QTest::newRow("another account's") << securityKey << "Other-Key" << false;
    QTest::newRow("no key kept for the account") << "" << securityKey << false;
    QTest::newRow("no entry") << securityKey << "" << false;
}

void TestKeyStore::theSharedMasterKeyStaysOnlyForItsAccount() {
    QFETCH(QString, stored);
    QFETCH(QString, masterOf);
    QFETCH(bool, stays);
    MemoryKeyStore store;
    const QString other = QStringLiteral("https://pod.example/bo/profile/card#me");
    // A second account is present in each row. In the "another account's" row the entry is derived
    // from this account's key, and only the shared entry may go, not the key under its WebID.
    store.set(other, QStringLiteral("Other-Key"));
    if (!stored.isEmpty())
        store.set(webId, stored);
    if (!masterOf.isEmpty())
        store.set(encKeyEntry, MasterKey(masterOf).hex());
    finish(removeMasterKeyOfOthers(store, webId));
    // The row without an entry expects nothing here either, so the cleanup must neither fail on a
    // missing entry nor create one.
    QCOMPARE(store.value(encKeyEntry),
             stays ? std::optional(MasterKey(masterOf).hex()) : std::optional<QString>());
    QCOMPARE(store.value(webId),
             stored.isEmpty() ? std::optional<QString>() : std::optional(stored));
    QCOMPARE(store.value(other), std::optional<QString>("Other-Key"));
}

void TestKeyStore::withoutSecretServiceTheSessionKeepsKeysInMemory() {
    auto missing = std::make_unique<MemoryKeyStore>();
    // All three operations fail alike, so no later call could succeed through the missing service
    // and hide a fallback that did not happen.
    for (auto operation : {MemoryKeyStore::Operation::Read, MemoryKeyStore::Operation::Write,
                           MemoryKeyStore::Operation::Remove})
        missing->setFault(operation, unavailable());
    SessionKeyStore store(std::move(missing));
    // Connected before the first store call, because that call is the one that makes the session
    // switch and emit the signal.
    QSignalSpy told(&store, &SessionKeyStore::secretServiceUnavailable);

    // The read that discovers the missing service still succeeds: it is answered from the empty
    // memory store, giving an empty key instead of an error.
    QCOMPARE(resultOf(getLocalStorageSecureKey(store, webId)), QString());
    QVERIFY(store.isInMemory());
    finish(store.write(webId, securityKey));
    finish(setEncKeyCheckbox(store, webId, true));
    QCOMPARE(resultOf(getSecureKeyPlain(store, SecureKey{}, webId)), securityKey);
    QCOMPARE(resultOf(getEncKeyCheckbox(store, webId)), true);
    finish(store.remove(webId));
    QCOMPARE(resultOf(getLocalStorageSecureKey(store, webId)), QString());
    // One signal for the whole session, although several reads, writes and a removal followed the
    // switch.
    QCOMPARE(told.count(), 1);
}

void TestKeyStore::aServiceThatNeverAnsweredCountsAsMissing() {
    auto broken = std::make_unique<MemoryKeyStore>();
    // The kind is Failed, not Unavailable. It counts as a missing service only because it comes
    // from the first call, before the service has answered anything.
    broken->setFault(MemoryKeyStore::Operation::Read,
                     KeyStoreError(KeyStoreError::Kind::Failed, "Could not connect"));
    SessionKeyStore store(std::move(broken));
    QSignalSpy told(&store, &SessionKeyStore::secretServiceUnavailable);
    QCOMPARE(resultOf(getEncKeyCheckbox(store, webId)), false);
    QVERIFY(store.isInMemory());
    QCOMPARE(told.count(), 1);
}

void TestKeyStore::otherStoreFailuresDoNotSwitchToMemory() {
    auto locked = std::make_unique<MemoryKeyStore>();
    // Denied means that a service is there and refused. Switching to memory would then hide the
    // refusal and lose sight of the keys already stored, so the error has to reach the caller even
    // on the first call.
    locked->setFault(MemoryKeyStore::Operation::Write,
                     KeyStoreError(KeyStoreError::Kind::Denied, "Access denied"));
    locked->set(webId, securityKey);
    SessionKeyStore store(std::move(locked));
    QSignalSpy told(&store, &SessionKeyStore::secretServiceUnavailable);
    const auto failure = failureOf(store.write(webId, "Other-Key"));
    QVERIFY(failure.has_value());
    QCOMPARE(failure->kind(), KeyStoreError::Kind::Denied);
    QVERIFY(!store.isInMemory());
    // Only writes carry the fault, so this read goes to the original store and shows the old key
    // unchanged.
    QCOMPARE(resultOf(getLocalStorageSecureKey(store, webId)), securityKey);
    QCOMPARE(told.count(), 0);

    // Once the service has answered, a plain failure is the caller's too.
    auto flaky = std::make_unique<MemoryKeyStore>();
    // Kept to set a fault after ownership has moved into the session; usable only as long as the
    // session holds the store.
    MemoryKeyStore *service = flaky.get();
    SessionKeyStore session(std::move(flaky));
    // This success is what makes the difference to aServiceThatNeverAnsweredCountsAsMissing(): the
    // same Failed kind afterwards no longer causes a switch.
    finish(session.write(webId, securityKey));
    service->setFault(MemoryKeyStore::Operation::Read,
                      KeyStoreError(KeyStoreError::Kind::Failed, "D-Bus timeout"));
    const auto later = failureOf(getLocalStorageSecureKey(session, webId));
    QVERIFY(later.has_value());
    QCOMPARE(later->kind(), KeyStoreError::Kind::Failed);
    QVERIFY(!session.isInMemory());
}

void TestKeyStore::encryptClientKeepsTheMasterKeyForTheRightKey() {
    MemoryKeyStore store;
    QStringList asked;
    // Only the check value has to fit the key. The single letters are fillers, and verification
    // succeeds with them in place.
    const QString text = genEncKeyBody(keyCheckValue(securityKey), "P", "I", "T", "J", encKeysUrl);
    EncryptClient client(authData(), webId, store, podWith({{encKeysUrl, text}}, &asked));
    QCOMPARE(client.accessToken(), QString("token-for-the-test"));
    QCOMPARE(resultOf(client.verifyEncKey(securityKey, true)), true);
    // The file is fetched exactly once, and nothing else is asked of the pod.
    QCOMPARE(asked, QStringList{encKeysUrl});
    QCOMPARE(store.value("encKey"),
             std::optional<QString>(QString::fromLatin1(deriveMasterKey(securityKey).bytes())));
    // The entry holds 32 characters of text, the same form that deriveMasterKey() gives as bytes.
    QCOMPARE(store.value("encKey")->size(), 32);
}

void TestKeyStore::encryptClientRefusesOtherKeys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    const QString check = keyCheckValue(securityKey);
    QTest::newRow("other key") << genEncKeyBody(check, "P", "I", "T", "J", encKeysUrl)
                               << "Other-Key";
    // Keys are compared with letter case: "secret-key-1" does not pass for "Secret-Key-1".
    QTest::newRow("other letter case")
        << genEncKeyBody(check, "P", "I", "T", "J", encKeysUrl) << "secret-key-1";
    // The key and check value are right here, but the file has a prefix line and still names the
    // predicate by its full IRI. This mix is expected to be refused, not searched for the value.
    QTest::newRow("prefixed file naming the IRI in full")
        << "@prefix x: <#>.\n<#me>\n    <" + encKeyPred() + "> \"" + check + "\"." << securityKey;
    QTest::newRow("no check value") << QString("<#me> <#a> \"b\".") << securityKey;
}

void TestKeyStore::encryptClientRefusesOtherKeys() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    MemoryKeyStore store;
    EncryptClient client(authData(), webId, store, podWith({{encKeysUrl, text}}));
    QCOMPARE(resultOf(client.verifyEncKey(key, true)), false);
    // A refused key must leave no master key behind, although remembering was asked for.
    QCOMPARE(store.value("encKey"), std::nullopt);
}

void TestKeyStore::encryptClientFailsWhenTheFileCannotBeRead() {
    MemoryKeyStore store;
    EncryptClient client(authData(), webId, store, podWith({}));
    auto future = client.verifyEncKey(securityKey, true);
    // Waits with the event loop first, so that the blocking call below finds a finished future.
    QVERIFY(settle(future));
    QVERIFY_THROWS_EXCEPTION(PodError, future.waitForFinished());
    try {
        client.fetchFile("solid-health/encryption/enc-keys.ttl").waitForFinished();
        QFAIL("A 404 must fail");
    } catch (const PodError &error) {
        // The caller gets this fixed text; neither the 404 status nor the body "Not found" shows
        // in it.
        QCOMPARE(error.message(), QString("Failed to fetch file content! Try again in a while."));
    }
    QCOMPARE(store.value("encKey"), std::nullopt);
}

void TestKeyStore::secretServiceKeepsTheKeyAndItsFlag() {
    if (qEnvironmentVariableIsSet("PLOVAR_EXPECT_NO_SECRET_SERVICE"))
        QSKIP("Runs where the test command gives the Secret Service");
    // The test command always gives one; only a plain run without it skips.
    if (!plovar::test::secretServiceRequired())
        QSKIP("Needs the Secret Service of tests/support/with-keyring.sh");
    // When the service is required, a missing session bus is a failure rather than a skip, so a
    // broken setup cannot pass unnoticed.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "The test command gives no D-Bus session");
    // A WebID of its own, so that runs never see each other's entries.
    const QString id =
        QStringLiteral("https://pod.example/%1/profile/card#me").arg(pod_crypto::uuidV4());
    KeychainStore store(QStringLiteral("PLOVAR Patient tests"));
    // Tries the service once, so that a missing one is reported as such and not as a failed
    // comparison further down. The entry is removed again because the next checks expect nothing
    // stored.
    try {
        finish(store.write(encKeyCheckboxEntry(id), QStringLiteral("false")));
        finish(store.remove(encKeyCheckboxEntry(id)));
    } catch (const std::exception &error) {
        QFAIL(qPrintable(QStringLiteral("No Secret Service: ") + QString::fromUtf8(error.what())));
    }

    QCOMPARE(resultOf(getLocalStorageSecureKey(store, id)), QString());
    QCOMPARE(resultOf(getEncKeyCheckbox(store, id)), false);

    finish(store.write(secureKeyEntry(id), securityKey));
    finish(setEncKeyCheckbox(store, id, true));
    QCOMPARE(resultOf(getLocalStorageSecureKey(store, id)), securityKey);
    QCOMPARE(resultOf(getSecureKeyPlain(store, SecureKey{"Other-Key"}, id)), securityKey);
    QCOMPARE(resultOf(getEncKeyCheckbox(store, id)), true);

    // Another store object reads what the service keeps.
    KeychainStore again(QStringLiteral("PLOVAR Patient tests"));
    QCOMPARE(resultOf(again.read(encKeyCheckboxEntry(id))), std::optional<QString>("true"));
    finish(setEncKeyCheckbox(again, id, false));
    QCOMPARE(resultOf(store.read(encKeyCheckboxEntry(id))), std::optional<QString>("false"));

    // Logout: the key goes, the flag stays; removing twice is fine.
    finish(store.remove(secureKeyEntry(id)));
    finish(store.remove(secureKeyEntry(id)));
    QCOMPARE(resultOf(getLocalStorageSecureKey(store, id)), QString());
    QCOMPARE(resultOf(getSecureKeyPlain(store, SecureKey{"Other-Key"}, id)), QString("Other-Key"));
    QCOMPARE(resultOf(getEncKeyCheckbox(store, id)), false);
    QCOMPARE(resultOf(store.read(encKeyCheckboxEntry(id))), std::optional<QString>("false"));

    // Entries of another service name are apart.
    KeychainStore other(QStringLiteral("PLOVAR Patient other tests"));
    QCOMPARE(resultOf(other.read(encKeyCheckboxEntry(id))), std::nullopt);
    // The key was removed above, so this clears the last entry the test left in the keyring.
    finish(store.remove(encKeyCheckboxEntry(id)));
}

void TestKeyStore::secretServiceKeepsTheMasterKeyOnlyWhenRemembered() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsSet("PLOVAR_EXPECT_NO_SECRET_SERVICE"))
        QSKIP("Needs the Secret Service of tests/support/with-keyring.sh");
    // "encKey" is one entry for every WebID: a service name of its own keeps
    // runs apart.
    KeychainStore store(QStringLiteral("PLOVAR Patient tests %1").arg(pod_crypto::uuidV4()));
    const QString masterHex = QString::fromLatin1(deriveMasterKey(securityKey).bytes());
    const QString text = genEncKeyBody(keyCheckValue(securityKey), "P", "I", "T", "J", encKeysUrl);
    EncryptClient client(authData(), webId, store, podWith({{encKeysUrl, text}}));
    // Reads the service anew on each call, which lets the checks below poll it.
    const auto masterKey = [&store] {
        return resultOf(store.read(encKeyEntry));
    };

    // Not remembered: none is written, and one left from before goes.
    finish(store.write(encKeyEntry, "left from an earlier setup"));
    QVERIFY(resultOf(client.verifyEncKey(securityKey, false)));
    // Polls because the end of verifyEncKey() is not taken as proof that the keychain change is
    // done too.
    QTRY_COMPARE_WITH_TIMEOUT(masterKey(), std::nullopt, 30000);

    QVERIFY(resultOf(client.verifyEncKey(securityKey, true)));
    QTRY_COMPARE_WITH_TIMEOUT(masterKey(), std::optional<QString>(masterHex), 30000);

    // Logout takes it with the WebID's key; the remember flag stays.
    finish(store.write(secureKeyEntry(webId), securityKey));
    finish(setEncKeyCheckbox(store, webId, true));
    finish(removeStoredKeys(store, webId));
    QCOMPARE(masterKey(), std::nullopt);
    QCOMPARE(resultOf(store.read(secureKeyEntry(webId))), std::nullopt);
    QCOMPARE(resultOf(getEncKeyCheckbox(store, webId)), true);
    finish(store.remove(encKeyCheckboxEntry(webId)));
}

void TestKeyStore::keychainWithoutSecretServiceFails() {
    if (!qEnvironmentVariableIsSet("PLOVAR_EXPECT_NO_SECRET_SERVICE"))
        QSKIP("Runs as its own test, with no session bus");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Clears the configuration directory, so a file found by the scan below was written after this
    // point.
    QDir(config).removeRecursively();

    KeychainStore store(QStringLiteral("PLOVAR Patient tests"));
    // The desktop libraries report a missing bus as a plain failure.
    const auto failure = failureOf(store.write(secureKeyEntry(webId), securityKey));
    QVERIFY(failure.has_value());
    // Unavailable and Failed are both accepted, since the session store switches to memory on
    // either at its first call. Denied would keep it from switching.
    QVERIFY(failure->kind() != KeyStoreError::Kind::Denied);

    // No plain file took the key instead.
    QDirIterator files(config, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(securityKey.toUtf8()), qPrintable(file.fileName()));
    }

    // The session store then keeps it in memory and says so.
    SessionKeyStore session(
        std::make_unique<KeychainStore>(QStringLiteral("PLOVAR Patient tests")));
    QSignalSpy told(&session, &SessionKeyStore::secretServiceUnavailable);
    finish(session.write(secureKeyEntry(webId), securityKey));
    QCOMPARE(resultOf(getLocalStorageSecureKey(session, webId)), securityKey);
    QCOMPARE(told.count(), 1);
}

// Runs the tests with a QCoreApplication and no display; the waits above need its event loop. The
// moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestKeyStore)
#include "test_key_store.moc"
