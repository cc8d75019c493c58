#!/usr/bin/env bash
# Whole-program colour reduction of a 1920 x 1080 photograph to 256 colours with
# Floyd-Steinberg dithering, written as a GIF:
#   tabulon --assemble OUT.gif PHOTO.png --reduce quantize --dither floyd-steinberg
# against
#   convert PHOTO.png -colors 256 -dither FloydSteinberg OUT.gif
# taken in turn, min and median of each, and the ratio of the medians.
#
#   bench/reduce_assemble.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-5}
WORK=${WORK:-/tmp/tabulon_reduce_bench}
PHOTO=$WORK/photo1080.png
mkdir -p "$WORK"

ninja -C "$BUILD" -j2 tabulon >/dev/null
# The 600 x 400 sample photograph stretched to 1920 x 1280, the middle 1080 rows.
[ -s "$PHOTO" ] || convert tests/data/photo/coffee.png -resize '1920x1280!' -crop 1920x1080+0+100 +repage "$PHOTO"

OURS=("$BUILD/tabulon" --assemble "$WORK/ours.gif" "$PHOTO" --reduce quantize --dither floyd-steinberg)
PEER=(convert "$PHOTO" -colors 256 -dither FloydSteinberg "$WORK/peer.gif")

now_ns() { date +%s%N; }
stats() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f\n", v[1], m }'; }

: >"$WORK/ours.ms"
: >"$WORK/peer.ms"
for _ in $(seq "$RUNS"); do
    t=$(now_ns); "${OURS[@]}"; echo $((($(now_ns) - t) / 1000000)) >>"$WORK/ours.ms"
    t=$(now_ns); "${PEER[@]}"; echo $((($(now_ns) - t) / 1000000)) >>"$WORK/peer.ms"
done
read -r ours_min ours_med < <(stats <"$WORK/ours.ms")
read -r peer_min peer_med < <(stats <"$WORK/peer.ms")
echo "tabulon --assemble (quantize, floyd-steinberg): min $ours_min ms, median $ours_med ms"
echo "convert -colors 256 -dither FloydSteinberg:     min $peer_min ms, median $peer_med ms"
echo "ratio of medians: $(echo "scale=3; $ours_med / $peer_med" | bc)"
