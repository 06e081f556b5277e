#!/usr/bin/env bash
# The LV2 bundle's description as Ardour (Debian's ardour package, its headless Lua interpreter and
# dummy audio backend) reads it: its class in the plug-in list, switches that automate in steps,
# and values that still reach the plug-in (ardour-lv2-description.lua). Runs in a home of its
# own; run it under tests/support/run-with-display.sh.
# Usage: ardour-lv2-description.sh BUNDLE.lv2 URI
set -euo pipefail

bundle=$(cd "$1" && pwd)
uri=$2
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "ardour-lv2-description: $*" >&2
    exit 1
}

command -v ardour7-lua >/dev/null || fail "ardour7-lua is not installed (scripts/setup.sh installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$HOME/Documents" "$HOME/.lv2"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
# The dummy backend is hidden unless asked for.
echo '<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>' \
    >"$XDG_CONFIG_HOME/ardour7/config"
# The machine's other LV2 folders stay in the path: a host finds the plug-in among what is there.
ln -s "$bundle" "$HOME/.lv2/Tallowfen.lv2"

# Ardour's own tools hang now and then: a run that does not end in time is tried again, up to
# three times.
log=$work/ardour.log
for attempt in 1 2 3; do
    rm -rf "$work/sessions"
    status=0
    TF_SESSION=$work/sessions/switches TF_PLUGIN=$uri \
        timeout -k 10 120 ardour7-lua "$here/ardour-lv2-description.lua" >"$log" 2>&1 || status=$?
    if grep -q '^DONE' "$log"; then
        if grep '^FAIL' "$log" >&2; then
            fail "Ardour reads the description otherwise"
        fi
        echo "ardour-lv2-description: filed as 'Distortion Plugin'; HQ and Power step and reach the plug-in"
        exit 0
    fi
    if [ "$status" -ne 124 ] && [ "$status" -ne 137 ]; then
        cat "$log" >&2
        fail "the interpreter failed (exit $status)"
    fi
    echo "ardour-lv2-description: the run ended without finishing (attempt $attempt); again" >&2
    tail -n 20 "$log" >&2
done
fail "no run finished in three attempts"
