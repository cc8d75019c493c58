#!/usr/bin/env bash
# Times two whole commands in turn and prints the medians and the ratio A / B.
#
#   bench/paired_time.sh RUNS "COMMAND A" "COMMAND B"
#
# Each command runs RUNS times, alternating with the other; wall time comes from the shell's
# microsecond clock, processor time (user + system of the command's processes) from `times`.
set -euo pipefail
RUNS=$1 A=$2 B=$3
declare -a aw ac bw bc
# "WALL CPU" of one run, in seconds.
run() {
    local t0 t1 cpu
    t0=${EPOCHREALTIME/./}
    # The second line of `times` holds the children's user and system time.
    cpu=$(bash -c "$1 >/dev/null 2>&1 || exit 99; times" | awk 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }') ||
        { echo "failed: $1" >&2; exit 1; }
    t1=${EPOCHREALTIME/./}
    [ -n "$cpu" ] || { echo "failed: $1" >&2; exit 1; }
    echo "$(( t1 - t0 )) $cpu"
}
for _ in $(seq "$RUNS"); do
    read -r w c < <(run "$A"); aw+=("$w"); ac+=("$c")
    read -r w c < <(run "$B"); bw+=("$w"); bc+=("$c")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
awk -v aw="$(median "${aw[@]}")" -v bw="$(median "${bw[@]}")" -v ac="$(median "${ac[@]}")" -v bc="$(median "${bc[@]}")" -v n="$RUNS" 'BEGIN {
    aw /= 1e6; bw /= 1e6
    printf "wall s: A %.4f  B %.4f  A/B %.3f   (medians of %d)\n", aw, bw, (bw > 0 ? aw / bw : 0), n
    printf "cpu s:  A %.4f  B %.4f  A/B %.3f\n", ac, bc, (bc > 0 ? ac / bc : 0)
}'
