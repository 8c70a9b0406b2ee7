#!/usr/bin/env bash
# Builds the app (Release) and starts it. When no Solid server answers at the
# app's default address, a local one is started there first, on loopback, with
# its data kept under the user's data folder, and stopped when the app exits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh

build=${PLOVAR_BUILD_DIR:-$root/build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLOVAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

port=3000
server_url="http://localhost:$port/"
server_pid=
stop_server() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap stop_server EXIT

# Why the local server ended before it answered, from its log.
server_ended() {
    if grep -q EADDRINUSE "$log" 2>/dev/null; then
        local holder=
        if command -v ss >/dev/null 2>&1; then
            holder=$(ss -Hltnp "sport = :$port" 2>/dev/null |
                sed -n 's/.*users:(("\([^"]*\)",pid=\([0-9]*\).*/\1, process \2/p' | head -n 1 || true)
        fi
        echo "The Solid server did not start: port $port is in use by another program${holder:+ ($holder)}," \
            "which does not answer as a Solid server at $server_url. Stop that program, or free port $port," \
            "and run this again; see $log" >&2
    else
        echo "The Solid server did not start; see $log" >&2
    fi
}

if ! curl -sf --max-time 5 -o /dev/null "${server_url}.well-known/openid-configuration"; then
    data_home="${XDG_DATA_HOME:-$HOME/.local/share}/plovar-patient"
    data="$data_home/solid-server"
    log="$data_home/solid-server.log"
    # A new data folder has no account yet.
    new_data=false
    if [[ ! -d "$data" ]] || [[ -z "$(ls -A "$data")" ]]; then
        new_data=true
    fi
    mkdir -p "$data"
    echo "Starting a local Solid server at $server_url (data in $data)"
    node --require "$root/tests/server/loopback.js" \
        "$root/tests/server/node_modules/@solid/community-server/bin/server.js" \
        -p "$port" -b "$server_url" -c @css:config/file.json -f "$data" -l warn \
        >"$log" 2>&1 &
    server_pid=$!
    answered=false
    wait_s=90
    deadline=$((SECONDS + wait_s))
    while (( SECONDS < deadline )); do
        if curl -sf --max-time 5 -o /dev/null "${server_url}.well-known/openid-configuration"; then
            answered=true
            break
        fi
        kill -0 "$server_pid" 2>/dev/null || { server_ended; exit 1; }
        sleep 0.5
    done
    if [[ "$answered" != true ]]; then
        echo "The Solid server at $server_url did not answer within $wait_s s, so the app was not started; see $log" >&2
        exit 1
    fi
    if [[ "$new_data" == true ]]; then
        echo "Create an account at ${server_url}.account/login/password/register/ (or with GET A POD)"
    fi
fi

"$build/src/plovar-patient" "$@"
