#!/usr/bin/env bash
# Start-up of the command line: `lumsift --find` of an empty folder against
# `tabulon --version`, taken in turn, and the ratio of the medians.
#
#   bench/find_start.sh [BUILD_DIR]        (default: build; RUNS=51)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-51}
EMPTY=$(mktemp -d)
trap 'rmdir "$EMPTY"' EXIT
[ -x "$BUILD/lumsift" ] && [ -x "$BUILD/tabulon" ] || { echo "build lumsift and tabulon first" >&2; exit 1; }

FIND=("$BUILD/lumsift" --find "$EMPTY")
PEER=("$BUILD/tabulon" --version)
a=() b=()
"${FIND[@]}" >/dev/null; "${PEER[@]}" >/dev/null
# Bash's own clock in microseconds: no process started to read it.
now() { echo "${EPOCHREALTIME/./}"; }
for _ in $(seq "$RUNS"); do
  t0=$(now); "${FIND[@]}" >/dev/null; t1=$(now); "${PEER[@]}" >/dev/null; t2=$(now)
  a+=($((t1 - t0))); b+=($((t2 - t1)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)] / 1000}'; }
ma=$(median "${a[@]}"); mb=$(median "${b[@]}")
echo "lumsift --find (empty folder): $ma ms, tabulon --version: $mb ms (medians of $RUNS)"
awk -v a="$ma" -v b="$mb" 'BEGIN { printf "ratio find / version = %.2f\n", a / b }'
