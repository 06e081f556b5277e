#!/usr/bin/env bash
# A session with the plug-in on a track, saved and reopened in Ardour (Debian's ardour package,
# its headless Lua interpreter and dummy audio backend), as a user would: create a session, set
# the plug-in's knobs, save; reopen and read the values; reopen, let it run two seconds, save;
# reopen and read again. After every save the state Ardour stored must carry the values too.
# Runs in a home of its own; run it under tests/support/run-with-display.sh.
# Usage: ardour-round-trip.sh VST3 BUNDLE.vst3
#        ardour-round-trip.sh LV2 BUNDLE.lv2 URI
set -euo pipefail

type=$1
uri=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

label="ardour-round-trip ($type)"
source "$here/ardour-common.sh"

# The user's knobs, normalised: every parameter away from its default (control name|ID=value).
values="HQ|HQ=1;Power|POWER=0;Level|LEVEL=0.25;Tone|TONELO=0.75;Dist|DIST=0.875;Input Gain|IGAIN=0.625"
values+=";Output Gain|OGAIN=0.375;Mix|MIX=0.5;Noise Gate|COMP=0.125;Circuit Type|MODS=0.5;To Amp|OUTAMP=1"
# The same values as the plug-in's state holds them.
expected=(HQ=1 Power=0 Level=0.25 Tone=0.75 Dist=0.875 InputGain=0.625 OutputGain=0.375 Mix=0.5 NoiseGate=0.125
    CircuitType=0.5 ToAmp=1)

install_bundle "$type" "$2"
plugin=Tallowfen
[ "$type" = LV2 ] && plugin=$uri

session=$work/sessions/roundtrip

# One step in the interpreter.
start_over() {
    if [ "$step" = create ]; then rm -rf "$session"; fi
}
run_step() {
    step=$1
    TF_STEP=$1 TF_SESSION=$session TF_TYPE=$type TF_PLUGIN=$plugin TF_VALUES=$values TF_WAIT_MS=$2 \
        before_each=start_over time_limit=90 run_ardour "$work/$1-$3.log" "$ardour_lua" "$hosts_dir/ardour-session.lua"
}

# The framework's own base64 ("<size>." then 6 bits a character, least significant first), as
# the LV2 state keeps the plug-in's state; printable bytes only.
juce_base64_text() {
    awk '{
        table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
        text = substr($0, index($0, ".") + 1); bits = 0; count = 0
        for (i = 1; i <= length(text); ++i) {
            bits += (index(table, substr(text, i, 1)) - 1) * 2 ^ count; count += 6
            while (count >= 8) {
                byte = bits % 256; bits = int(bits / 256); count -= 8
                printf "%s", (byte >= 32 && byte < 127) ? sprintf("%c", byte) : " "
            }
        }
    }'
}

# The plug-in's state as Ardour stored it at the last save, as text.
saved_state() {
    case $type in
        VST3)
            # A VST3 preset stream, base64 in the session file, holding the component's state.
            tr -d '\n' <"$session/roundtrip.ardour" | grep -o '<chunk>[^<]*</chunk>' | head -n 1 \
                | sed 's:</*chunk>::g' | base64 -d 2>/dev/null | tr -c '[:print:]' ' ' || true
            ;;
        LV2)
            local newest
            newest=$(ls -td "$session"/plugins/*/state* 2>/dev/null | head -n 1)
            [ -n "$newest" ] || return 0
            grep -o ':StateString> "[^"]*"' "$newest/state.ttl" | sed 's/.*> "//; s/"$//' | juce_base64_text || true
            ;;
    esac
}

check_saved_state() {
    local when=$1 state
    state=$(saved_state)
    [[ "$state" == *Tallowfen_Preset* ]] || fail "$when: no plug-in state in the saved session"
    for pair in "${expected[@]}"; do
        local attribute=${pair%%=*} want=${pair#*=} got
        got=$(grep -o " $attribute=\"[^\"]*\"" <<<"$state" | head -n 1 | sed 's/.*="\(.*\)"/\1/' || true)
        [ -n "$got" ] || fail "$when: the saved state has no $attribute: $state"
        awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; exit !(d < 1e-4 && d > -1e-4) }' \
            || fail "$when: the saved state holds $attribute=$got, not $want"
    done
}

# What the plug-in holds, as the interpreter printed it (VST3: Ardour reads it back from the
# plug-in; LV2: Ardour's controls are not refreshed from a restored state, so only the saved
# state tells).
check_printed_values() {
    local when=$1 log=$2
    [ "$type" = VST3 ] || return 0
    local IFS=';'
    for pair in $values; do
        local control=${pair%%|*} want=${pair#*=} got
        got=$(grep -m1 "^VALUE $control=" "$log" | sed 's/^VALUE [^=]*=//' || true)
        [ -n "$got" ] || fail "$when: no value printed for $control"
        awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; exit !(d < 1e-4 && d > -1e-4) }' \
            || fail "$when: the plug-in holds $control=$got, not $want"
    done
}

run_step create 0 1
check_saved_state "first save"
run_step reopen 0 2
check_printed_values "reopened" "$work/reopen-2.log"
check_saved_state "saved again right after reopening"
run_step reopen 2000 3
check_printed_values "reopened after two seconds" "$work/reopen-3.log"
check_saved_state "saved after two seconds"
run_step reopen 0 4
check_printed_values "reopened a third time" "$work/reopen-4.log"
echo "ardour-round-trip ($type): values kept over three saves and reloads"
