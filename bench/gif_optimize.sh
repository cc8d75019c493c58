#!/usr/bin/env bash
# Optimised GIF size and processor time of tabulon --optimize against gifsicle -O3.
#
#   bench/gif_optimize.sh [BUILD_DIR]        (default: build-bench, a Release build)
#
# Over a folder of animations as other programs write them (bench/optimize_corpus.sh makes it
# under $WORK/corpus once), every file is rewritten by gifsicle -O3 and by tabulon --optimize
# with --palette --merge --crop --smallest and with --merge --crop --smallest. Each output of
# tabulon is checked to show what the input shows (giflib decodes both). The script prints one
# line per file (sizes and ratios to gifsicle), then for each switch set the total size ratio,
# the geometric mean and the largest ratio, the files above 1.00, and the processor time (user
# + system) of tabulon against gifsicle's over the folder.
#
# Then the processor time of each switch set over the whole folder against gifsicle's, in turns
# (bench/paired_time.sh, medians of CPU_RUNS, default 5). TIMING=1 adds paired timings of the
# render's three unoptimised GIFs (RUNS each, medians).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
RUNS=${RUNS:-9}
WORK=${WORK:-/tmp/tabulon_optimize_bench}
mkdir -p "$WORK/out"

cmake -S . -B "$BUILD" -G Ninja -DBUILD_BENCH=ON -DBUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 tabulon bench_gif_optimize >/dev/null
TABULON=$BUILD/tabulon
BENCH=$BUILD/bench/bench_gif_optimize
bash bench/optimize_corpus.sh "$WORK/corpus" "$BENCH"

SETS=("--palette --merge --crop --smallest" "--merge --crop --smallest")
# Processor seconds of one command (user and system time of its process, to the millisecond
# as the shell's `times` gives them), added to the named total.
declare -A CPU=([g]=0 [0]=0 [1]=0)
timed() {
    local key=$1 used
    shift
    used=$( ("$@" >/dev/null 2>"$WORK/stderr" || exit 1; times) | sed -n 2p) && [ -n "$used" ] || {
        echo "failed: $*" >&2
        cat "$WORK/stderr" >&2
        return 1
    }
    CPU[$key]=$(awk -v t="${CPU[$key]}" -v used="$used" 'BEGIN {
        split(used, f, " "); split(f[1], u, /[ms]/); split(f[2], s, /[ms]/)
        print t + u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
}

printf "%-52s %9s %9s %9s %9s %6s %6s\n" file input gifsicle pmcs mcs pmcs/g mcs/g
declare -A TOTAL=([g]=0 [0]=0 [1]=0)
RATIOS=("" "")
BAD=0
for in in "$WORK"/corpus/*.gif; do
    name=$(basename "$in" .gif)
    timed g gifsicle -O3 "$in" -o "$WORK/out/g.gif"
    g=$(stat -c %s "$WORK/out/g.gif")
    TOTAL[g]=$((TOTAL[g] + g))
    sizes=()
    for k in 0 1; do
        out=$WORK/out/$k.gif
        # shellcheck disable=SC2086
        timed "$k" env QT_QPA_PLATFORM=offscreen "$TABULON" --optimize "$out" "$in" ${SETS[$k]}
        shown=0
        "$BENCH" --same-display "$in" "$out" >"$WORK/display" || shown=$?
        if [ "$shown" -eq 1 ]; then
            echo "$name (${SETS[$k]}): $(cat "$WORK/display")" >&2
            BAD=$((BAD + 1))
        fi
        s=$(stat -c %s "$out")
        sizes+=("$s")
        TOTAL[$k]=$((TOTAL[$k] + s))
        RATIOS[$k]+="$(echo "$s / $g" | bc -l) "
    done
    printf "%-52s %9d %9d %9d %9d %6.3f %6.3f\n" "$name" "$(stat -c %s "$in")" "$g" "${sizes[0]}" "${sizes[1]}" \
        "$(echo "${sizes[0]} / $g" | bc -l)" "$(echo "${sizes[1]} / $g" | bc -l)"
done

echo
echo "files: $(ls "$WORK"/corpus/*.gif | wc -l); outputs showing another picture: $BAD"
for k in 0 1; do
    # shellcheck disable=SC2086
    echo "${SETS[$k]}: total $(echo "${TOTAL[$k]} / ${TOTAL[g]}" | bc -l | cut -c1-5) of gifsicle -O3 (${TOTAL[$k]} / ${TOTAL[g]} bytes)," \
        "$(echo ${RATIOS[$k]} | tr ' ' '\n' | awk '{ l += log($1); if ($1 > m) m = $1; if ($1 > 1.00000001) n++ }
            END { printf "geometric mean %.3f, largest %.3f, %d files above 1.00", exp(l / NR), m, n }')," \
        "processor $(printf %.3f "${CPU[$k]}") s against gifsicle's $(printf %.3f "${CPU[g]}") s ($(echo "${CPU[$k]} / ${CPU[g]}" | bc -l | cut -c1-5))"
done

# The processor times above come from one run of each command; over the whole folder, each
# switch set against gifsicle in turns (bench/paired_time.sh, medians of CPU_RUNS) is steadier.
files=("$WORK"/corpus/*.gif)
for k in 0 1; do
    echo "== processor time over the folder: tabulon --optimize ${SETS[$k]} (A) against gifsicle -O3 (B)"
    bash bench/paired_time.sh "${CPU_RUNS:-5}" \
        "for f in ${files[*]}; do QT_QPA_PLATFORM=offscreen $TABULON --optimize $WORK/a.gif \$f ${SETS[$k]} || exit 1; done" \
        "for f in ${files[*]}; do gifsicle -O3 \$f -o $WORK/b.gif || exit 1; done"
done

[ "${TIMING:-0}" = 1 ] || exit 0
PART=(--palette --merge --crop)
for name in flip60 flip420 slide100; do
    in=$WORK/corpus/tabulon_$name.gif
    for extra in "" "--smallest"; do
        echo "== $name: tabulon --optimize ${PART[*]} $extra (A) against gifsicle -O3 (B)"
        # shellcheck disable=SC2086
        bash bench/paired_time.sh "$RUNS" \
            "$TABULON --optimize $WORK/a.gif $in ${PART[*]} $extra" "gifsicle -O3 $in -o $WORK/b.gif"
    done
done
