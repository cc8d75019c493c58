#!/usr/bin/env bash
# Under a virtual X server, with real clicks and keys: Enter in the mask box
# searches a folder holding an empty GIF, a 4000 x 3000 photo and an animated
# GIF; the empty GIF's full-size view reports an error, which is closed; Next
# and a double-click open the photo's full-size window, which must fit the
# screen (Space switches it to 100 %); the animation plays; the main window
# is made larger. Saves a screenshot of each state.
# Usage: scripts/xvfb-viewer.sh [OUTPUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-${TMPDIR:-/tmp}/lumsift-viewer}"
lumsift="$root/build/lumsift"
tree="$(mktemp -d "${TMPDIR:-/tmp}/lumsift-viewer-tree.XXXXXX")"
[ -x "$lumsift" ] || { echo "build lumsift first (bash scripts/build.sh)" >&2; exit 1; }
mkdir -p "$out"

: > "$tree/a-empty.gif"
convert -size 4000x3000 gradient:skyblue-darkgreen -fill white -draw "circle 2000,1500 2000,1900" \
  -fill red -draw "rectangle 3800,2800 3999,2999" "$tree/b-photo.jpg"
convert -delay 50 -loop 0 -size 160x120 xc:navy -fill yellow -draw "circle 40,60 40,90" \
  \( -size 160x120 xc:navy -fill yellow -draw "circle 120,60 120,90" \) "$tree/c-animation.gif"

# A display number no other server holds.
n=$((90 + RANDOM % 100))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$lumsift_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$tree"' EXIT
sleep 1
QT_QPA_PLATFORM=xcb "$lumsift" "$tree" 2>"$out/stderr.txt" &
lumsift_pid=$!

named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_named() {
  for _ in $(seq 100); do [ -n "$(named "$1")" ] && return 0; sleep 0.1; done
  import -window root "$out/failed.png"
  echo "no window named '$1' (the screen: $out/failed.png)" >&2; return 1
}
wait_gone() {
  for _ in $(seq 100); do [ -z "$(named "$1")" ] && return 0; sleep 0.1; done
  echo "window '$1' still there" >&2; return 1
}
wait_named "^Lumisift"
w=$(named "^Lumisift")
click() { xdotool mousemove --window "$w" "$1" "$2" click "${3:-1}"; sleep 0.3; }
caption() { xdotool getwindowname "$w"; }
wait_caption() {
  for _ in $(seq 100); do [ "$(caption)" = "$1" ] && return 0; sleep 0.1; done
  echo "caption is '$(caption)', expected '$1'" >&2; return 1
}
shot() { sleep 0.5; import -window root "$out/$1.png"; echo "$out/$1.png"; }

# Enter in the mask box searches.
click 472 52
xdotool key ctrl+a type "*"
xdotool key Return
wait_caption "Lumisift. Files found: 3"
shot 1-enter-in-the-mask-box-searched

# The empty GIF: its full-size view says why and opens nothing; the message is closed.
xdotool mousemove --window "$w" 128 165 click --repeat 2 --delay 80 1
wait_named "^Lumisift$"
shot 2-empty-gif-error
xdotool windowfocus --sync "$(named '^Lumisift$')" key Return
wait_gone "^Lumisift$"

# Next, then a double-click on the preview: the photo's window fits the screen.
click 468 246
wait_caption "Lumisift. File: 2 from 3"
xdotool mousemove --window "$w" 128 165 click --repeat 2 --delay 80 1
wait_named "^Image$"
image=$(named "^Image$")
eval "$(xdotool getwindowgeometry --shell "$image")"
echo "full-size window: ${WIDTH}x${HEIGHT} at ${X},${Y} on a 1280x1024 screen"
if [ $((X + WIDTH)) -gt 1280 ] || [ $((Y + HEIGHT)) -gt 1024 ] || [ "$X" -lt 0 ] || [ "$Y" -lt 0 ]; then
  echo "the full-size window does not fit the screen" >&2; exit 1
fi
shot 3-photo-fitted
xdotool windowfocus --sync "$image" key space
shot 4-photo-at-100-percent
xdotool windowfocus --sync "$image" key Escape
wait_gone "^Image$"

# The animation plays in its full-size window.
click 468 246
wait_caption "Lumisift. File: 3 from 3"
xdotool mousemove --window "$w" 128 165 click --repeat 2 --delay 80 1
wait_named "^Image$"
shot 5-animation-frame
sleep 0.5
shot 6-animation-next-frame
xdotool windowfocus --sync "$(named '^Image$')" key Escape
wait_gone "^Image$"

# The window made larger: a larger preview and table.
xdotool windowsize "$w" 1000 800
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$w")"
echo "main window: ${WIDTH}x${HEIGHT}"
shot 7-larger-window

if grep -q "Recursive call" "$out/stderr.txt"; then echo "standard error: $(cat "$out/stderr.txt")" >&2; exit 1; fi
echo "screenshots in $out"
