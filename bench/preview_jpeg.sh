#!/usr/bin/env bash
# Preview latency for a large JPEG, measured against a full-size decode by djpeg.
#
#   bench/preview_jpeg.sh [BUILD_DIR]        (default: build)
#
# Makes a 6000 x 4000 JPEG (quality 90) once, then
#  1. when lumsift has --preview: times `lumsift --preview BIG.jpg --output OUT.png`
#     against `djpeg -outfile /dev/null BIG.jpg` (hyperfine when installed, else
#     a loop of runs taken in turn, min and median) and prints the ratio;
#  2. runs the in-process benchmark bench_jpeg_scaled_decode on the same file
#     (scaled decode with the 254 x 280 hint against libjpeg's full-size decode).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-10}
WORK=${WORK:-/tmp/lumsift_bench}
BIG=$WORK/BIG.jpg
OUT=$WORK/out.png
mkdir -p "$WORK"

cmake -S . -B "$BUILD" -G Ninja -DBUILD_BENCH=ON >/dev/null
ninja -C "$BUILD" -j2 lumsift bench_jpeg_scaled_decode >/dev/null
BENCH=$BUILD/bench/bench_jpeg_scaled_decode

if [ ! -s "$BIG" ]; then
    "$BENCH" --write-sample "$BIG"
fi
echo "input: $BIG ($(stat -c %s "$BIG") bytes)"

now_ns() { date +%s%N; }

# Prints min and median of the numbers on standard input (milliseconds).
stats() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f\n", v[1], m }'; }

if ! command -v djpeg >/dev/null; then
    echo "djpeg not found (package libjpeg-turbo-progs); skipping the whole-program comparison"
elif "$BUILD/lumsift" --help 2>&1 | grep -q -- '--preview'; then
    PREVIEW=("$BUILD/lumsift" --preview "$BIG" --output "$OUT")
    PEER=(djpeg -outfile /dev/null "$BIG")
    if command -v hyperfine >/dev/null; then
        hyperfine -N -w 2 -r "$RUNS" --export-json "$WORK/hyperfine.json" \
            "${PREVIEW[*]}" "${PEER[*]}"
        python3 - "$WORK/hyperfine.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("median preview %.1f ms, djpeg %.1f ms, ratio %.3f" % (r[0]["median"] * 1e3, r[1]["median"] * 1e3, r[0]["median"] / r[1]["median"]))
PY
    else
        QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "${PREVIEW[@]}" >/dev/null 2>&1  # warm-up
        "${PEER[@]}"
        : >"$WORK/a.txt"
        : >"$WORK/b.txt"
        for _ in $(seq "$RUNS"); do
            t0=$(now_ns); QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "${PREVIEW[@]}" >/dev/null 2>&1; t1=$(now_ns)
            "${PEER[@]}"; t2=$(now_ns)
            echo "scale=3; ($t1 - $t0) / 1000000" | bc >>"$WORK/a.txt"
            echo "scale=3; ($t2 - $t1) / 1000000" | bc >>"$WORK/b.txt"
        done
        read -r amin amed < <(stats <"$WORK/a.txt")
        read -r bmin bmed < <(stats <"$WORK/b.txt")
        echo "lumsift --preview: min $amin ms, median $amed ms ($RUNS runs)"
        echo "djpeg full size:   min $bmin ms, median $bmed ms ($RUNS runs)"
        awk -v a="$amed" -v b="$bmed" 'BEGIN { printf "ratio preview / djpeg (medians) = %.3f\n", a / b }'
    fi
else
    echo "lumsift has no --preview mode yet; in-process figures only"
fi

"$BENCH" "$BIG" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
