#!/bin/sh
# Lays the pictures out at the editor's design positions, with stand-ins for the meters and
# the cream texts, so the whole window can be judged at a glance.
#   tools/art/preview.sh [frame] [footswitch up|down] [led 0|1]  ->  build/art/preview.png
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
img="$root/resources/images"
out="${ART_WORK:-$root/build/art}"
frame="${1:-64}"
fs="${2:-up}"
led="${3:-0}"
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
cream='#f0e9de'
version=$(sed -n 's/^project([^)]*VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in $root/CMakeLists.txt" >&2; exit 1; }
strip() {  # file frame-width frame-height -> one frame at the given index
    convert "$img/$1" -crop "${2}x${3}+0+$(( frame * $3 ))" +repage "$out/preview_$1"
}
strip knob_drive.png 119 120
strip knob_level.png 119 120
strip knob_tone.png 106 101
convert "$img/led.png" -crop "36x36+0+$(( led * 36 ))" +repage "$out/preview_led.png"
convert "$img/background.png" \
    "$img/pedal.png" -geometry +452+112 -composite \
    "$out/preview_knob_drive.png" -geometry +524+182 -composite \
    "$out/preview_knob_level.png" -geometry +766+182 -composite \
    "$out/preview_knob_tone.png" -geometry +650+278 -composite \
    "$out/preview_led.png" -geometry +684+160 -composite \
    "$img/footswitch_$fs.png" -geometry +504+658 -composite \
    -fill '#00000080' -draw "rectangle 140,110 179,909" -draw "rectangle 1230,110 1269,909" \
    -fill '#2fb24a' -draw "rectangle 144,600 175,905" -draw "rectangle 1234,650 1265,905" \
    \( -background none -fill "$cream" "$img/logo_about.png" -channel RGB -fill "$cream" -colorize 100 +channel \) \
    -geometry +28+26 -composite \
    -fill '#00000040' -stroke "$cream" -strokewidth 2 -draw "roundrectangle 475,12 925,66 8,8" -stroke none \
    -fill "$cream" -font "$font" -pointsize 26 -gravity north -annotate +0+24 "Default Preset" \
    -pointsize 18 -annotate +0+72 " - v$version" \
    -font "$bold" -pointsize 24 -gravity northwest -annotate +262+22 "HQ" \
    -font "$font" -pointsize 20 \
    -annotate +336+990 "TO AMP" -annotate +478+990 "TYPE" -annotate +617+990 "GATE" \
    -annotate +740+990 "IN" -annotate +844+990 "OUT" -annotate +952+990 "MIX" \
    -fill none -stroke "$cream" -strokewidth 2 \
    -draw "circle 370,1037 370,1053" -draw "circle 640,1037 640,1053" -draw "circle 750,1037 750,1053" \
    -draw "circle 860,1037 860,1053" -draw "circle 970,1037 970,1053" \
    -draw "roundrectangle 445,1020 565,1054 6,6" \
    "$out/preview.png"
echo "$out/preview.png"
