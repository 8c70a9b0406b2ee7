#!/usr/bin/env bash
# Installs whatever the build, the app and the tests need and is not there yet:
# Debian packages, and the pinned Solid server from npm. Safe to run again; it
# takes a second or two when everything is in place.
#
#   scripts/install-deps.sh          what building and running the app needs
#   scripts/install-deps.sh --test   also what the tests need
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
packages=("${app_packages[@]}")
if [[ "${1:-}" == "--test" ]]; then
    packages+=("${test_packages[@]}")
fi
command -v node >/dev/null 2>&1 || packages+=("${node_packages[0]}")
command -v npm >/dev/null 2>&1 || packages+=("${node_packages[1]}")

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Solid server used by the tests and by the local run, pinned by its lock file.
server=tests/server
stamp="$server/node_modules/.plovar-lock"
lock_sum=$(sha256sum "$server/package-lock.json" | cut -d' ' -f1)
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$lock_sum" ]]; then
    echo "Installing the Solid server (npm ci)"
    (cd "$server" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$lock_sum" >"$stamp"
fi

# The tests start many servers: their configurations (tests/server/config) are
# compiled ahead once (tests/server/compile-config.js), which saves each start
# some twenty seconds of processor time. A server whose configuration has no
# compiled form starts the usual way.
if [[ "${1:-}" == "--test" ]]; then
    compiled="$server/compiled"
    compile_sum=$( (echo "$lock_sum"; sha256sum "$server/compile-config.js" "$server"/config/*.json) | sha256sum | cut -d' ' -f1)
    if [[ ! -f "$compiled/.stamp" || "$(cat "$compiled/.stamp")" != "$compile_sum" ]]; then
        echo "Compiling the test server's configurations"
        rm -rf "$compiled"
        pids=()
        for config in "$server"/config/*.json; do
            node "$server/compile-config.js" "$config" "$compiled/$(basename "$config" .json)" &
            pids+=($!)
        done
        failed=0
        for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
        if ((failed)); then
            echo "warning: a configuration did not compile; the test servers start the usual (slower) way"
            rm -rf "$compiled"
        else
            echo "$compile_sum" >"$compiled/.stamp"
        fi
    fi
fi
