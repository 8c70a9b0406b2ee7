/*
 * Chooses the key store the app works on: a test store when one is set, otherwise a session store
 * over the keychain, built on first request. Both slots are function-local statics, so later calls
 * reach the same object.
 */
#include "shell/secure_storage.h"

#include "utils/shell_log.h"

#include <vector>

namespace plovar {

namespace {

// Entries live under this service name in the Secret Service.
const char *const keyStoreService = "plovar-patient";

std::unique_ptr<models::SessionKeyStore> &sessionStore() {
    static std::unique_ptr<models::SessionKeyStore> store;
    return store;
}

std::unique_ptr<models::KeyStore> &testStore() {
    static std::unique_ptr<models::KeyStore> store;
    return store;
}

} // namespace

models::SessionKeyStore &sessionKeyStore() {
    auto &store = sessionStore();
    if (!store) {
        store = std::make_unique<models::SessionKeyStore>(
            std::make_unique<models::KeychainStore>(QString::fromLatin1(keyStoreService)));
        // Connected as the store is made, so the warning is hooked up once, before a caller gets
        // the store.
        QObject::connect(store.get(), &models::SessionKeyStore::secretServiceUnavailable, [] {
            qCWarning(lcShell) << "no secret service: the security key is kept in memory only";
        });
    }
    return *store;
}

models::KeyStore &secureStorage() {
    if (auto &store = testStore())
        return *store;
    return sessionKeyStore();
}

bool secureStorageInMemoryOnly() {
    // A test store of another type makes the cast null, and the answer false.
    const auto *session = dynamic_cast<const models::SessionKeyStore *>(&secureStorage());
    return session && session->isInMemory();
}

void setSecureStorageForTests(std::unique_ptr<models::KeyStore> store) {
    // Never freed, and so never destroyed after the application.
    static auto *replaced = new std::vector<std::unique_ptr<models::KeyStore>>;
    // Passing null later empties the slot, which brings the session store back.
    if (testStore())
        replaced->push_back(std::move(testStore()));
    testStore() = std::move(store);
}

} // namespace plovar
