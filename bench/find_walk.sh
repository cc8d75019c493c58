#!/usr/bin/env bash
# Times `lumsift --find` against find(1) and fd on a generated tree of 100 000
# files in 5 000 folders and prints the ratios. Usage: bench/find_walk.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-7}"
tree="${TMPDIR:-/tmp}/lumsift-walk-tree"
lumsift="${LUMSIFT:-$root/build/lumsift}"  # LUMSIFT names another build
[ -x "$lumsift" ] || { echo "build lumsift first (bash scripts/build.sh)" >&2; exit 1; }

if [ ! -f "$tree/.complete" ]; then
  echo "generating $tree ..." >&2
  rm -rf "$tree"
  exts=(gif jpg bmp ico txt png GIF Jpg doc html)
  for a in $(seq -w 0 49); do
    for b in $(seq -w 0 99); do
      d="$tree/top$a/Sub$b"
      mkdir -p "$d"
      for f in $(seq -w 0 19); do : > "$d/file$f.${exts[$((10#$f % 10))]}"; done
    done
  done
  touch "$tree/.complete"
fi

find_cmd=(find "$tree" -type f '(' -iname '*.gif' -o -iname '*.jpg' -o -iname '*.bmp' -o -iname '*.ico' ')')
ours=("$lumsift" --find "$tree")
[ "$("${ours[@]}" | wc -l)" = "$("${find_cmd[@]}" | wc -l)" ] || { echo "result counts differ" >&2; exit 1; }

# Median wall time in milliseconds of a command over $runs runs (one warm-up).
median_ms() {
  "$@" > /dev/null
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N); "$@" > /dev/null; t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# fd (Debian names it fdfind) walks in parallel and prints no sizes.
fd_bin=$(command -v fdfind || command -v fd || true)
fd_cmd=("$fd_bin" -u -t f -e gif -e jpg -e bmp -e ico . "$tree")
if [ -n "$fd_bin" ]; then
  [ "$("${ours[@]}" | wc -l)" = "$("${fd_cmd[@]}" | wc -l)" ] || { echo "result counts differ from fd" >&2; exit 1; }
fi

ms_ours=$(median_ms "${ours[@]}")
ms_find=$(median_ms "${find_cmd[@]}")
echo "files: $("${find_cmd[@]}" | wc -l) matching of 100000"
echo "lumsift --find: ${ms_ours} ms (median of $runs)"
echo "find:           ${ms_find} ms (median of $runs)"
awk -v a="$ms_ours" -v b="$ms_find" 'BEGIN { printf "ratio lumsift/find: %.2f\n", a / b }'
if [ -n "$fd_bin" ]; then
  ms_fd=$(median_ms "${fd_cmd[@]}")
  echo "fd -u -t f:     ${ms_fd} ms (median of $runs)"
  awk -v a="$ms_ours" -v b="$ms_fd" 'BEGIN { printf "ratio lumsift/fd: %.2f\n", a / b }'
else
  echo "fd not installed: no lumsift/fd ratio" >&2
fi
