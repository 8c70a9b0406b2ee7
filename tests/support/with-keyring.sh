#!/usr/bin/env bash
# Runs a command with a Secret Service on the current (private) D-Bus session:
# a gnome-keyring daemon with a fresh keyring folder, unlocked for the run and
# stopped by its PID afterwards.
set -euo pipefail
keyring_home=$(mktemp -d /tmp/plovar-keyring-XXXXXX)
export XDG_DATA_HOME="$keyring_home/data"
export XDG_CONFIG_HOME="$keyring_home/config"
export XDG_RUNTIME_DIR="$keyring_home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

printf 'plovar-test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$keyring_home/daemon.log" 2>&1 &
daemon=$!
cleanup() {
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
    rm -rf "$keyring_home"
}
trap cleanup EXIT

# Wait until the daemon owns the Secret Service name.
for _ in $(seq 1 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
        break
    fi
    sleep 0.1
done

# The tests that need the Secret Service run, and fail without it.
export PLOVAR_TEST_SECRET_SERVICE=required

set +e
"$@"
status=$?
set -e
exit "$status"
