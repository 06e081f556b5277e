#!/usr/bin/env bash
# Runs a command on a fresh virtual display: xvfb-run gives it a server of its own, and the
# window-manager atoms that the framework's windows ask for are interned first (with no window
# manager an unknown atom aborts the program with BadAtom).
# Usage: tests/support/run-with-display.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${TALLOWFEN_ON_DISPLAY:-}" ]; then
    export TALLOWFEN_ON_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$0" "$@"
fi

atoms=(
    WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE
    _NET_WM_PING _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_ABOVE
    _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_FULLSCREEN
    _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO
    _MOTIF_WM_HINTS _NET_FRAME_EXTENTS _NET_WORKAREA
    _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_CLOSE _NET_WM_ACTION_MINIMIZE
    _NET_WM_ACTION_RESIZE _NET_WM_ACTION_FULLSCREEN
)
for atom in "${atoms[@]}"; do
    xprop -root -f "$atom" 32a -set "$atom" "$atom"
done

exec "$@"
