#!/usr/bin/env bash
# Whole-program preview of a 3000 x 3000 GIF of 256 colours against giflib's
# gif2rgb (package giflib-tools) decoding the same file, and the preview's peak
# memory above that of a preview of a tiny GIF, against the picture's RGBA size.
#
#   bench/preview_gif.sh [BUILD_DIR]        (default: build; RUNS=10)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-10}
WORK=${WORK:-/tmp/lumsift_bench}
BIG=$WORK/big3000.gif
TINY=tests/data/gif/conformance/$(ls tests/data/gif/conformance | grep -m1 '\.gif$')
mkdir -p "$WORK"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

cmake -S . -B "$BUILD" -G Ninja -DBUILD_BENCH=ON >/dev/null
ninja -C "$BUILD" -j2 lumsift bench_lumsift_gif_decode >/dev/null
[ -s "$BIG" ] || "$BUILD/bench/bench_lumsift_gif_decode" --write-sample "$BIG"
command -v gif2rgb >/dev/null || { echo "gif2rgb not found (package giflib-tools)" >&2; exit 1; }
echo "input: $BIG ($(stat -c %s "$BIG") bytes)"

PREVIEW=("$BUILD/lumsift" --preview "$BIG" --output "$WORK/out.png")
PEER=(gif2rgb -1 -o /dev/null "$BIG")
# Runs taken in turn; medians in milliseconds.
a=() b=()
"${PREVIEW[@]}" >/dev/null; "${PEER[@]}"
for _ in $(seq "$RUNS"); do
  t0=$(date +%s%N); "${PREVIEW[@]}" >/dev/null; t1=$(date +%s%N); "${PEER[@]}"; t2=$(date +%s%N)
  a+=($(( (t1 - t0) / 1000 ))); b+=($(( (t2 - t1) / 1000 )))
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)] / 1000}'; }
ma=$(median "${a[@]}"); mb=$(median "${b[@]}")
echo "lumsift --preview: $ma ms, gif2rgb: $mb ms (medians of $RUNS)"
awk -v a="$ma" -v b="$mb" 'BEGIN { printf "ratio preview / gif2rgb = %.3f\n", a / b }'

# Peak resident memory (kB) of the two previews.
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
big_kb=$(peak "${PREVIEW[@]}")
tiny_kb=$(peak "$BUILD/lumsift" --preview "$TINY" --output "$WORK/tiny.png")
rgba_kb=$(( 3000 * 3000 * 4 / 1024 ))
echo "peak memory: $big_kb kB, tiny GIF $tiny_kb kB; above it $(( big_kb - tiny_kb )) kB = $(awk -v d=$(( big_kb - tiny_kb )) -v r=$rgba_kb 'BEGIN { printf "%.2f", d / r }') of the RGBA size ($rgba_kb kB)"
