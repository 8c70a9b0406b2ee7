#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test through CTest, inside a private D-Bus session whose keyring daemon
# is unlocked for the run. Extra arguments go to ctest (for example -R rdf).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh --test

build=${PLOVAR_TEST_BUILD_DIR:-$root/build-test}
jobs=$(nproc)
# -Og: the optimizations that cost little to compile, so the sanitizers' checks
# still run fast; the tests' own code is compiled without any (cmake/PlovarPch.cmake).
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
    -DPLOVAR_SANITIZE=ON -DPLOVAR_WERROR=ON -DPLOVAR_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"

# Would the install list alone bring everything this build used? (A package once
# installed by hand hides a missing install step.)
source scripts/packages.sh
check="$root/../shared/tools/check-fresh-deps"
if [[ -x "$check" ]]; then
    "$check" "$build" --commands "$test_commands" \
        "${app_packages[@]}" "${test_packages[@]}" "${node_packages[@]}"
else
    echo "note: $check not found; the check of the install list is skipped"
fi

# Most tests spend their time waiting on a server, a held request or a time-out
# rather than on a core, so a few more run at once than there are cores.
dbus-run-session -- "$root/tests/support/with-keyring.sh" \
    ctest --test-dir "$build" --output-on-failure --timeout 1200 -j "$((jobs + 2))" "$@"
