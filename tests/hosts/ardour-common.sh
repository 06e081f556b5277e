# Shared by the Ardour host tests (sourced): a private home for Ardour and the plug-ins, the
# VST3 scanner, and Ardour's own tools run under a time limit, a hang tried again only once its
# stacks are read, kept and show no thread of the host in the plug-in's code. The sourcing
# script sets `label` (for messages) before sourcing.
#
# From the environment (stand-ins in tests/hosts/stand-ins, slow machines):
#   TALLOWFEN_ARDOUR_LUA, TALLOWFEN_ARDOUR_EXPORT, TALLOWFEN_ARDOUR_VST3_SCANNER  the tools
#   TALLOWFEN_GDB                what reads a hung run's stacks (gdb)
#   TALLOWFEN_ARDOUR_TIME_LIMIT  seconds each attempt may take, instead of the script's limits
#   TALLOWFEN_TEST_SECONDS       what the whole test may take: less than its ctest TIMEOUT, so
#                                that a test out of time says so itself (default 840)

fail() {
    echo "$label: $*" >&2
    exit 1
}

ardour_lua=${TALLOWFEN_ARDOUR_LUA:-ardour7-lua}
ardour_export=${TALLOWFEN_ARDOUR_EXPORT:-ardour7-export}
gdb_tool=${TALLOWFEN_GDB:-gdb}
test_end=$((SECONDS + ${TALLOWFEN_TEST_SECONDS:-840}))
hosts_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

command -v "$ardour_lua" >/dev/null || fail "$ardour_lua is not installed (scripts/setup.sh installs ardour)"
command -v "$ardour_export" >/dev/null || fail "$ardour_export is not installed (scripts/setup.sh installs ardour)"
command -v "$gdb_tool" >/dev/null || fail "$gdb_tool is not installed (scripts/setup.sh installs gdb)"
vst3_scanner=${TALLOWFEN_ARDOUR_VST3_SCANNER:-$(dpkg -L ardour 2>/dev/null | grep -m1 '/ardour-vst3-scanner$' || true)}
[ -n "$vst3_scanner" ] || fail "the ardour package has no ardour-vst3-scanner"
ardour_lib=$(dirname "$vst3_scanner")

# A failing test keeps what it made (sessions, logs, renders) and names it.
work=$(mktemp -d "${TMPDIR:-/tmp}/$(tr -c 'a-zA-Z0-9\n' '-' <<<"$label" | tr -s '-' | sed 's/-$//').XXXXXX")
running=
leave_work() {
    local status=$?
    [ -z "$running" ] || stop_tree "$running"
    if [ "$status" = 0 ]; then
        rm -rf "$work"
    else
        echo "$label: failed; its work folder (sessions, logs, renders) is kept: $work" >&2
    fi
}
trap leave_work EXIT
trap 'exit 143' TERM INT HUP

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$HOME/Documents" "$HOME/.vst3" "$HOME/.lv2"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
# The dummy backend is hidden unless asked for.
echo '<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>' \
    >"$XDG_CONFIG_HOME/ardour7/config"

# The bundles install_bundle made known, as paths and as the links in the home.
plugin_bundles=()

# Makes a bundle known to Ardour: linked into the home, and for a VST3 seen by Ardour's scanner,
# without which Ardour does not list it.
install_bundle() {
    local type=$1 bundle
    bundle=$(cd "$2" && pwd)
    case $type in
        VST3)
            ln -s "$bundle" "$HOME/.vst3/Tallowfen.vst3"
            LD_LIBRARY_PATH=$ardour_lib timeout 120 "$vst3_scanner" -v "$HOME/.vst3/Tallowfen.vst3" \
                >"$work/scan.log" 2>&1 || { cat "$work/scan.log" >&2; fail "the VST3 scanner failed"; }
            ;;
        LV2) ln -s "$bundle" "$HOME/.lv2/Tallowfen.lv2" ;;
        *) fail "unknown plug-in type $type" ;;
    esac
    # Where its code lies in a hung run's stacks: loaded through the link or from the bundle.
    plugin_bundles+=("$bundle" "$HOME/.${type,,}/Tallowfen.${type,,}")
}

# PID and every process below it.
tree_of() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1" 2>/dev/null); do tree_of "$child"; done
}

stop_tree() {
    local pids
    pids=$(tree_of "$1")
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Every thread's stack of a run and of what it started, after the libraries each process has
# loaded (where their code lies). Fails when gdb could not read them for any process: a hang
# whose stacks are unknown may be the plug-in's.
stacks_of() {
    local pid output status readable=0
    for pid in $(tree_of "$1"); do
        echo "--- threads of process $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
        status=0
        output=$(timeout -k 5 60 "$gdb_tool" -p "$pid" -batch -ex 'info sharedlibrary' -ex 'thread apply all bt' \
            2>&1 </dev/null) || status=$?
        echo "$output"
        if [ "$status" != 0 ] || ! grep -Eq '^(From +To +Syms Read|No shared libraries loaded)' <<<"$output" \
            || ! grep -q '^Thread [0-9]' <<<"$output" || ! grep -q '^#0 ' <<<"$output"; then
            echo "(gdb could not read them: exit $status)"
            readable=1
        fi
    done
    return $readable
}

# Threads of the host whose stacks pass through the plug-in's code. A frame is the plug-in's when
# its address lies in the code of a library loaded from one of the plug-in's bundles (gdb names
# the file only for frames it has no source for), or when it names the plug-in's code; the
# host's, when it lies in or names Ardour's libraries. The plug-in's own threads (the framework's
# message thread, its timers, the news thread) wait in its code by design and hold no frame of
# the host.
plugin_frames='Tallowfen|Brasswick|corvane::|tallowfen::|QV_'
host_frames='libardour|libpbd|libevoral|libtemporal|/usr/lib/ardour7/'
host_threads_in_plugin() {
    awk -v ours="$plugin_frames" -v host="$host_frames" -v bundles="$(printf '%s|' "${plugin_bundles[@]}")" '
        function flush() { if (name != "" && in_plugin && in_host) print name; name = ""; in_plugin = in_host = 0 }
        # Fixed-width lower-case hex, so that addresses compare as strings.
        function address(text) { text = tolower(substr(text, 3)); while (length(text) < 16) text = "0" text; return text }
        function in_bundle(path,   i) { for (i = 1; i <= nbundles; ++i) if (bundle[i] != "" && index(path, bundle[i] "/") == 1) return 1; return 0 }
        function inside(a, kind,   i) { for (i = 1; i <= nlibs; ++i) if (kinds[i] == kind && a >= from[i] && a < to[i]) return 1; return 0 }
        BEGIN { nbundles = split(bundles, bundle, "|") }
        /^--- threads of process / { flush(); nlibs = 0; next }
        /^0x[0-9a-fA-F]+ +0x[0-9a-fA-F]+ +(Yes|No)/ {
            path = $0; sub(/^0x[0-9a-fA-F]+ +0x[0-9a-fA-F]+ +(Yes \(\*\)|Yes|No) +/, "", path)
            kind = in_bundle(path) ? "plugin" : (path ~ host ? "host" : "")
            if (kind != "") { ++nlibs; from[nlibs] = address($1); to[nlibs] = address($2); kinds[nlibs] = kind }
            next
        }
        /^Thread / { flush(); name = $0; next }
        /^#[0-9]/ {
            a = $2 ~ /^0x[0-9a-fA-F]+$/ ? address($2) : ""
            if ($0 ~ ours || (a != "" && inside(a, "plugin"))) in_plugin = 1
            if ($0 ~ host || (a != "" && inside(a, "host"))) in_host = 1
        }
        END { flush() }' "$1"
}

# Runs LOG COMMAND...: one of Ardour's tools, which hang now and then inside Ardour. A run is
# done when it printed `done_text` (default: a line starting with DONE) and exited with 0: a
# crash after that line (as the export unloads the session, where the plug-in is deactivated and
# destroyed) or an abort is a failure. A run that does not end within `time_limit` seconds
# (default 120) is a hang: its stacks go into the log and onto the test's output; one in the
# plug-in's code, or one whose stacks gdb could not read, fails the test; any other is tried
# again, up to three attempts in all. A crash leaves the crashing thread's stack in the log.
# `before_each`, when set, is run before every attempt. `abort_counts`, when set, is a command
# for runs that load no plug-in: an abort (exit 134) of such a run cannot be ours; it counts as
# done when that command, which checks what the run made, succeeds, and is tried again when not.
# Output is line-buffered, so that a line printed before an abort is in the log.
run_ardour() {
    local log=$1
    shift
    local limit=${TALLOWFEN_ARDOUR_TIME_LIMIT:-${time_limit:-120}}
    : >"$log"
    for attempt in 1 2 3; do
        [ "$((test_end - SECONDS))" -ge "$limit" ] \
            || fail "no time left within the test's budget for attempt $attempt of $(basename "$1") (log: $log)"
        [ -n "${before_each:-}" ] && $before_each
        echo "=== attempt $attempt: $*" >>"$log"
        local output=$log.attempt$attempt status=0 end=$((SECONDS + limit))
        # In the work folder with core dumps on: an abort leaves its stack in the log.
        rm -f "$work"/core "$work"/core.[0-9]*
        (
            cd "$work" || exit
            ulimit -c unlimited 2>/dev/null
            exec stdbuf -oL -eL "$@"
        ) >"$output" 2>&1 </dev/null &
        running=$!
        while kill -0 "$running" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
            sleep 0.2
        done
        if kill -0 "$running" 2>/dev/null; then
            local stacks=$log.stacks$attempt readable=yes
            stacks_of "$running" >"$stacks" || readable=
            stop_tree "$running"
            running=
            cat "$output" "$stacks" >>"$log"
            echo "$label: $(basename "$1") hung (attempt $attempt, $limit s); every thread's stack:" >&2
            cat "$stacks" >&2
            [ -n "$readable" ] || fail "$(basename "$1") hung, and gdb could not read every thread's stack: the plug-in's code cannot be ruled out, so it is not tried again (log: $log)"
            local stuck
            stuck=$(host_threads_in_plugin "$stacks" | sort -u | paste -sd ';' -)
            [ -z "$stuck" ] || fail "$(basename "$1") hung in the plug-in's code, in: $stuck (log: $log)"
            echo "$label: no thread of the host is in the plug-in's code: Ardour's own hang; again" >&2
            continue
        fi
        wait "$running" || status=$?
        running=
        cat "$output" >>"$log"
        if [ "$status" = 0 ] && grep -q "${done_text:-^DONE}" "$output"; then
            return 0
        fi
        local after_done=
        grep -q "${done_text:-^DONE}" "$output" && after_done=' after it printed that it was done'
        [ "$status" -le 128 ] || stack_of_core "$log.crash$attempt" >>"$log"
        if [ "$status" = 134 ] && [ -n "${abort_counts:-}" ]; then
            local why
            if why=$($abort_counts 2>&1); then
                echo "$label: $(basename "$1") aborted (exit 134)$after_done with no plug-in loaded, which cannot be ours; what it made counts: $why (log: $log)"
                return 0
            fi
            echo "$label: $(basename "$1") aborted (exit 134)$after_done with no plug-in loaded, which cannot be ours, and what it made does not count: $why; again" >&2
            continue
        fi
        tail -n 30 "$output" >&2
        case $status in
            0) fail "$(basename "$1") ended without finishing (log: $log)" ;;
            134) fail "$(basename "$1") aborted (exit 134)$after_done (log: $log)" ;;
            *) fail "$(basename "$1") failed (exit $status)$after_done (log: $log)" ;;
        esac
    done
    fail "$(basename "$1") did not finish in three attempts (log: $log)"
}

# The stack of the crashing thread of a run that dumped its core in the work folder, kept in
# FILE and shown on the test's output; the core itself is too large to keep.
stack_of_core() {
    local core program
    core=$(ls "$work"/core "$work"/core.[0-9]* 2>/dev/null | head -n 1 || true)
    [ -n "$core" ] || return 0
    program=$("$gdb_tool" -batch -c "$core" 2>/dev/null </dev/null | sed -n "s/^Core was generated by \`\([^ ']*\).*/\1/p")
    timeout -k 5 120 "$gdb_tool" -batch -ex 'bt 30' "$program" "$core" 2>&1 </dev/null \
        | grep -E '^(#[0-9]|Program terminated)' | awk '!seen[$0]++' >"$1" || true
    rm -f "$work"/core "$work"/core.[0-9]*
    echo "$label: the stack of the crashing thread ($program):" >&2
    cat "$1" >&2
    cat "$1"
}
