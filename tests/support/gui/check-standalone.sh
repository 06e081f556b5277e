#!/usr/bin/env bash
# Starts the Standalone on the current display with a scratch home, checks that its window with
# the editor appears and that it keeps running, takes a screenshot of the screen when ImageMagick
# is there, and stops it. Run it under tests/support/run-with-display.sh.
# Usage: check-standalone.sh STANDALONE_BINARY SCREENSHOT_PNG
set -euo pipefail

binary=$1
screenshot=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME=$home XDG_CONFIG_HOME=$home/.config "$binary" >"$home/out.log" 2>&1 &
pid=$!

found=0
for _ in $(seq 1 50); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Tallowfen"'; then
        found=1
        break
    fi
    sleep 0.1
done
sleep 1

alive=0
kill -0 "$pid" 2>/dev/null && alive=1
if [ "$alive" = 1 ] && command -v import >/dev/null; then
    mkdir -p "$(dirname "$screenshot")"
    import -window root "$screenshot" || true
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

if [ "$found" != 1 ] || [ "$alive" != 1 ]; then
    echo "the Standalone did not open its window or did not keep running" >&2
    cat "$home/out.log" >&2
    exit 1
fi
echo "the Standalone opened its window"
