#pragma once

#include <models/common/key_store.h>

#include <memory>

namespace plovar {

// SECURE_STORAGE: the app's one handle on the desktop's secure key store (the
// Secret Service; in memory for the session when the desktop has none), made
// on first use and kept for the app's lifetime. Every key read, write and
// delete of the app goes through it.
models::KeyStore &secureStorage();

// The session store behind secureStorage(), for the screens that tell the
// patient when the key can only be kept in memory (its secretServiceUnavailable signal).
models::SessionKeyStore &sessionKeyStore();

// Whether the key store in use keeps its entries in memory only, because the
// desktop has no Secret Service.
bool secureStorageInMemoryOnly();

// Tests put in their own store; the app never calls this. The store it
// replaces stays alive until the process ends: a read that the end of a test
// left in flight may still reach it.
void setSecureStorageForTests(std::unique_ptr<models::KeyStore> store);

} // namespace plovar
