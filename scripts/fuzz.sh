#!/usr/bin/env bash
# Builds the libFuzzer harnesses of the readers (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build/fuzz and runs each for SECONDS (default 60), starting from
# the seed corpus in tests/fuzz/corpus/<reader>. Fails on the first finding; the input that found
# it is left in build/fuzz/findings/. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTALLOWFEN_BUILD_FUZZERS=ON -DTALLOWFEN_BUILD_TESTS=OFF -DTALLOWFEN_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" --parallel "$(nproc)"

mkdir -p "$build/findings"
fuzz_one() {
    local reader=$1
    # New inputs go to a working corpus in the build folder; the seeds in the repository stay as
    # they are.
    local work="$build/corpus/$reader"
    mkdir -p "$work"
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/tests/fuzz/fuzz_$reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$reader-" \
        "$work" "$root/tests/fuzz/corpus/$reader" > "$build/$reader.log" 2>&1; then
        echo "== the $reader reader: $(grep -E '^stat::number_of_executed_units' "$build/$reader.log" || echo done)"
    else
        cat "$build/$reader.log"
        echo "the $reader reader failed under fuzzing; the input is in $build/findings/" >&2
        return 1
    fi
}
export -f fuzz_one
export build root seconds

# One reader per core at a time; each still gets the whole time.
echo "== fuzzing each reader for $seconds s"
if ! printf '%s\n' state_chunk preset_file settings_file news_reply news_file |
    xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$1"' _ {}; then
    exit 1
fi
echo "fuzzing found nothing"
