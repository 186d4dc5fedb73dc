#!/bin/sh
# End-to-end: --fullscreen on an X server without a window manager (Xvfb) whose screen is
# larger than the window. Nobody carries out the full-screen request, so the window keeps
# its 1280x800; the program must lay out for that, not for the screen: its stage is the
# window's size, and the top bar with both buttons and the privacy notice's OK show inside
# the window.
#
#   fullscreen.sh KELVOR OUTDIR      the screenshot and the program's log end up in OUTDIR
#
# Exit 0: passed, 1: failed, 77: a tool is missing (CTest reports the test as skipped).
# Inside the X server a failure exits 3, so that it is told apart from xvfb-run's own.
set -u

. "$(dirname "$0")/layout.sh"
SCREEN_W=1920 SCREEN_H=1080

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KELVOR OUTDIR" >&2; exit 1; }
  run_in_x "${SCREEN_W}x${SCREEN_H}x24" xvfb-run Xvfb xdotool import convert -- "$0" "$1" "$2"
fi

KELVOR=$2
OUT=$3
pid=""

# As in the window test: no sound card, drawn in software.
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
"$KELVOR" --fullscreen --data-dir "$OUT/data" --cache-dir "$OUT/cache" \
  --run-ms 280000 >"$OUT/kelvor.log" 2>&1 &
pid=$!

wid=$(timeout "$WAIT_S" xdotool search --sync --onlyvisible --name '^Kelvor$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no Kelvor window appeared within $WAIT_S s"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
# The point of the test is a window smaller than the screen.
[ "$WIDTH" -lt $SCREEN_W ] || fail "the window is ${WIDTH}x${HEIGHT}: something made it full screen"

# The stage as large as the window: the dimmed bar reaches the window's right edge, the
# Home button (lighter than the bar) stands left of it, and OK shows where the notice
# puts it for a stage of the window's size.
laid_out_for_window() {
  [ "$(pixel "$1" 3 3)" = $DIMMED_BAR_COLOR ] || return 1
  [ "$(pixel "$1" $((WIDTH - 3)) 3)" = $DIMMED_BAR_COLOR ] || return 1
  [ "$(pixel "$1" $((WIDTH - 40)) 30)" != $DIMMED_BAR_COLOR ] || return 1
  set -- "$1" $(privacy_ok "$WIDTH" "$HEIGHT")
  [ "$(pixel "$1" $(($2 + 12)) "$3")" = FFFFFF ]
}
check_screen() { laid_out_for_window "$1"; }
wait_for "$OUT/fullscreen.png" ||
  fail "not laid out for the ${WIDTH}x${HEIGHT} window (see $OUT/fullscreen.png)"
# What the program says it drew for.
grep -q "window: .* ${WIDTH}x${HEIGHT} pixels" "$OUT/kelvor.log" ||
  fail "the stage is not ${WIDTH}x${HEIGHT}: $(grep 'window:' "$OUT/kelvor.log")"

quit_cleanly
echo "PASS: laid out for the ${WIDTH}x${HEIGHT} window on a ${SCREEN_W}x${SCREEN_H} screen (screenshot in $OUT)"
