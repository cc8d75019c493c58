#!/usr/bin/env bash
# Under a virtual X server, with real clicks: searches a generated tree of
# about 10 000 folders holding 10 pictures, steps to the eighth result, unticks
# JPGs and searches again. Checks that one window is left with the caption
# "Lumisift. Files found: 3" and saves screenshots of both end states.
# Usage: scripts/xvfb-second-search.sh [OUTPUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-${TMPDIR:-/tmp}/lumsift-second-search}"
lumsift="$root/build/lumsift"
tree="${TMPDIR:-/tmp}/lumsift-second-search-tree"
[ -x "$lumsift" ] || { echo "build lumsift first (bash scripts/build.sh)" >&2; exit 1; }
mkdir -p "$out"

if [ ! -f "$tree/.complete" ]; then
  rm -rf "$tree"
  for a in $(seq 0 99); do
    (cd "$(mkdir -p "$tree/t$a" && echo "$tree/t$a")" && mkdir $(seq -f 's%g' 0 99))
  done
  # A GIF, two BMPs and seven JPGs, deep in the tree.
  i=0
  for e in gif bmp bmp jpg jpg jpg jpg jpg jpg jpg; do
    convert -size 64x48 "xc:hsl($((i * 36)),80%,50%)" "$tree/t$((10 + i * 9))/s$((5 + i * 9))/pic$i.$e"
    i=$((i + 1))
  done
  touch "$tree/.complete"
fi

export DISPLAY=:$((90 + RANDOM % 100))
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$lumsift_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
QT_QPA_PLATFORM=xcb "$lumsift" "$tree" 2>"$out/stderr.txt" &
lumsift_pid=$!

window() { xdotool search --name "^Lumisift" | head -1; }
until [ -n "$(window)" ]; do sleep 0.2; done
w=$(window)
# Clicks at client coordinates of the main window.
click() { xdotool mousemove --window "$w" "$1" "$2" click 1; sleep 0.3; }
caption() { xdotool getwindowname "$w"; }
wait_caption() {
  for _ in $(seq 600); do [ "$(caption)" = "$1" ] && return 0; sleep 0.1; done
  echo "caption is '$(caption)', expected '$1'" >&2; return 1
}

click 468 109                       # Find picture files
wait_caption "Lumisift. Files found: 10"
for _ in $(seq 7); do click 468 246; done   # Next>>
wait_caption "Lumisift. File: 8 from 10"
import -window root "$out/1-eighth-of-ten.png"
click 488 72                        # JPGs off
click 468 109                       # Find picture files
wait_caption "Lumisift. Files found: 3"
sleep 1
import -window root "$out/2-second-search.png"
windows=$(xdotool search --onlyvisible --name "." | wc -l)
echo "caption: $(caption)"
echo "visible windows: $windows"
[ "$windows" -eq 1 ] || { echo "expected one window" >&2; exit 1; }
echo "screenshots in $out"
