#!/usr/bin/env bash
# Configures (once) and builds. Usage: scripts/build.sh BUILD_DIR [cmake options...]
set -euo pipefail

build_dir=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$source_dir" -B "$build_dir" -G Ninja "$@"
fi
cmake --build "$build_dir" --parallel "$(nproc)"
