#!/usr/bin/env bash
# Loads the VST3 bundle in our own check host with a scratch home and documents folder, so that
# the plug-in never touches the user's folders. Run it under tests/support/run-with-display.sh.
# Usage: check-vst3.sh CHECK_BINARY VST3_BUNDLE SCREENSHOT_PNG
set -euo pipefail

binary=$1
bundle=$2
screenshot=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

mkdir -p "$home/.config" "$home/Documents"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$home/.config/user-dirs.dirs"

# The editor window is grabbed with ImageMagick when it is there.
arguments=("$bundle")
if command -v import >/dev/null; then
    arguments+=("$screenshot")
fi

HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DOCUMENTS_DIR=$home/Documents \
    "$binary" "${arguments[@]}"
