#!/usr/bin/env bash
# The plug-in on the track a new user gets in Ardour (mono, strict I/O), rendered offline: once
# as VST3, once as LV2 and once with no plug-in, in sessions made the same way, fed the same tone
# by a Lua source in front of the plug-in. The render with no plug-in shows where Ardour's export
# put the tone in this run; each format's render must be the plug-in's own output for that tone
# (our headless host's render of it, with the same values) at that very place, and the formats
# must be the same, sample for sample.
# Runs in a home of its own; run it under tests/support/run-with-display.sh.
# Usage: ardour-mono-render.sh BUNDLE.vst3 BUNDLE.lv2 LV2-URI HEADLESS-HOST
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
label="ardour-mono-render"
source "$here/ardour-common.sh"

install_bundle VST3 "$1"
install_bundle LV2 "$2"
uri=$3
headless_host=$4
cp "$hosts_dir/tf-test-pluck.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# Knobs away from their defaults, HQ (and with it the latency) included.
values="HQ|HQ=1;Tone|TONELO=0.75;Dist|DIST=0.875;Circuit Type|MODS=0.5"

# A session with no region has no session range, and the export renders that range: two seconds
# are written into the saved session.
session_range='<Locations><Location id="990001" name="session" start="a0" end="a564480000" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>'
frames=96000

# Where every export of these sessions has put transport sample 0 in the file (the dummy
# backend's period); a run that differs says so.
usual_start=256

# The samples of a float WAV file, one per line.
samples_of() {
    local offset
    offset=$(grep -obUa data "$1" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || fail "$1 has no data chunk"
    od -An -v -f -w4 -j $((offset + 8)) "$1" | tr -d ' '
}

# The channels of a WAV file, from its format chunk.
channels_of() {
    local offset
    offset=$(grep -obUa 'fmt ' "$1" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || fail "$1 has no format chunk"
    od -An -t u2 -j $((offset + 10)) -N 2 "$1" | tr -d ' '
}

# Whether FILE holds the whole render: a data chunk of every frame of the session's range, and
# the file ends where that chunk ends (what the samples are is checked later). Prints what it saw.
complete_render() {
    local file=$1 offset size channels expected
    [ -s "$file" ] || { echo "no file $file"; return 1; }
    offset=$(grep -obUa data "$file" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || { echo "$file has no data chunk"; return 1; }
    size=$(od -An -t u4 -j $((offset + 4)) -N 4 "$file" | tr -d ' ')
    channels=$(channels_of "$file")
    expected=$((frames * channels * 4))
    if [ "$size" != "$expected" ] || [ "$(stat -c %s "$file")" != $((offset + 8 + size)) ]; then
        echo "$file is not whole: its data chunk says $size bytes of $expected, in a file of $(stat -c %s "$file") bytes"
        return 1
    fi
    echo "$file holds all $frames frames, and every sample is checked against the tone"
}

# Makes the session of one format (VST3, LV2, or none: no plug-in) and renders it.
render() {
    local type=$1 plugin=$2 session=$work/sessions/$1
    no_session() { rm -rf "$session"; }
    TF_STEP=create TF_SESSION=$session TF_TYPE=$type TF_PLUGIN=$plugin TF_VALUES=$values TF_WAIT_MS=0 \
        TF_SOURCE="TF Test Pluck" before_each=no_session time_limit=90 \
        run_ardour "$work/create-$type.log" "$ardour_lua" "$hosts_dir/ardour-session.lua"
    grep -q '<Locations/>' "$session/$type.ardour" || fail "$type: unexpected locations in the session"
    # Ardour connects a new track to the master bus in a thread of its own.
    grep -q '<Connection other="Guitar/audio_out 1"/>' "$session/$type.ardour" \
        || fail "$type: the track does not feed the master bus in the saved session"
    sed -i "s|<Locations/>|$session_range|" "$session/$type.ardour"
    cp -a "$session" "$session.saved"
    export_render "$type"
}

# Exports a saved session again. The export hangs now and then: each attempt starts from the
# session as saved.
export_render() {
    local type=$1 session=$work/sessions/$1
    session_as_saved() { rm -rf "$session" "$work/$type.wav" && cp -a "$session.saved" "$session"; }
    local dry_abort=
    [ "$type" = none ] && dry_abort="complete_render $work/$type.wav"
    before_each=session_as_saved done_text='^\* Done' time_limit=60 abort_counts=$dry_abort \
        run_ardour "$work/export-$type.log" "$ardour_export" -b float -o "$work/$type.wav" "$session" "$type"
    [ -s "$work/$type.wav" ] || fail "$type: the export wrote no $work/$type.wav"
    samples_of "$work/$type.wav" >"$work/$type.all"
    awk -v channels="$(channels_of "$work/$type.wav")" 'NR % channels == 1 || channels == 1' "$work/$type.all" \
        >"$work/$type.txt"
}

render VST3 Tallowfen
render LV2 "$uri"
render none ""

# The tone as the source makes it, from transport sample 0 (tf-test-pluck.lua, in single
# precision as Ardour's buffers hold it), after half a second of silence in which the plug-in's
# values settle: the headless host renders it with the session's values, in Ardour's blocks.
lead_in=24000
perl -e '
    my ($out, $lead_in, $frames) = @ARGV;
    my $data = "";
    for my $n (0 .. $lead_in + $frames - 1) {
        my $t = $n - $lead_in;
        my $k = $t % 24000;
        $data .= pack("f<", $t < 0 ? 0 : 0.3 * exp(-$k / 6000) * sin(2 * 3.141592653589793 * 110 * $k / 48000));
    }
    open(my $f, ">", $out) or die "cannot write $out";
    binmode $f;
    print $f "RIFF", pack("V", 36 + length $data), "WAVE";
    print $f "fmt ", pack("VvvVVvv", 16, 3, 1, 48000, 48000 * 4, 4, 32);
    print $f "data", pack("V", length $data), $data;
    close $f;' "$work/tone.wav" "$lead_in" "$frames"
host_values=()
IFS=';' read -r -a controls <<<"$values"
for control in "${controls[@]}"; do host_values+=(--set "${control#*|}"); done
"$headless_host" -i "$work/tone.wav" -o "$work/reference.wav" --block 256 --no-news --base-folder "$work/host" \
    "${host_values[@]}" >"$work/reference.log" 2>&1 || { cat "$work/reference.log" >&2; fail "the headless host failed"; }
samples_of "$work/reference.wav" >"$work/reference.txt"

# Where the render with no plug-in has transport sample 0 (start), and the gain of the track's
# panner: the tone is 0 there and the first sample after it is not. Every sample must then be the
# tone: float rounding of the source, the panner and that gain stays below 1e-7 of the tone's
# peak of 0.3, while a sample's shift moves the tone by up to 3e-3 and a missing end by up to
# 4e-3. Sets `reference` to what was found.
read_reference() {
    read -r start gain dry_error < <(awk -v frames="$frames" '
        function tone(t,   k) { k = t % 24000; return 0.3 * exp(-k / 6000) * sin(2 * 3.141592653589793 * 110 * k / 48000) }
        { x[n++] = $1 }
        END {
            for (s = 0; s < n && x[s] == 0; ++s) {}
            s -= 1
            if (n != frames || s < 0 || s >= n - 1) { print -1, 0, 1; exit }
            g = x[s + 1] / tone(1); worst = 0
            for (i = 0; i < n; ++i) { d = x[i] - (i < s ? 0 : g * tone(i - s)); if (d < 0) d = -d; if (d > worst) worst = d }
            printf "%d %.9g %.3g\n", s, g, worst
        }' "$work/none.txt")
    if [ "$start" -lt 0 ]; then
        reference="the render with no plug-in has $(wc -l <"$work/none.txt") frames of $frames, or no tone"
        return 1
    fi
    reference="the render with no plug-in is the tone from file sample $start on (panner gain $gain, largest difference $dry_error)"
    awk -v e="$dry_error" 'BEGIN { exit !(e <= 1e-6) }' || { reference="$reference: it is not the tone"; return 1; }
}

# How far a format's render lies behind where the tone puts the plug-in's output, and the
# relative difference left after that shift: the shift, up to 512 samples either way, that
# leaves the least difference over the first 100 ms of the tone; then the difference over the
# whole render at that shift.
place_of() {
    awk -v start="$start" -v gain="$gain" -v lead_in="$lead_in" '
        FNR == NR { r[FNR - 1] = $1; next }
        { w[FNR - 1] = $1; n = FNR }
        function difference(k, from, to,   i, d, sum, energy) {
            sum = energy = 0
            for (i = from; i < to; ++i) { d = (i + k >= 0 && i + k < n ? w[i + k] : 0) - e[i]; sum += d * d; energy += e[i] * e[i] }
            return energy > 0 ? sqrt(sum / energy) : 1
        }
        END {
            for (i = 0; i < n; ++i) { j = lead_in + i - start; e[i] = j < 0 ? 0 : gain * r[j] }
            best = -1
            for (k = -512; k <= 512; ++k) {
                d = difference(k, start, start + 4800)
                if (best < 0 || d < best) { best = d; shift = k }
            }
            printf "%d %.3g\n", shift, difference(shift, 0, n)
        }' "$work/reference.txt" "$work/$1.txt"
}

# Each format's render must be the plug-in's output for the tone where the reference has it:
# within float rounding, measured 1.2e-7 here (the panner's gain found from one sample), while a
# shift of one sample leaves 2.5e-2. Sets `places` (where each render has the tone) and
# `verdict` (why not).
check_formats() {
    local type shift rest
    places="transport sample 0 lies at file sample $start with no plug-in"
    verdict=
    for type in VST3 LV2; do
        read -r shift rest < <(place_of "$type")
        places="$places, $type at $((start + shift)) (relative difference $rest there)"
        [ -z "$verdict" ] || continue
        if [ "$shift" != 0 ]; then
            verdict="the $type render lies $shift samples behind the tone"
        elif ! awk -v r="$rest" 'BEGIN { exit !(r <= 1e-5) }'; then
            verdict="the $type render is not the plug-in's output for the tone"
        fi
    done
    [ -z "$verdict" ]
}

# The render with no plug-in holds no code of ours: when it is not the tone, or when it has the
# tone elsewhere than usual and the formats do not agree with it, Ardour's export of it is
# tried once more. A format's render that is off fails the test, whatever a second export of it
# shows.
if ! read_reference || { [ "$start" != "$usual_start" ] && ! check_formats; }; then
    echo "$label: $reference${places:+; $places}; the session with no plug-in is exported again"
    first_reference="$reference${places:+ ($places)}"
    places=
    export_render none
    read_reference || fail "$reference, and the first time $first_reference"
    check_formats || fail "$verdict: $places; the first render with no plug-in: $first_reference"
    echo "$label: note: Ardour's first export of the session with no plug-in was off, not the plug-in: $first_reference"
fi
echo "$label: $reference"
if ! check_formats; then
    # The format that is off is exported once more only to tell a shift that repeats from one
    # that came once (as Ardour's late exports do); the test fails either way.
    first="$verdict: $places"
    type=${verdict#the }
    type=${type%% *}
    mv "$work/$type.wav" "$work/$type.first.wav"
    echo "$label: $first; the $type session is exported again to see whether that repeats"
    export_render "$type"
    if check_formats; then
        fail "$first; exported again, the $type render lies where the tone is: the shift came once"
    fi
    fail "$first; exported again: $verdict: $places"
fi

paste "$work/VST3.all" "$work/LV2.all" | awk -v label="$label" '
    { n++; if ($1 == "" || $2 == "") short = 1
      vst3 += $1 * $1; lv2 += $2 * $2; d = $1 - $2; if (d < 0) d = -d; if (d > worst) worst = d }
    END {
        if (short) { printf "%s: renders of different lengths\n", label; exit 1 }
        vst3 = sqrt(vst3 / n); lv2 = sqrt(lv2 / n)
        printf "%s: rms VST3 %.5f, LV2 %.5f, largest difference %.3g\n", label, vst3, lv2, worst
        if (vst3 < 0.01) { printf "%s: the VST3 render is silent\n", label; exit 1 }
        if (lv2 < 0.01) { printf "%s: the LV2 render is silent\n", label; exit 1 }
        if (worst > 1e-6) { printf "%s: the renders differ\n", label; exit 1 }
    }' || fail "the formats' renders differ: $places"

echo "$label: $places"
if [ "$start" != "$usual_start" ]; then
    echo "$label: note: Ardour's export put transport sample 0 at file sample $start in this run, not at $usual_start as usual, the same in every render: Ardour's start, not the plug-in's"
fi
echo "$label: the mono strict-I/O track sounds, the same in both formats, where the tone puts it"
