#!/bin/sh
# End-to-end, no display: the README's headless screenshot command writes a PNG of the
# home screen (the grey top bar and the five buttons, laid out from the stage size) at
# three stage shapes, and a bad option is refused with status 2.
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
  [ "$(pixel "$shot" 3 3)" = $BAR_COLOR ] || { echo "FAIL: no top bar at $size"; exit 1; }
  [ "$(pixel "$shot" $((w - 3)) 3)" = $BAR_COLOR ] || { echo "FAIL: bar short at $size"; exit 1; }
  i=0
  for want in $HOME_DOMINANT; do
    set -- $(home_probe $i "$w" "$h")
    c=$(pixel "$shot" "$1" "$2")
    [ "$c" != $STAGE_COLOR ] && [ "$(dominant "$c")" = "$want" ] ||
      { echo "FAIL: home button $i at $size is $c at ($1, $2)"; exit 1; }
    i=$((i + 1))
  done
done

"$KELVOR" --headless --size 12x >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || { echo "FAIL: a bad --size gave status $status, not 2"; exit 1; }
echo "PASS (screenshots in $OUT)"
