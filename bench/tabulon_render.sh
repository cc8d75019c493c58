#!/usr/bin/env bash
# tabulon --render of a 20-line flip file with the start settings, against the
# pipeline a user would script on the same frames: ImageMagick assembling them
# on the web palette, then gifsicle -O3.
#
#   bench/tabulon_render.sh [BUILD_DIR]        (default: build-bench)
#
# Untimed preparation: the same 20 lines rendered with every optimisation off and
# the frames taken out as PPM files with their delays. Then, in one hyperfine run
# (runs taken in turn), the two commands are timed: each run's wall time, the mean
# processor time, the ratio of the wall medians and both output sizes are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
RUNS=${RUNS:-5}
WORK=${WORK:-/tmp/tabulon_render_bench}
TABULON=$(realpath "$BUILD/tabulon")
mkdir -p "$WORK/frames"
export QT_QPA_PLATFORM=offscreen

# A flip file with the start settings and 20 lines; MERGE/CROP/PALETTE/SMALLEST True or False.
write_flp() {
    local opt=$1
    {
        printf 'Alignment=Left\r\nInterval=50\r\nFramesPerLine=14\r\nHingeSize=2\r\nTimePerLine=1500\r\n'
        printf 'Width=757\r\nHeight=90\r\nBitmap=\r\nStretch=False\r\n'
        printf 'Merge=%s\r\nCrop=%s\r\nPallete=%s\r\n' "$opt" "$opt" "$opt"
        printf 'BackColor=3684408\r\nHingeColor=0\r\nFontColor=54741\r\nFontName=Arial\r\nFontSize=48\r\n'
        printf 'Bold=False\r\nItalic=False\r\nUnderline=False\r\nStrikeOut=False\r\nSmallest=%s\r\n' "$opt"
        local gates=ABCDEF
        for i in $(seq 0 19); do printf 'Line%d=Departure %02d  gate %s%d\r\n' "$i" "$i" "${gates:$((i % 6)):1}" $((i * 7 % 31)); done
        printf 'Line20=EndOfText\r\n'
    } >"$2"
}
write_flp True "$WORK/lines.flp"
write_flp False "$WORK/raw.flp"

# The frames and their delays, once.
"$TABULON" --render "$WORK/raw.gif" "$WORK/raw.flp" 2>/dev/null
rm -f "$WORK"/frames/*
convert "$WORK/raw.gif" -coalesce "$WORK/frames/f%03d.ppm"
mapfile -t DELAYS < <(identify -format '%T\n' "$WORK/raw.gif")
ARGS=()
i=0
for f in "$WORK"/frames/f*.ppm; do
    ARGS+=(-delay "${DELAYS[$i]}" "$f")
    i=$((i + 1))
done
echo "frames: $i of 757 x 90"
cat >"$WORK/pipeline.sh" <<PIPE
#!/usr/bin/env bash
set -e
convert ${ARGS[*]} +dither -remap netscape: -loop 0 "$WORK/im.gif"
gifsicle -O3 "$WORK/im.gif" -o "$WORK/pipeline.gif"
PIPE
chmod +x "$WORK/pipeline.sh"

hyperfine -N -w 1 -r "$RUNS" --export-json "$WORK/hyperfine.json" \
    "$TABULON --render $WORK/ours.gif $WORK/lines.flp" "$WORK/pipeline.sh"
python3 - "$WORK/hyperfine.json" "$WORK/ours.gif" "$WORK/pipeline.gif" <<'PY'
import json, os, sys
r = json.load(open(sys.argv[1]))["results"]
a, b = r[0], r[1]
for name, x in (("tabulon --render", a), ("ImageMagick + gifsicle -O3", b)):
    print("%s: min %.3f s, median %.3f s; cpu (mean) user %.3f s + system %.3f s" %
          (name, x["min"], x["median"], x["user"], x["system"]))
    print("    runs (wall, s): " + " ".join("%.3f" % t for t in x["times"]))
print("time ratio (medians) = %.4f" % (a["median"] / b["median"]))
sa, sb = os.path.getsize(sys.argv[2]), os.path.getsize(sys.argv[3])
print("sizes: tabulon %d bytes, pipeline %d bytes, ratio %.3f" % (sa, sb, sa / sb))
PY
