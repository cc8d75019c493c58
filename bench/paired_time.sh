#!/usr/bin/env bash
# Times two whole commands in turn and prints the medians and the ratio A / B.
#
#   bench/paired_time.sh RUNS "COMMAND A" "COMMAND B"
#
# Each command runs RUNS times, alternating with the other, under /usr/bin/time; wall seconds
# and processor seconds (user + system) are compared by their medians.
set -euo pipefail
RUNS=$1 A=$2 B=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
declare -a aw ac bw bc
run() {
    /usr/bin/time -f "%e %U %S" -o "$out" bash -c "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
    read -r wall user sys < "$out"
    echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
}
for _ in $(seq "$RUNS"); do
    read -r w c < <(run "$A"); aw+=("$w"); ac+=("$c")
    read -r w c < <(run "$B"); bw+=("$w"); bc+=("$c")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
awk -v aw="$(median "${aw[@]}")" -v bw="$(median "${bw[@]}")" -v ac="$(median "${ac[@]}")" -v bc="$(median "${bc[@]}")" -v n="$RUNS" 'BEGIN {
    printf "wall s: A %.3f  B %.3f  A/B %.3f   (medians of %d)\n", aw, bw, (bw > 0 ? aw / bw : 0), n
    printf "cpu s:  A %.3f  B %.3f  A/B %.3f\n", ac, bc, (bc > 0 ? ac / bc : 0)
}'
