#!/usr/bin/env bash
# The LV2 bundle's description as Ardour (Debian's ardour package, its headless Lua interpreter and
# dummy audio backend) reads it: its class in the plug-in list, switches that automate in steps,
# and values that still reach the plug-in (ardour-lv2-description.lua). Runs in a home of its
# own; run it under tests/support/run-with-display.sh.
# Usage: ardour-lv2-description.sh BUNDLE.lv2 URI
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
label="ardour-lv2-description"
source "$here/ardour-common.sh"

# The machine's other LV2 folders stay in the path: a host finds the plug-in among what is there.
install_bundle LV2 "$1"

start_over() { rm -rf "$work/sessions"; }
TF_SESSION=$work/sessions/switches TF_PLUGIN=$2 before_each=start_over \
    run_ardour "$work/ardour.log" "$ardour_lua" "$hosts_dir/ardour-lv2-description.lua"
if grep '^FAIL' "$work/ardour.log" >&2; then
    fail "Ardour reads the description otherwise"
fi
echo "$label: filed as 'Distortion Plugin'; HQ and Power step and reach the plug-in"
