#!/bin/sh
# Checks the editor's pictures for their sizes, frame layout and alpha channel.
set -eu
dir="${1:-$(cd "$(dirname "$0")/../.." && pwd)/resources/images}"
fail=0
check() {  # file width height alpha(yes/no)
    f="$dir/$1"
    if [ ! -f "$f" ]; then echo "missing: $1"; fail=1; return; fi
    got=$(identify -format '%w %h' "$f")
    if [ "$got" != "$2 $3" ]; then echo "$1: $got, want $2 $3"; fail=1; fi
    has=$(identify -format '%A' "$f")
    case "$4:$has" in
        yes:[Tt]rue|yes:[Bb]lend|no:[Ff]alse|no:[Uu]ndefined) ;;
        *) echo "$1: alpha $has, want $4"; fail=1 ;;
    esac
}
check background.png 1400 1080 no
check pedal.png 497 856 yes
check knob_drive.png 119 15360 yes    # 128 frames of 119 x 120
check knob_level.png 119 15360 yes    # 128 frames of 119 x 120
check knob_tone.png 106 12928 yes     # 128 frames of 106 x 101
check led.png 36 72 yes               # lit, dark
check footswitch_up.png 386 286 yes
check footswitch_down.png 386 286 yes
check logo_about.png 165 32 yes
check icon.png 256 256 yes             # desktop icon, not embedded
if [ -f "$dir/logo.svg" ]; then
    grep -q 'viewBox="0 0 722.30582 134.12806"' "$dir/logo.svg" || { echo "logo.svg: view box"; fail=1; }
    if grep -q -e '<text' -e '@font-face' "$dir/logo.svg"; then echo "logo.svg: holds text or fonts"; fail=1; fi
else
    echo "missing: logo.svg"; fail=1
fi
[ $fail = 0 ] && echo "pictures ok"
exit $fail
