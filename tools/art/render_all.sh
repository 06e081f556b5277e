#!/bin/sh
# Renders every picture of the editor again and writes them into resources/images/.
# Needs Blender (Cycles on the CPU) and ImageMagick; the build itself needs neither.
#   tools/art/render_all.sh            final quality
#   DRAFT=1 tools/art/render_all.sh    few samples and every 8th knob frame, for a quick look
#   tools/art/render_all.sh pedal led  only the named stages (background logo pedal knobs led
#                                      footswitch icon; strips restitches the knob frames; icon
#                                      assembles the desktop icon from the pictures already made)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/resources/images"
work="${ART_WORK:-$root/build/art}"
threads="${ART_THREADS:-4}"
mkdir -p "$out" "$work"

if [ "${DRAFT:-0}" = 1 ]; then
    pedal_samples=32; part_samples=24; knob_samples=24; knob_step=8; bg_samples=8
else
    pedal_samples=384; part_samples=160; knob_samples=64; knob_step=1; bg_samples=32
fi

stages="${*:-background logo pedal knobs led footswitch icon}"
want() { case " $stages " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

blend() {
    blender -b -t "$threads" -P "$@" >"$work/blender.log" 2>&1 || { tail -30 "$work/blender.log"; exit 1; }
    grep -E "^ Time:" "$work/blender.log" | sed 's/^/    /' || true
}
png() {  # recompress for the repository
    convert "$1" -strip -define png:compression-level=9 -define png:compression-filter=5 "$2"
}

if want background; then
echo "background"
blend "$here/background.py" -- --out "$work" --samples "$bg_samples"
png "$work/background.png" "$out/background.png"

fi

if want logo; then
echo "logo"
blend "$here/logo.py" -- --out "$work"
cp "$work/logo.svg" "$out/logo.svg"
png "$work/logo_about.png" "$out/logo_about.png"

fi

if want pedal; then
echo "pedal"
blend "$here/pedal_scene.py" -- --what pedal --out "$work" --samples "$pedal_samples"
# The ground shadow fades out before the picture's edge instead of being cut by it.
convert -size 497x856 xc:black -fill white -draw "rectangle 6,6 490,849" -blur 0x4 "$work/edge_mask.png"
convert "$work/pedal.png" \( +clone -alpha extract "$work/edge_mask.png" -compose multiply -composite \) \
    -alpha off -compose copy_opacity -composite "$work/pedal_faded.png"
png "$work/pedal_faded.png" "$out/pedal.png"

fi

# "knobs" renders the frames and stitches them; "strips" only stitches frames rendered before.
if want knobs || want strips; then
for knob in knob_drive knob_level knob_tone; do
    echo "$knob"
    if want knobs; then
        rm -f "$work/frames/$knob"_*.png
        blend "$here/pedal_scene.py" -- --what "$knob" --out "$work/frames" --samples "$knob_samples" --step "$knob_step"
    fi
    mkdir -p "$work/smooth"
    list=""
    i=0
    while [ $i -lt 128 ]; do
        src=$(printf '%s_%03d.png' "$knob" $(( i / knob_step * knob_step )))
        if [ $(( i % knob_step )) = 0 ]; then
            # The soft shadow around the knob is smoothed; the knob itself stays as rendered.
            f="$work/frames/$src"
            convert "$f" \( +clone -channel RGBA -blur 0x1.4 \) +swap \
                \( "$f" -alpha extract -threshold 96% -morphology Dilate Disk:1 \) \
                -compose over -composite "$work/smooth/$src"
        fi
        list="$list $work/smooth/$src"
        i=$(( i + 1 ))
    done
    # shellcheck disable=SC2086
    convert $list -append "$work/$knob.png"
    png "$work/$knob.png" "$out/$knob.png"
done
fi

if want led; then
echo "led"
blend "$here/pedal_scene.py" -- --what led_on --out "$work" --samples "$part_samples"
blend "$here/pedal_scene.py" -- --what led_off --out "$work" --samples "$part_samples"
# A lit LED spills red light around its bezel and onto the paint.
convert -size 36x36 xc:none -fill 'rgb(255,24,8)' -draw "circle 18,18 18,28" -blur 0x4 \
    -channel A -evaluate multiply 1.9 +channel "$work/led_glow.png"
convert "$work/led_glow.png" "$work/led_on.png" -compose over -composite \
    \( "$work/led_glow.png" -channel A -evaluate multiply 0.35 +channel \) -compose screen -composite \
    "$work/led_lit.png"
convert "$work/led_lit.png" "$work/led_off.png" -append "$work/led.png"
png "$work/led.png" "$out/led.png"

fi

if want footswitch; then
echo "footswitch"
blend "$here/pedal_scene.py" -- --what footswitch_up --out "$work" --samples "$part_samples"
blend "$here/pedal_scene.py" -- --what footswitch_down --out "$work" --samples "$part_samples"
png "$work/footswitch_up.png" "$out/footswitch_up.png"
png "$work/footswitch_down.png" "$out/footswitch_down.png"
fi

if want icon; then
echo "icon"
# The pedal as the editor shows it (knobs at noon, LED dark, footswitch up), from above, fitted
# into the square that desktop menus show.
convert "$out/knob_drive.png" -crop 119x120+0+7680 +repage "$work/icon_drive.png"
convert "$out/knob_level.png" -crop 119x120+0+7680 +repage "$work/icon_level.png"
convert "$out/knob_tone.png" -crop 106x101+0+6464 +repage "$work/icon_tone.png"
convert "$out/led.png" -crop 36x36+0+36 +repage "$work/icon_led.png"
convert "$out/pedal.png" \
    "$work/icon_drive.png" -geometry +72+70 -composite \
    "$work/icon_level.png" -geometry +314+70 -composite \
    "$work/icon_tone.png" -geometry +198+166 -composite \
    "$work/icon_led.png" -geometry +232+48 -composite \
    "$out/footswitch_up.png" -geometry +52+546 -composite \
    -trim +repage -filter Lanczos -resize 256x256 -background none -gravity center -extent 256x256 \
    "$work/icon.png"
png "$work/icon.png" "$out/icon.png"
fi

"$here/check_sizes.sh"
