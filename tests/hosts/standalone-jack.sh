#!/usr/bin/env bash
# The Standalone as a JACK client, as a user runs it: its saved audio settings name JACK's
# "system" device. With a JACK server of this run (dummy driver, no realtime) its ports must
# appear and be joined to the server's, and a tone played into them must come out; with no
# server the same settings must leave the app running, its window open.
# Runs in a home of its own; run it under tests/support/run-with-display.sh.
# Usage: standalone-jack.sh STANDALONE_BINARY
set -euo pipefail

binary=$1
client=Tallowfen

fail() {
    echo "standalone-jack: $*" >&2
    exit 1
}

for tool in jackd jack_lsp jack_connect jack_metro jack_rec xwininfo od readelf; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs jackd2 and x11-utils)"
done

# libjack is opened when the app looks for devices, never linked: the app starts without JACK.
needed=$(readelf -d "$binary" | grep NEEDED) || fail "cannot read the libraries $binary needs"
grep -i jack <<<"$needed" >/dev/null && fail "$binary is linked with libjack: $needed"

work=$(mktemp -d)
clients=()
server=
# The clients first, the server once it has dropped their ports: told to stop while it clears
# away a client that has just ended, jackd hangs until it is killed, and a killed server keeps
# its place in JACK's registry, which has room for eight.
stop_all() {
    local pid
    for pid in "${clients[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${clients[@]}"; do wait "$pid" 2>/dev/null || true; done
    clients=()
    [ -n "$server" ] || return 0
    for _ in $(seq 1 50); do
        jack_lsp 2>/dev/null | grep -v '^system:' >/dev/null || break
        sleep 0.1
    done
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
}
trap 'stop_all; rm -rf "$work"' EXIT

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Documents"

# A server of this test alone, which no client may start behind its back. JACK's registry holds
# eight server names, and a server killed with SIGKILL (as by ctest's timeout) keeps its entry:
# one name per test and build tree, so a killed run leaves at most that one entry, which the
# next run clears before it starts.
export JACK_DEFAULT_SERVER=tallowfen-standalone-jack-$(pwd -P | cksum | cut -d' ' -f1) JACK_NO_START_SERVER=1

# A stale entry of this name is cleared by a server of the same name that starts and stops.
clear_stale_entry() {
    local registry=/dev/shm/jack-shm-registry pid end
    [ -e "$registry" ] && grep -aq ":$JACK_DEFAULT_SERVER:" "$registry" || return 0
    jack_lsp >/dev/null 2>&1 && fail "a JACK server named $JACK_DEFAULT_SERVER runs already (another run of this test?)"
    timeout -k 5 40 jackd -r -d dummy -r 48000 -p 512 >"$work/jackd-clear.log" 2>&1 &
    pid=$!
    end=$((SECONDS + 30))
    until jack_lsp >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { cat "$work/jackd-clear.log" >&2; fail "jackd did not start to clear its stale entry"; }
        [ "$SECONDS" -lt "$end" ] || fail "jackd did not answer in 30 seconds while clearing its stale entry"
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if grep -aq ":$JACK_DEFAULT_SERVER:" "$registry"; then
        fail "JACK's registry still holds $JACK_DEFAULT_SERVER after a server of that name stopped"
    fi
    echo "standalone-jack: cleared the stale entry of $JACK_DEFAULT_SERVER from JACK's registry"
}
clear_stale_entry

# What the app stores after the user picked JACK in its audio settings and unmuted the input.
cat >"$XDG_CONFIG_HOME/$client.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
EOF

# Every process lives for a bounded time, also when this script is killed.
start_app() {
    timeout -k 5 150 "$binary" >>"$work/app.log" 2>&1 &
    app=$!
    clients+=("$app")
}

app_is_running() {
    kill -0 "$app" 2>/dev/null
}

# Waits up to 30 seconds (a loaded machine) until the command given succeeds, as long as the app
# runs.
wait_for() {
    local what=$1 end=$((SECONDS + 30))
    shift
    while [ "$SECONDS" -lt "$end" ]; do
        "$@" && return 0
        app_is_running || { cat "$work/app.log" >&2; fail "the app ended while waiting for $what"; }
        sleep 0.1
    done
    cat "$work/app.log" >&2
    fail "no $what after 30 seconds"
}

# grep reads to the end, so that the lister never dies of a closed pipe.
window_open() {
    xwininfo -root -tree 2>/dev/null | grep "\"$client\"" >/dev/null
}

port_listed() {
    jack_lsp 2>/dev/null | grep -x "$1" >/dev/null
}

# Peak of a 16-bit WAV file written by jack_rec, in sample units.
peak() {
    local data
    data=$(grep -obUa data "$1" | head -n 1 | cut -d: -f1)
    od -An -v -t d2 -j $((data + 8)) "$1" \
        | awk '{ for (i = 1; i <= NF; ++i) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}

# One second of the app's first output, 16-bit.
record_output() {
    timeout -k 5 20 jack_rec -f "$1" -d 1 -b 16 "$client:out_1" >/dev/null 2>&1 \
        || fail "jack_rec could not record $client:out_1"
}

# No server: the app falls back to another device (or none) and keeps running.
start_app
wait_for "window without a JACK server" window_open
sleep 1
app_is_running || { cat "$work/app.log" >&2; fail "the app ended without a JACK server"; }
stop_all
echo "standalone-jack: without a JACK server the app starts and keeps running"

# No realtime: any machine can run it.
timeout -k 5 170 jackd -r -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
server=$!
end=$((SECONDS + 30))
while [ "$SECONDS" -lt "$end" ]; do
    jack_lsp >/dev/null 2>&1 && break
    kill -0 "$server" 2>/dev/null || { cat "$work/jackd.log" >&2; fail "jackd did not start"; }
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || fail "jackd did not answer in 30 seconds"

start_app
wait_for "$client ports in JACK" port_listed "$client:out_2"
wait_for "window" window_open

ports=$(jack_lsp -p "$client:")
for port in in_1 in_2 out_1 out_2; do
    direction=input
    [[ $port == out_* ]] && direction=output
    grep -A1 -x "$client:$port" <<<"$ports" | grep "properties: $direction," >/dev/null \
        || fail "$client:$port is missing or not an $direction: $ports"
done
[ "$(grep -c "^$client:" <<<"$ports")" = 4 ] || fail "$client has other ports than two in and two out: $ports"

# The app joins its ports to the device it was given, channel by channel.
connections=$(jack_lsp -c "$client:")
for pair in in_1:system:capture_1 in_2:system:capture_2 out_1:system:playback_1 out_2:system:playback_2; do
    port=${pair%%:*} peer=${pair#*:}
    grep -A1 -x "$client:$port" <<<"$connections" | grep -x "[[:space:]]*$peer" >/dev/null \
        || fail "$client:$port is not connected to $peer: $connections"
done
echo "standalone-jack: $client has ports in_1, in_2, out_1, out_2, connected to system"

# It processes: silence in gives (nearly) silence out, a tone in comes out.
record_output "$work/quiet.wav"
quiet=$(peak "$work/quiet.wav")
timeout -k 5 60 jack_metro -n tone -b 600 -f 440 -A 0.5 -D 50 >"$work/tone.log" 2>&1 &
clients+=($!)
wait_for "tone generator" port_listed tone:600_bpm
jack_connect tone:600_bpm "$client:in_1"
jack_connect tone:600_bpm "$client:in_2"
record_output "$work/tone.wav"
loud=$(peak "$work/tone.wav")
# A sine at half of full scale through the default settings: far above -40 dBFS, and far above
# what came out without it.
if [ "$loud" -le 327 ] || [ "$loud" -le $((quiet * 10)) ]; then
    fail "the tone did not come out of $client:out_1 (peak $loud, $quiet without it, of 32767)"
fi
app_is_running || { cat "$work/app.log" >&2; fail "the app ended while processing"; }
echo "standalone-jack: a tone played into $client comes out (peak $loud of 32767, $quiet without it)"
