#!/usr/bin/env bash
# Builds every fuzz target (fuzz/NAME.cpp) into build-fuzz/ with clang and runs each for a few
# seconds (FUZZ_SECONDS, default 5) from seeds: the GIF suites of tests/data, the pictures of
# assets/ and small files made here. Ends with "fuzz: N passed, N failed".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-5}"

names=()
for f in "$root"/fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
targets=""
for n in "${names[@]}"; do targets+="fuzz_$n "; done
CC=clang CXX=clang++ BUILD_DIR="$build" BUILD_TARGETS="$targets" bash "$root/scripts/build.sh" -DBUILD_FUZZ=ON

work="$build/smoke"
rm -rf "$work"
mkdir -p "$work"
gifs=("$root"/tests/data/gif/conformance/*.gif "$root"/tests/data/gif/malformed/*.gif)
photo="$root/tests/data/photo/coffee.png"

# Seeds of one target into the folder given.
make_seeds() {
  local name=$1 dir=$2 g s i=0
  mkdir -p "$dir"
  case "$name" in
    lumsift_gif_reader | tabulon_gif_reader)
      cp "${gifs[@]}" "$dir/"
      ;;
    tabulon_clipboard_svg)
      # The first byte picks the path: even for GIF data, odd for an SVG picture.
      for g in "$root"/tests/data/gif/conformance/*.gif; do
        { printf '\0'; cat "$g"; } > "$dir/gif$((i++))"
      done
      for s in "$root"/assets/desktop/*.svg "$root"/assets/finder/*.svg "$root"/assets/tabulon/icons/*.svg; do
        { printf '\1'; cat "$s"; } > "$dir/svg$((i++))"
      done
      ;;
    platform_bmp)
      cp "$root"/assets/finder/*.bmp "$dir/"
      convert "$photo" -resize 24x16 -type Palette "bmp3:$dir/palette.bmp"
      convert "$photo" -resize 24x16 -monochrome "bmp3:$dir/mono.bmp"
      convert "$photo" -resize 23x15 -type TrueColor "bmp3:$dir/rgb.bmp"
      convert "$photo" -resize 23x15 -alpha set -channel A -fx 0.5 "bmp:$dir/rgba.bmp"
      ;;
    platform_icon)
      cp "$root"/assets/finder/*.ico "$dir/"
      convert "$photo" -resize 16x16! "$dir/small.ico"
      convert "$photo" -resize 32x32! -alpha set -channel A -fx 0.5 "$dir/alpha.ico"
      ;;
    platform_jpeg)
      # The first byte asks for a scaled decode when odd.
      convert "$photo" -resize 64x48 "$work/colour.jpg"
      convert "$photo" -resize 40x30 -colorspace Gray "$work/gray.jpg"
      convert "$photo" -resize 33x17 -interlace Plane -sampling-factor 2x2 "$work/progressive.jpg"
      for s in "$work"/*.jpg; do
        { printf '\0'; cat "$s"; } > "$dir/$(basename "$s" .jpg)-full"
        { printf '\1'; cat "$s"; } > "$dir/$(basename "$s" .jpg)-scaled"
      done
      ;;
    tabulon_flip_file)
      printf '%s\r\n' Alignment=Left Interval=50 FramesPerLine=14 HingeSize=2 TimePerLine=1500 Width=757 \
        Height=90 Bitmap= Stretch=False Merge=True Crop=True Pallete=True BackColor=3684408 HingeColor=0 \
        FontColor=54741 FontName=Arial FontSize=48 Bold=False Italic=False Underline=False StrikeOut=False \
        Smallest=True Line0=First Line1=Second Line2=EndOfText > "$dir/start.flp"
      printf '%s\r\n' Alignment=Right Interval=7 FramesPerLine=3 HingeSize=0 Width=64 Height=20 \
        BackColor=-2147483633 FontColor=255 FontName='Liberation Serif' FontSize=9 Bold=True Italic=True \
        Line0=Ä Line1=EndOfText > "$dir/small.flp"
      ;;
    *)
      # A target without seeds here starts from the empty input.
      ;;
  esac
}

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan_suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1"
passed=0
failed=0
for n in "${names[@]}"; do
  make_seeds "$n" "$work/seeds/$n"
  mkdir -p "$work/corpus/$n" "$work/artifacts"
  log="$work/$n.log"
  # New inputs go to corpus/NAME; the seeds stay as they are.
  if "$build/fuzz/fuzz_$n" -max_total_time="$seconds" -max_len=65536 -timeout=25 -rss_limit_mb=2048 \
      -artifact_prefix="$work/artifacts/$n-" "$work/corpus/$n" "$work/seeds/$n" > "$log" 2>&1; then
    passed=$((passed + 1))
    echo "fuzz_$n: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1), $(ls "$work/seeds/$n" | wc -l) seeds"
  else
    failed=$((failed + 1))
    echo "fuzz_$n FAILED (log: $log, inputs: $work/artifacts/)"
    tail -n 60 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
