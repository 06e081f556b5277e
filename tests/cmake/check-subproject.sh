#!/usr/bin/env bash
# Builds the project as part of an outer CMake project (add_subdirectory), as a plug-in collection
# or a test harness would: every path of ours must come from our own source and build folders.
#
# Usage: check-subproject.sh CMAKE SOURCE_DIR SCRATCH_DIR
set -euo pipefail

cmake=$1 source=$2 scratch=$3
case "$scratch" in
    */test-tmp/*) ;;
    *) echo "refusing to use $scratch as the scratch folder" >&2; exit 2 ;;
esac
rm -rf "$scratch"
mkdir -p "$scratch/outer"
cat > "$scratch/outer/CMakeLists.txt" <<OUTER
cmake_minimum_required(VERSION 3.22)
project(Outer LANGUAGES C CXX)
enable_testing()
add_subdirectory("$source" tallowfen)
OUTER

build=$scratch/build
if ! "$cmake" -S "$scratch/outer" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$scratch/configure.log" 2>&1; then
    cat "$scratch/configure.log" >&2
    echo "FAIL: the project does not configure inside an outer project; see $scratch" >&2
    exit 1
fi

# A small target whose sources include headers by their path from our root.
if ! "$cmake" --build "$build" --target tallowfen_signal > "$scratch/build.log" 2>&1; then
    cat "$scratch/build.log" >&2
    echo "FAIL: tallowfen_signal does not build inside an outer project; see $scratch" >&2
    exit 1
fi

# What the build writes of its own stays in its own build folder.
stray=$(find "$build" -maxdepth 1 -name 'lv2-turtle-writer*' -o -maxdepth 1 -name 'test-tmp')
if [ -n "$stray" ]; then
    echo "FAIL: the project wrote into the outer project's build folder: $stray" >&2
    exit 1
fi
rm -rf "$scratch"
echo "builds as a subproject"
