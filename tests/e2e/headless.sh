#!/bin/sh
# End-to-end, no display: the README's headless screenshot command writes a PNG at three
# stage shapes. A fresh install starts on the privacy notice over the home screen, so the
# shot shows the dimmed bar across the top and the notice's OK; the home layout itself is
# checked in the window test, after OK. A bad option is refused with status 2.
#
#   headless.sh KELVOR OUTDIR
set -u
KELVOR=$1
OUT=$2
. "$(dirname "$0")/layout.sh"
command -v convert >/dev/null 2>&1 || { echo "SKIP: ImageMagick is not installed"; exit 77; }
rm -rf "$OUT" && mkdir -p "$OUT" || exit 1

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

for size in 1280x800 1920x1080 800x1280; do
  w=${size%x*} h=${size#*x}
  shot="$OUT/home-$size.png"
  env -u DISPLAY "$KELVOR" --headless --size "$size" --run-ms 300 --screenshot "$shot" \
    --data-dir "$OUT/data" --cache-dir "$OUT/cache" 2>"$OUT/kelvor-$size.log" ||
    { echo "FAIL: exit status $?"; cat "$OUT/kelvor-$size.log"; exit 1; }
  [ -s "$shot" ] || { echo "FAIL: no screenshot written at $size"; exit 1; }
  got=$(convert "$shot" -format '%wx%h' info:)
  [ "$got" = "$size" ] || { echo "FAIL: screenshot is $got, not $size"; exit 1; }
  [ "$(pixel "$shot" 3 3)" = $DIMMED_BAR_COLOR ] || { echo "FAIL: no dimmed bar at $size"; exit 1; }
  [ "$(pixel "$shot" $((w - 3)) 3)" = $DIMMED_BAR_COLOR ] || { echo "FAIL: bar short at $size"; exit 1; }
  if [ "$size" = 1280x800 ]; then
    set -- $(privacy_ok "$w" "$h")
    c=$(pixel "$shot" $(($1 + 12)) "$2")
    [ "$c" = FFFFFF ] || { echo "FAIL: no OK button of the privacy notice ($c)"; exit 1; }
  fi
done

# Below the smallest size the stage is raised to it, and the program says so.
small="$OUT/home-1x1.png"
env -u DISPLAY "$KELVOR" --headless --size 1x1 --run-ms 100 --screenshot "$small" \
  --data-dir "$OUT/data" --cache-dir "$OUT/cache" 2>"$OUT/kelvor-1x1.log" ||
  { echo "FAIL: --size 1x1 exit status $?"; cat "$OUT/kelvor-1x1.log"; exit 1; }
least=$("$KELVOR" --help | sed -n 's/.*at least.*//; s/^ *\([0-9]*x[0-9]*\),.*/\1/p' | head -n 1)
[ -n "$least" ] || { echo "FAIL: --help names no smallest size"; exit 1; }
got=$(convert "$small" -format '%wx%h' info:)
[ "$got" = "$least" ] || { echo "FAIL: --size 1x1 gave a $got stage, not $least"; exit 1; }
grep -q "using $least" "$OUT/kelvor-1x1.log" ||
  { echo "FAIL: no word about the raised size:"; cat "$OUT/kelvor-1x1.log"; exit 1; }

"$KELVOR" --headless --size 12x >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || { echo "FAIL: a bad --size gave status $status, not 2"; exit 1; }
echo "PASS (screenshots in $OUT)"
