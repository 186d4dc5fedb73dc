#!/bin/sh
# End-to-end: starts kelvor in a 1280x800 window on a private X server, checks the first
# frame, clicks the demo button, turns the wheel and types into the input field with
# xdotool, checks the screen with ImageMagick after each, then asks the program to quit
# and checks that it exits cleanly.
#
#   window.sh KELVOR OUTDIR      screenshots and the program's log end up in OUTDIR
#
# Exit 0: passed, 1: failed, 77: a tool is missing (CTest reports the test as skipped).
# Inside the X server a failure exits 3, so that it is told apart from xvfb-run's own.
set -u

# Layout of the demo scene (src/app/DemoScene.h), in window pixels.
BUTTON_X=60 BUTTON_Y=560 BUTTON_W=260 BUTTON_H=90
BUTTON_COLOR=2E6FD8 CLICKED_COLOR=22A45D BACKGROUND=EEF1F5
INPUT_X=60 INPUT_Y=424 INPUT_W=520 INPUT_H=40
TURNER_X=720 TURNER_Y=250
# Inside the square (turned 20 degrees) near a corner; outside once the wheel turned it.
CORNER_X=790 CORNER_Y=217

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KELVOR OUTDIR" >&2; exit 1; }
  for tool in xvfb-run Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [ -x "$1" ] || { echo "FAIL: no program at $1" >&2; exit 1; }
  rm -rf "$2" && mkdir -p "$2" || exit 1
  # xvfb-run -a can lose the race for a display number to a parallel run; the X server
  # then fails to start (any status but the script's own 0 or 3), so try again.
  for attempt in 1 2 3; do
    xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" --inside "$1" "$2"
    status=$?
    case $status in
      0) exit 0 ;;
      3) exit 1 ;;
    esac
    echo "xvfb-run ended with $status (attempt $attempt); retrying" >&2
    sleep 1
  done
  echo "FAIL: could not start an X server" >&2
  exit 1
fi

KELVOR=$2
OUT=$3
pid=""
fail() {
  echo "FAIL: $*" >&2
  echo "--- program log" >&2
  cat "$OUT/kelvor.log" >&2 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 3
}

# SDL's dummy audio driver: no sound card is needed (and nothing is played) here. Xvfb has
# no GPU: OpenGL there is Mesa's emulation on the CPU, slower than SDL's own software
# renderer and leaving allocations of its unloaded driver that leak checking cannot name,
# so the window is drawn in software (the upload path through SDL is the same).
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
"$KELVOR" --size 1280x800 --data-dir "$OUT/data" --cache-dir "$OUT/cache" \
  --run-ms 60000 >"$OUT/kelvor.log" 2>&1 &
pid=$!

wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kelvor$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no Kelvor window appeared within 10 s"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 800 ] || fail "window is ${WIDTH}x${HEIGHT}, not 1280x800"

# The colour (RRGGBB) of the window pixel (x, y) in a screenshot of the whole screen.
pixel() {
  convert "$1" -format "%[hex:p{$((X + $2)),$((Y + $3))}]" info: 2>/dev/null | cut -c1-6
}
# The mean brightness (0..1) of a window rectangle w x h at (x, y).
brightness() {
  convert "$1" -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage -colorspace gray \
    -format '%[fx:mean]' info: 2>/dev/null
}
# Takes screenshots into $1 until the pixel (x, y) has colour $4, for at most 5 s.
wait_for_pixel() {
  i=0
  while [ $i -lt 50 ]; do
    import -window root "$1" 2>/dev/null && [ "$(pixel "$1" "$2" "$3")" = "$4" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

probe_x=$((BUTTON_X + 14))
probe_y=$((BUTTON_Y + BUTTON_H / 2))
wait_for_pixel "$OUT/start.png" $probe_x $probe_y $BUTTON_COLOR ||
  fail "the button is $(pixel "$OUT/start.png" $probe_x $probe_y), not $BUTTON_COLOR, before the click"
[ "$(pixel "$OUT/start.png" 5 5)" = $BACKGROUND ] || fail "the background is not $BACKGROUND"

xdotool mousemove --sync $((X + BUTTON_X + BUTTON_W / 2)) $((Y + BUTTON_Y + BUTTON_H / 2)) click 1
wait_for_pixel "$OUT/clicked.png" $probe_x $probe_y $CLICKED_COLOR ||
  fail "the button is $(pixel "$OUT/clicked.png" $probe_x $probe_y), not $CLICKED_COLOR, after the click"

# The wheel turns the square.
before=$(pixel "$OUT/clicked.png" $CORNER_X $CORNER_Y)
xdotool mousemove --sync $((X + TURNER_X)) $((Y + TURNER_Y)) click 4 click 4
turned=""
i=0
while [ $i -lt 30 ]; do
  sleep 0.1
  import -window root "$OUT/turned.png" 2>/dev/null || continue
  [ "$(pixel "$OUT/turned.png" $CORNER_X $CORNER_Y)" != "$before" ] && { turned=1; break; }
  i=$((i + 1))
done
[ -n "$turned" ] || fail "the wheel did not turn the square"

# Typing reaches the focused input field through SDL's text events: text darkens the box.
empty=$(brightness "$OUT/clicked.png" $((INPUT_X + 4)) $((INPUT_Y + 4)) 200 $((INPUT_H - 8)))
xdotool mousemove --sync $((X + INPUT_X + 20)) $((Y + INPUT_Y + INPUT_H / 2)) click 1
sleep 0.2
xdotool type --delay 20 "Kelvor WWW"
typed_ok=""
i=0
while [ $i -lt 30 ]; do
  sleep 0.1
  import -window root "$OUT/typed.png" 2>/dev/null || continue
  now=$(brightness "$OUT/typed.png" $((INPUT_X + 4)) $((INPUT_Y + 4)) 200 $((INPUT_H - 8)))
  if awk "BEGIN { exit !($now < $empty - 0.05) }"; then typed_ok=1; break; fi
  i=$((i + 1))
done
[ -n "$typed_ok" ] || fail "typed text did not show in the input field (brightness $empty -> $now)"

# A polite quit (what closing the window or logging out sends) ends the program with 0.
kill -TERM "$pid"
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit within 5 s of SIGTERM"
wait "$pid"
status=$?
pid=""
[ $status -eq 0 ] || fail "the program exited with $status"
echo "PASS: window shown, button clicked, wheel turned, text typed, clean exit (screenshots in $OUT)"
