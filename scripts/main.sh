#!/usr/bin/env bash
# Sets up the machine, builds the plug-in (VST3, LV2, Standalone) and the headless host, and
# renders the built-in guitar phrase through the plug-in into out/phrase.wav.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release

mkdir -p "$root/out"
"$root/build/release/tools/tallowfen_host" -o "$root/out/phrase.wav" "$@"
echo "Rendered $root/out/phrase.wav"
