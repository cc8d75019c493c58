#!/usr/bin/env bash
# Fills a folder with animated GIFs as other programs write them, for gif_optimize.sh:
#
#   bench/optimize_corpus.sh DIR BENCH_GIF_OPTIMIZE
#
# Sources: the unoptimised flip and sliding-text GIFs that bench_gif_optimize writes, and
# animations drawn here with ImageMagick (a plasma pan of thousands of colours, a counter, a
# spinning sprite over transparency, a fade, a ball over a still background). Each is written
# again by ImageMagick (whole frames, and its frame optimisation) and by gifsicle (-O1, -O2,
# interlaced, 64 colours, -O3); the animations of the public conformance suite join as they are
# and as gifsicle -O1 writes them. Existing files are kept, so a second run costs nothing.
set -euo pipefail
DIR=$1
BENCH=$2
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$DIR"
SRC=$(mktemp -d)
trap 'rm -rf "$SRC"' EXIT

[ -e "$DIR/tabulon_flip60.gif" ] && exit 0

QT_QPA_PLATFORM=offscreen "$BENCH" --write-inputs "$SRC" > /dev/null
for n in flip60 flip420 slide100; do cp "$SRC/$n.gif" "$SRC/tabulon_$n.gif"; done

# ImageMagick's own animations, each from a folder of frames.
frames() { rm -rf "$SRC/f"; mkdir -p "$SRC/f"; }
frames
convert -size 480x200 -seed 7 plasma:fractal "$SRC/plasma.png"
for i in $(seq 0 23); do convert "$SRC/plasma.png" -crop 200x120+$((i * 11))+$((i * 3)) +repage "$SRC/f/$(printf %03d "$i").png"; done
convert -delay 8 -loop 0 "$SRC"/f/*.png "$SRC/im_plasma_pan.gif"
frames
for i in $(seq 0 39); do
    convert -size 140x44 xc:'#f4f4e8' -font DejaVu-Sans-Bold -pointsize 30 -fill '#203060' \
        -annotate +12+34 "$(printf %04d $((i * 7)))" "$SRC/f/$(printf %03d "$i").png"
done
convert -delay 10 -loop 0 "$SRC"/f/*.png "$SRC/im_counter.gif"
frames
for i in $(seq 0 17); do
    convert -size 64x64 xc:none -fill '#e04020' -draw "translate 32,32 rotate $((i * 20)) rectangle -6,-26 6,26" \
        -fill '#2060c0' -draw "circle 32,32 32,40" "$SRC/f/$(printf %03d "$i").png"
done
convert -dispose background -delay 5 -loop 0 "$SRC"/f/*.png "$SRC/im_spinner.gif"
frames
for i in $(seq 0 15); do
    convert -size 160x100 gradient:'#102040'-'#f0c060' -fill "rgba(255,255,255,0.$((i * 6 / 10)))" \
        -draw "rectangle 0,0 160,100" "$SRC/f/$(printf %03d "$i").png"
done
convert -delay 6 -loop 0 "$SRC"/f/*.png "$SRC/im_fade.gif"
frames
convert -size 200x120 -seed 3 plasma:'#306030'-'#a0c080' -blur 0x2 "$SRC/field.png"
for i in $(seq 0 29); do
    y=$((20 + (i % 15) * (i % 15) / 3))
    convert "$SRC/field.png" -fill '#f0f0f0' -draw "circle $((10 + i * 6)),$y $((10 + i * 6)),$((y + 9))" \
        "$SRC/f/$(printf %03d "$i").png"
done
convert -delay 4 -loop 0 "$SRC"/f/*.png "$SRC/im_ball.gif"

for src in "$SRC"/tabulon_*.gif "$SRC"/im_*.gif; do
    n=$(basename "$src" .gif)
    cp "$src" "$DIR/$n.gif"
    convert "$src" -coalesce -layers optimize "$DIR/$n.im_optimize.gif"
    gifsicle -O1 "$src" -o "$DIR/$n.gs_O1.gif"
    gifsicle -O3 "$src" -o "$DIR/$n.gs_O3.gif"
    # The long flip stays at three writers; the others get every one.
    [ "$n" = tabulon_flip420 ] && continue
    convert "$src" -coalesce "$DIR/$n.im_whole.gif"
    gifsicle -O2 "$src" -o "$DIR/$n.gs_O2.gif"
    gifsicle -i "$src" -o "$DIR/$n.gs_interlaced.gif"
    gifsicle --colors 64 -O2 "$src" -o "$DIR/$n.gs_colors64.gif"
done
for src in "$ROOT"/tests/data/gif/conformance/animated_*.gif; do
    n=suite_$(basename "$src" .gif)
    cp "$src" "$DIR/$n.gif"
    gifsicle -O1 "$src" -o "$DIR/$n.gs_O1.gif"
done
