#!/usr/bin/env bash
# tabulon --assemble against ImageMagick on the same 60 PNG frames of 757 x 90:
#   convert -delay 5 -loop 0 FRAMES -dither None -remap netscape: OUT.gif
# Whole commands timed in turn by bench/paired_time.sh (ratio tabulon / ImageMagick, medians
# of the runs), then frames per second of reduce + import in process.
#
#   bench/assemble_imagemagick.sh [BUILD_DIR]     (default: build-bench, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
RUNS=${RUNS:-7}
WORK=${WORK:-/tmp/tabulon_assemble_bench}
mkdir -p "$WORK/frames"

cmake -S . -B "$BUILD" -G Ninja -DBUILD_BENCH=ON -DBUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 tabulon bench_tabulon_assemble >/dev/null
BENCH=$BUILD/bench/bench_tabulon_assemble
if [ "$(ls "$WORK/frames" | wc -l)" -ne 60 ]; then
    rm -f "$WORK/frames"/*.png
    "$BENCH" --write-frames "$WORK/frames" 60
fi
FRAMES=("$WORK"/frames/frame*.png)
echo "frames: ${#FRAMES[@]} of $(identify -format '%wx%h' "${FRAMES[0]}")"

bash bench/paired_time.sh "$RUNS" \
    "$BUILD/tabulon --assemble $WORK/tabulon.gif ${FRAMES[*]} --delay 5 --loop 0" \
    "convert -delay 5 -loop 0 ${FRAMES[*]} -dither None -remap netscape: $WORK/magick.gif"
ls -l "$WORK/tabulon.gif" "$WORK/magick.gif"

"$BENCH" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
