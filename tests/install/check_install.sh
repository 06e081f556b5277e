#!/usr/bin/env bash
# Installs the build under a scratch root (DESTDIR) and checks the tree a user would get.
# DESTDIR also re-roots the absolute per-user folders (~/.vst3, ~/.lv2), so the machine's own
# folders are never touched.
#
# Usage: check_install.sh BUILD_DIR SCRATCH_DIR BINDIR APPLICATIONS_DIR DOC_DIR VST3_DIR LV2_DIR
#                         LV2_URI APP_NAME HOST_NAME [FONT_LICENCE_FILE...]
# (every folder absolute, as the build installs them)
set -euo pipefail

build=$1 scratch=$2 bindir=$3 applications=$4 docdir=$5 vst3dir=$6 lv2dir=$7
uri=$8 app=$9 host=${10}
shift 10
licences=("$@")

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_file() {
    [ -f "$1" ] || fail "missing $1"
}

case "$scratch" in
    */test-tmp/*) ;;
    *) echo "refusing to use $scratch as the scratch root" >&2; exit 2 ;;
esac
rm -rf "$scratch"
mkdir -p "$scratch"
root=$scratch/root

# An install writes its manifest into the build folder: keep the one of a real install.
manifest=$build/install_manifest.txt
if [ -f "$manifest" ]; then
    cp "$manifest" "$scratch/previous_manifest.txt"
fi
restore_manifest() {
    if [ -f "$scratch/previous_manifest.txt" ]; then
        cp "$scratch/previous_manifest.txt" "$manifest"
    else
        rm -f "$manifest"
    fi
}
trap restore_manifest EXIT

DESTDIR=$root cmake --install "$build" > "$scratch/install.log"
cp "$manifest" "$scratch/manifest.txt"
restore_manifest
trap - EXIT

# The manifest names the files without DESTDIR; each must have landed under the scratch root.
while read -r installed || [ -n "$installed" ]; do
    [ -e "$root$installed" ] || fail "$installed was not installed under the scratch root"
done < "$scratch/manifest.txt"

# VST3: a bundle whose module exports the factory that hosts look for.
vst3=$root$vst3dir/Tallowfen.vst3
vst3_module=$vst3/Contents/$(uname -m)-linux/Tallowfen.so
expect_file "$vst3_module"
if [ -f "$vst3_module" ] && ! grep -qw GetPluginFactory <<< "$(nm -D --defined-only "$vst3_module")"; then
    fail "$vst3_module exports no GetPluginFactory"
fi

# LV2: the bundle is complete and a host that no one here wrote finds it by its URI.
lv2=$root$lv2dir/Tallowfen.lv2
for file in manifest.ttl dsp.ttl ui.ttl libTallowfen.so; do
    expect_file "$lv2/$file"
done
if ! grep -qxF "$uri" <<< "$(LV2_PATH=$root$lv2dir lv2ls)"; then
    fail "lv2ls does not list $uri"
fi
if report=$(LV2_PATH=$root$lv2dir lv2info "$uri" 2>&1); then
    grep -qF "Name:              Tallowfen" <<< "$report" || fail "lv2info names no Tallowfen: $report"
    grep -qF "Binary:            file://$lv2/libTallowfen.so" <<< "$report" \
        || fail "lv2info reads the binary from elsewhere: $report"
else
    fail "lv2info $uri: $report"
fi

# The programs.
[ -x "$root$bindir/$app" ] || fail "missing app $root$bindir/$app"
[ -x "$root$bindir/$host" ] || fail "missing host $root$bindir/$host"
if [ -x "$root$bindir/$host" ] && ! "$root$bindir/$host" --help > /dev/null; then
    fail "the installed host does not run"
fi

# The desktop entry starts the installed app by its full path (the prefix, not the scratch root).
entry=$root$applications/audio.corvane.tallowfen.desktop
expect_file "$entry"
if [ -f "$entry" ]; then
    [ "$(head -n 1 "$entry")" = "[Desktop Entry]" ] || fail "$entry starts with no [Desktop Entry]"
    for line in "Type=Application" "Name=Tallowfen" "Exec=$bindir/$app" "Icon=audio.corvane.tallowfen" \
        "Categories=AudioVideo;Audio;"; do
        grep -qxF "$line" "$entry" || fail "$entry has no line $line"
    done
    if command -v desktop-file-validate > /dev/null && ! desktop-file-validate "$entry"; then
        fail "$entry is not a valid desktop entry"
    fi
fi

# The entry's icon, where the icon theme looks for a 256-pixel application icon by that name.
icon=$root$(dirname "$applications")/icons/hicolor/256x256/apps/audio.corvane.tallowfen.png
expect_file "$icon"
if [ -f "$icon" ]; then
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$icon is no PNG"
    # The PNG header's width and height, big-endian at bytes 16 to 23.
    [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 1 0 0 0 1 0" ] \
        || fail "$icon is not 256 x 256"
fi

# Font licences: inside each bundle and with the programs, one folder per package.
for licence in "${licences[@]}"; do
    package=$(basename "$(dirname "$licence")")
    name=$(basename "$licence")
    for place in "$vst3/Contents/Resources/licences" "$lv2/licences" "$root$docdir/licences"; do
        if ! cmp -s "$licence" "$place/$package/$name"; then
            fail "$place/$package/$name is not a copy of $licence"
        fi
    done
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s); the installed tree is under $root" >&2
    exit 1
fi
rm -rf "$scratch"
echo "installed tree checked"
