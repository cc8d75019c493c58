#!/usr/bin/env bash
# Times `lumsift --find` against fd and find(1) on a generated tree of 100 000 files in
# 5 000 folders, each pair taken in turns in the same run (bench/paired_time.sh), and prints
# the ratios of the medians. Usage: bench/find_walk.sh [RUNS]
#   LUMSIFT   the program to time (default build/lumsift)
# With fd it also times bench/walk_floor.cc, the walk's system calls alone, against fd.
#   BASELINE  another lumsift: its output of the tree, sorted in each way and masked, must be
#             byte for byte that of LUMSIFT (exit codes and messages too)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-7}"
tree="${TMPDIR:-/tmp}/lumsift-walk-tree"
lumsift="${LUMSIFT:-$root/build/lumsift}"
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

ours="$lumsift --find $tree"
find_cmd="find $tree -type f ( -iname *.gif -o -iname *.jpg -o -iname *.bmp -o -iname *.ico )"
matches=$(set -f; $find_cmd | wc -l)
[ "$($ours | wc -l)" = "$matches" ] || { echo "result counts differ from find" >&2; exit 1; }
echo "files: $matches matching of 100000"

if [ -n "${BASELINE:-}" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  for options in "" "--sort name" "--sort size" "--sort directory" "--sort type --sort size" \
                 "--mask file1*" "--types gif,bmp" "--no-subdirs"; do
    for side in base new; do
      program=$([ $side = base ] && echo "$BASELINE" || echo "$lumsift")
      (set -f; "$program" --find "$tree" $options > "$out/$side.out" 2> "$out/$side.err"; echo $? > "$out/$side.rc") || true
    done
    for part in out err rc; do
      cmp -s "$out/base.$part" "$out/new.$part" || { echo "output differs from BASELINE: --find $options ($part)" >&2; exit 1; }
    done
  done
  echo "output identical to BASELINE's for 8 option sets"
fi

# fd (Debian names it fdfind) walks in parallel and prints no sizes.
fd_bin=$(command -v fdfind || command -v fd || true)
if [ -n "$fd_bin" ]; then
  fd_cmd="$fd_bin -u -t f -e gif -e jpg -e bmp -e ico . $tree"
  [ "$($fd_cmd | wc -l)" = "$matches" ] || { echo "result counts differ from fd" >&2; exit 1; }
  echo "lumsift --find (A) against fd -u -t f (B):"
  bash "$root/bench/paired_time.sh" "$runs" "$ours > /dev/null" "$fd_cmd > /dev/null"
  # The floor: the same system calls on all processors, in no order, with nothing else.
  floor="${TMPDIR:-/tmp}/lumsift-walk-floor"
  c++ -O2 -std=c++20 -pthread -o "$floor" "$root/bench/walk_floor.cc"
  [ "$("$floor" "$tree")" = "$matches" ] || { echo "result counts differ from the floor walk" >&2; exit 1; }
  echo "system-call floor, bench/walk_floor.cc (A) against fd -u -t f (B):"
  bash "$root/bench/paired_time.sh" "$runs" "$floor $tree" "$fd_cmd > /dev/null"
else
  echo "fd not installed: no lumsift/fd ratio" >&2
fi
echo "lumsift --find (A) against find (B):"
bash "$root/bench/paired_time.sh" "$runs" "$ours > /dev/null" \
  "find $tree -type f '(' -iname '*.gif' -o -iname '*.jpg' -o -iname '*.bmp' -o -iname '*.ico' ')' > /dev/null"
