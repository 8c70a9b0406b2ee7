// Whether the tests run with the Secret Service of the test command:
// tests/support/with-keyring.sh starts a keyring daemon in a private D-Bus
// session and says so in PLOVAR_TEST_SECRET_SERVICE. There a test that needs
// the Secret Service must run and fail without it; a developer's plain run
// (no such session) may skip it, or use a store in memory.
#pragma once

#include <QtGlobal>

namespace plovar::test {

inline bool secretServiceRequired() {
    return qEnvironmentVariable("PLOVAR_TEST_SECRET_SERVICE") == QLatin1String("required");
}

} // namespace plovar::test
