#!/bin/sh
# End-to-end, no display: the README's headless screenshot command writes a PNG of the
# first screen, and a bad option is refused with status 2.
#
#   headless.sh KELVOR OUTDIR
set -u
KELVOR=$1
OUT=$2
command -v convert >/dev/null 2>&1 || { echo "SKIP: ImageMagick is not installed"; exit 77; }
rm -rf "$OUT" && mkdir -p "$OUT" || exit 1

env -u DISPLAY "$KELVOR" --headless --size 1280x800 --run-ms 300 --screenshot "$OUT/home.png" \
  --data-dir "$OUT/data" --cache-dir "$OUT/cache" || { echo "FAIL: exit status $?"; exit 1; }
[ -s "$OUT/home.png" ] || { echo "FAIL: no screenshot written"; exit 1; }
size=$(convert "$OUT/home.png" -format '%wx%h' info:)
[ "$size" = 1280x800 ] || { echo "FAIL: screenshot is $size"; exit 1; }
# The demo button (src/app/DemoScene.h) at (74, 605).
button=$(convert "$OUT/home.png" -format '%[hex:p{74,605}]' info: | cut -c1-6)
[ "$button" = 2E6FD8 ] || { echo "FAIL: button pixel is $button"; exit 1; }

"$KELVOR" --headless --size 12x >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || { echo "FAIL: a bad --size gave status $status, not 2"; exit 1; }
echo "PASS"
