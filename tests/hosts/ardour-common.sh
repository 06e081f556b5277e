# Shared by the Ardour host tests (sourced): a private home for Ardour and the plug-ins, the
# VST3 scanner, and Ardour's own tools run under a time limit and tried again when they hang.
# The sourcing script sets `label` (for messages) before sourcing.

fail() {
    echo "$label: $*" >&2
    exit 1
}

command -v ardour7-lua >/dev/null || fail "ardour7-lua is not installed (scripts/setup.sh installs it)"
ardour_lib=$(dirname "$(dpkg -L ardour | grep -m1 '/ardour-vst3-scanner$')")
hosts_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$HOME/Documents" "$HOME/.vst3" "$HOME/.lv2"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
# The dummy backend is hidden unless asked for.
echo '<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>' \
    >"$XDG_CONFIG_HOME/ardour7/config"

# Makes a bundle known to Ardour: linked into the home, and for a VST3 seen by Ardour's scanner,
# without which Ardour does not list it.
install_bundle() {
    local type=$1 bundle
    bundle=$(cd "$2" && pwd)
    case $type in
        VST3)
            ln -s "$bundle" "$HOME/.vst3/Tallowfen.vst3"
            LD_LIBRARY_PATH=$ardour_lib timeout 120 "$ardour_lib/ardour-vst3-scanner" -v "$HOME/.vst3/Tallowfen.vst3" \
                >"$work/scan.log" 2>&1 || { cat "$work/scan.log" >&2; fail "the VST3 scanner failed"; }
            ;;
        LV2) ln -s "$bundle" "$HOME/.lv2/Tallowfen.lv2" ;;
        *) fail "unknown plug-in type $type" ;;
    esac
}

# Runs LOG COMMAND...: Ardour's tools hang now and then; a run that does not end in time is
# tried again, up to three times. A run counts as done when its log holds `done_text` (default:
# a line starting with DONE); `before_each`, when set, is run before every attempt,
# `time_limit` is the seconds an attempt may take (default 120), and `retry_on` lists the exit
# codes that count as Ardour's own hang (default: those of a run stopped by the time limit).
run_ardour() {
    local log=$1
    shift
    for attempt in 1 2 3; do
        [ -n "${before_each:-}" ] && $before_each
        local status=0
        timeout -k 10 "${time_limit:-120}" "$@" >"$log" 2>&1 || status=$?
        grep -q "${done_text:-^DONE}" "$log" && return 0
        if [[ " ${retry_on:-124 137} " != *" $status "* ]]; then
            cat "$log" >&2
            fail "$(basename "$1") failed (exit $status)"
        fi
        echo "$label: $(basename "$1") ended without finishing (attempt $attempt); again" >&2
        tail -n 20 "$log" >&2
    done
    fail "$(basename "$1") did not finish in three attempts"
}
