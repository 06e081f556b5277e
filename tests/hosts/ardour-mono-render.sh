#!/usr/bin/env bash
# The plug-in on the track a new user gets in Ardour (mono, strict I/O), rendered offline: once
# as VST3 and once as LV2, in sessions made the same way, fed the same tone by a Lua source in
# front of the plug-in. Neither render may be silent, and both must be the same.
# Runs in a home of its own; run it under tests/support/run-with-display.sh.
# Usage: ardour-mono-render.sh BUNDLE.vst3 BUNDLE.lv2 LV2-URI
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
label="ardour-mono-render"
source "$here/ardour-common.sh"

install_bundle VST3 "$1"
install_bundle LV2 "$2"
uri=$3
cp "$hosts_dir/tf-test-pluck.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# Knobs away from their defaults, HQ (and with it the latency) included.
values="HQ|HQ=1;Tone|TONELO=0.75;Dist|DIST=0.875;Circuit Type|MODS=0.5"

# A session with no region has no session range, and the export renders that range: two seconds
# are written into the saved session.
session_range='<Locations><Location id="990001" name="session" start="a0" end="a564480000" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>'

# The samples of one cycle of Ardour's export here (the dummy backend's period).
ardour_cycle=256

# The samples of a float WAV file, one per line.
samples_of() {
    local offset
    offset=$(grep -obUa data "$1" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || fail "$1 has no data chunk"
    od -An -v -f -w4 -j $((offset + 8)) "$1" | tr -d ' '
}

render() {
    local type=$1 plugin=$2 session=$work/sessions/$1
    no_session() { rm -rf "$session"; }
    TF_STEP=create TF_SESSION=$session TF_TYPE=$type TF_PLUGIN=$plugin TF_VALUES=$values TF_WAIT_MS=0 \
        TF_SOURCE="TF Test Pluck" before_each=no_session time_limit=90 \
        run_ardour "$work/create-$type.log" "$ardour_lua" "$hosts_dir/ardour-session.lua"
    grep -q '<Locations/>' "$session/$type.ardour" || fail "$type: unexpected locations in the session"
    sed -i "s|<Locations/>|$session_range|" "$session/$type.ardour"
    # The export hangs now and then: each attempt starts from the session as saved.
    cp -a "$session" "$session.saved"
    session_as_saved() { rm -rf "$session" "$work/$type.wav" && cp -a "$session.saved" "$session"; }
    before_each=session_as_saved done_text='^\* Done' time_limit=60 \
        run_ardour "$work/export-$type.log" "$ardour_export" -b float -o "$work/$type.wav" "$session" "$type"
    [ -s "$work/$type.wav" ] || fail "$type: the export wrote no $work/$type.wav"
    samples_of "$work/$type.wav" >"$work/$type.txt"
}

# The channels of a WAV file, from its format chunk.
channels_of() {
    local offset
    offset=$(grep -obUa 'fmt ' "$1" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || fail "$1 has no format chunk"
    od -An -t u2 -j $((offset + 10)) -N 2 "$1" | tr -d ' '
}

# How far the LV2 render lies behind the VST3 one, in samples a channel: the shift, up to 256
# samples either way, that leaves the least difference over half a second of the first channel
# (a new tone included).
offset_between() {
    paste "$work/VST3.txt" "$work/LV2.txt" | awk -v channels="$1" '
        NR % channels == 1 || channels == 1 { a[n] = $1; b[n] = $2; n++ }
        END {
            best = -1
            for (k = -256; k <= 256; ++k) {
                sum = 0; energy = 0
                for (i = 1024; i < 1024 + 24000 && i < n - 256; ++i) { d = b[i + k] - a[i]; sum += d * d; energy += a[i] * a[i] }
                if (best < 0 || sum < best) { best = sum; shift = k; rest = energy > 0 ? sqrt(sum / energy) : 0 }
            }
            printf "%d %.3g\n", shift, rest
        }'
}

render VST3 Tallowfen
render LV2 "$uri"

paste "$work/VST3.txt" "$work/LV2.txt" | awk -v label="$label" '
    { n++; if ($1 == "" || $2 == "") short = 1
      vst3 += $1 * $1; lv2 += $2 * $2; d = $1 - $2; if (d < 0) d = -d; if (d > worst) worst = d }
    END {
        if (n < 96000 * 2 || short) { printf "%s: renders of %d samples, or of different lengths\n", label, n; exit 1 }
        vst3 = sqrt(vst3 / n); lv2 = sqrt(lv2 / n)
        printf "%s: rms VST3 %.5f, LV2 %.5f, largest difference %.3g\n", label, vst3, lv2, worst
        if (vst3 < 0.01) { printf "%s: the VST3 render is silent\n", label; exit 1 }
        if (lv2 < 0.01) { printf "%s: the LV2 render is silent\n", label; exit 1 }
        if (worst > 1e-6) { printf "%s: the renders differ\n", label; exit 2 }
    }' || status=$?
case ${status:-0} in
    0) ;;
    2)
        read -r shift rest < <(offset_between "$(channels_of "$work/VST3.wav")")
        if [ "$shift" = 0 ]; then
            fail "the renders differ, and not by a shift in time (their relative difference is $rest)"
        fi
        # Ardour's export starts now and then one of its cycles late, the same saved session
        # either way, and also with no plug-in in it: a whole cycle, with the very same samples
        # after it, is Ardour's start, not the plug-in.
        if [ "${shift#-}" != "$ardour_cycle" ] || [ "$rest" != 0 ]; then
            fail "the LV2 render lies $shift samples behind the VST3 one (relative difference $rest after that shift)"
        fi
        echo "$label: the LV2 render lies $shift samples behind the VST3 one, one cycle of Ardour's export, and is the same after that shift: Ardour started one export a cycle late"
        ;;
    *) fail "the renders are not comparable" ;;
esac
echo "$label: the mono strict-I/O track sounds, the same in both formats"
