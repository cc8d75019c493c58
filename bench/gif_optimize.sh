#!/usr/bin/env bash
# Optimised GIF size and whole-process time of tabulon --optimize against gifsicle -O3.
#
#   bench/gif_optimize.sh [BUILD_DIR]        (default: build-bench, a Release build)
#
# Writes three unoptimised GIFs as the render makes them (every frame whole, 256-entry local
# tables of web colours): 60 and 420 flip-label frames of 757 x 90 and 100 frames of a text
# sliding over 320 x 240. For each, gifsicle -O3 and tabulon --optimize with the render's
# path (--palette --merge --crop) and with --smallest rewrite it; the script prints the
# sizes and their ratios, then times each tabulon path against gifsicle with farm-bench
# (runs taken in turn, ratio pair by pair; quote the median).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
RUNS=${RUNS:-9}
WORK=${WORK:-/tmp/tabulon_optimize_bench}
mkdir -p "$WORK"

cmake -S . -B "$BUILD" -G Ninja -DBUILD_BENCH=ON -DBUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 tabulon bench_gif_optimize >/dev/null
TABULON=$BUILD/tabulon
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_gif_optimize" --write-inputs "$WORK"

PART=(--palette --merge --crop)
printf "%-13s %9s %9s %9s %9s %7s %7s\n" input unopt gifsicle part smallest part/g small/g
for name in flip60 flip420 slide100; do
    in=$WORK/$name.gif
    gifsicle -O3 "$in" -o "$WORK/$name.gifsicle.gif"
    "$TABULON" --optimize "$WORK/$name.part.gif" "$in" "${PART[@]}"
    "$TABULON" --optimize "$WORK/$name.smallest.gif" "$in" "${PART[@]}" --smallest
    g=$(stat -c %s "$WORK/$name.gifsicle.gif")
    p=$(stat -c %s "$WORK/$name.part.gif")
    s=$(stat -c %s "$WORK/$name.smallest.gif")
    printf "%-13s %9d %9d %9d %9d %7.3f %7.3f\n" "$name" "$(stat -c %s "$in")" "$g" "$p" "$s" \
        "$(echo "$p / $g" | bc -l)" "$(echo "$s / $g" | bc -l)"
done

for name in flip60 flip420 slide100; do
    in=$WORK/$name.gif
    for extra in "" "--smallest"; do
        echo "== $name: tabulon --optimize ${PART[*]} $extra (A) against gifsicle -O3 (B)"
        # shellcheck disable=SC2086
        farm-bench -n "$RUNS" --vs "gifsicle -O3 $in -o $WORK/b.gif" -- \
            "$TABULON" --optimize "$WORK/a.gif" "$in" "${PART[@]}" $extra | grep -E "wall s|cpu s|A/B"
    done
done
