#!/usr/bin/env bash
# The Ardour host tests tested: ardour-mono-render.sh run with stand-ins for Ardour's tools
# and the headless host (tests/hosts/stand-ins) that fail the way Ardour has been seen to, or the
# plug-in could. Each
# case says whether the test must pass and what its output must hold; a failing one must also
# keep its work folder. Fast: no Ardour, attempts limited to two seconds.
# Usage: stand-in-checks.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
stand_ins=$here/stand-ins
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bundle.vst3" "$scratch/bundle.lv2"

failures=0
problem() {
    echo "stand-in-checks: $*" >&2
    failures=$((failures + 1))
}

# mode | must pass (yes/no) | extended patterns its output must hold, separated by ";" (one
# that starts with "!" must not match)
cases=(
    "done-then-abort|no|aborted \(exit 134\) after it printed that it was done \(log;the stack of the crashing thread;work folder .* kept: "
    "dry-abort-whole|yes|aborted \(exit 134\) after it printed that it was done with no plug-in loaded, which cannot be ours; what it made counts: .*holds all 96000 frames;the same in both formats"
    "dry-abort-cut|no|what it made does not count: .* is not whole; again;did not finish in three attempts"
    "dry-abort-cut-once|yes|what it made does not count: .* is not whole; again;the same in both formats"
    "hang-once|yes|hung \(attempt 1;threads of process [0-9]+;Thread 1 ;Ardour's own hang; again"
    "hang-in-plugin|no|hung in the plug-in's code, in: Thread 2 .*butler;!attempt 2"
    "hang-in-plugin-source|no|hung in the plug-in's code, in: Thread 2 .*butler;!attempt 2"
    "hang-unreadable|no|gdb could not read them;could not read every thread's stack: .* not tried again;!attempt 2"
    "lv2-late|no|the LV2 render lies 1 samples behind the tone: transport sample 0 lies at file sample 256 with no plug-in, VST3 at 256 .*, LV2 at 257 "
    "lv2-late-once|no|the LV2 render lies 16 samples behind the tone: .*LV2 at 272 .*; exported again, the LV2 render lies where the tone is: the shift came once"
    "vst3-block-late|no|the VST3 render lies 256 samples behind the tone: .*VST3 at 512 .*; exported again: the VST3 render lies 256 samples behind"
    "plugin-late|no|the VST3 render lies 5 samples behind the tone: .*VST3 at 261 .*LV2 at 261 "
    "all-late|yes|note: Ardour's export put transport sample 0 at file sample 512 in this run, not at 256 as usual;!exported again"
    "dry-late-once|yes|tone from file sample 272 on .*VST3 at 256 .*; the session with no plug-in is exported again;note: Ardour's first export of the session with no plug-in was off;tone from file sample 256 on"
    "dry-silent|no|the render with no plug-in has 96000 frames of 96000, or no tone, and the first time"
    "dry-late-always|no|the VST3 render lies -16 samples behind the tone: transport sample 0 lies at file sample 272 with no plug-in, VST3 at 256 .*LV2 at 256 .*the first render with no plug-in: .*file sample 272"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r mode must_pass patterns <<<"$entry"
    state=$scratch/$mode
    mkdir -p "$state/tmp"
    gdb_tool=gdb
    case $mode in hang-in-plugin | hang-in-plugin-source | hang-unreadable) gdb_tool=$stand_ins/gdb ;; esac
    status=0
    TMPDIR=$state/tmp TALLOWFEN_STAND_IN=$mode TALLOWFEN_STAND_IN_STATE=$state \
        TALLOWFEN_ARDOUR_LUA=$stand_ins/ardour-lua TALLOWFEN_ARDOUR_EXPORT=$stand_ins/ardour-export \
        TALLOWFEN_ARDOUR_VST3_SCANNER=$stand_ins/ardour-vst3-scanner TALLOWFEN_GDB=$gdb_tool \
        TALLOWFEN_ARDOUR_TIME_LIMIT=2 TALLOWFEN_TEST_SECONDS=60 \
        "$here/ardour-mono-render.sh" "$scratch/bundle.vst3" "$scratch/bundle.lv2" urn:stand-in "$stand_ins/headless-host" \
        >"$state/output" 2>&1 || status=$?

    if [ "$must_pass" = yes ] && [ "$status" != 0 ]; then
        problem "$mode: the test failed (exit $status), it must pass"
    elif [ "$must_pass" = no ] && [ "$status" = 0 ]; then
        problem "$mode: the test passed, it must fail"
    fi
    IFS=';' read -r -a wanted <<<"$patterns"
    for pattern in "${wanted[@]}"; do
        if [ "${pattern#!}" != "$pattern" ]; then
            ! grep -Eq -- "${pattern#!}" "$state/output" || problem "$mode: a line matches '${pattern#!}'"
        else
            grep -Eq -- "$pattern" "$state/output" || problem "$mode: no line matches '$pattern'"
        fi
    done

    # A failed test keeps its work folder with the logs; a passed one leaves nothing.
    kept=$(sed -n 's/.*work folder .* kept: //p' "$state/output" | tail -n 1)
    if [ "$must_pass" = no ]; then
        [ -n "$kept" ] && [ -d "$kept" ] && ls "$kept"/export-*.log >/dev/null 2>&1 \
            || problem "$mode: no work folder with the export's log was kept ('$kept')"
    elif [ -n "$(ls -A "$state/tmp")" ]; then
        problem "$mode: the passing test left $(ls "$state/tmp")"
    fi
    if [ "$failures" != 0 ]; then
        echo "--- output of the test with the stand-in '$mode':" >&2
        cat "$state/output" >&2
        exit 1
    fi
    echo "stand-in-checks: $mode: as it should ($([ "$status" = 0 ] && echo passed || echo "failed, exit $status"))"
done
