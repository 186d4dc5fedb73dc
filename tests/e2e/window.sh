#!/bin/sh
# End-to-end: starts kelvor in a 1280x800 window on a private X server and checks that it
# shows the home screen; opens the Computer Room with a click (the home screen goes),
# presses Home (it comes back), resizes the window with xdotool (the layout follows),
# checking the screen with ImageMagick after each; then asks the program to quit and
# checks that it exits cleanly.
#
#   window.sh KELVOR OUTDIR      screenshots and the program's log end up in OUTDIR
#
# Exit 0: passed, 1: failed, 77: a tool is missing (CTest reports the test as skipped).
# Inside the X server a failure exits 3, so that it is told apart from xvfb-run's own.
set -u

. "$(dirname "$0")/layout.sh"
# The window's first size and the size it is changed to (the screen holds both).
START_W=1280 START_H=800
RESIZED_W=1600 RESIZED_H=900

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KELVOR OUTDIR" >&2; exit 1; }
  run_in_x "1920x1200x24" xvfb-run Xvfb xdotool import convert -- "$0" "$1" "$2"
fi

KELVOR=$2
OUT=$3
pid=""

# SDL's dummy audio driver: no sound card is needed (and nothing is played) here. Xvfb has
# no GPU: OpenGL there is Mesa's emulation on the CPU, slower than SDL's own software
# renderer and leaving allocations of its unloaded driver that leak checking cannot name,
# so the window is drawn in software (the upload path through SDL is the same).
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
"$KELVOR" --size ${START_W}x${START_H} --data-dir "$OUT/data" --cache-dir "$OUT/cache" \
  --run-ms 280000 >"$OUT/kelvor.log" 2>&1 &
pid=$!

wid=$(timeout "$WAIT_S" xdotool search --sync --onlyvisible --name '^Kelvor$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no Kelvor window appeared within $WAIT_S s"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" = $START_W ] && [ "$HEIGHT" = $START_H ] ||
  fail "window is ${WIDTH}x${HEIGHT}, not ${START_W}x${START_H}"

# The colour (RRGGBB) of the window pixel (x, y) in a screenshot of the whole screen.
# The home screen at window size w x h: the bar across the top and the five cards.
home_shown() {
  [ "$(pixel "$1" 3 3)" = $BAR_COLOR ] && [ "$(pixel "$1" $(($2 - 3)) 3)" = $BAR_COLOR ] ||
    return 1
  n=0
  for want in $HOME_DOMINANT; do
    set -- "$1" "$2" "$3" $(home_probe $n "$2" "$3")
    c=$(pixel "$1" "$4" "$5")
    [ "$c" != $STAGE_COLOR ] && [ "$(dominant "$c")" = "$want" ] || return 1
    n=$((n + 1))
  done
}
# The home screen has gone and the bar stayed: the cards no longer show where they were
# (the Computer Room's panel, or the stage, is there instead).
home_gone() {
  [ "$(pixel "$1" 3 3)" = $BAR_COLOR ] || return 1
  ! home_shown "$@"
}

# A fresh install opens on the privacy notice; OK takes it away for good.
check_screen() { [ "$(pixel "$1" 3 3)" = $DIMMED_BAR_COLOR ]; }
wait_for "$OUT/privacy.png" || fail "the privacy notice did not show (see $OUT/privacy.png)"
set -- $(privacy_ok $START_W $START_H)
click_at $((X + $1)) $((Y + $2))

check_screen() { home_shown "$1" $START_W $START_H; }
wait_for "$OUT/start.png" || fail "the home screen did not show (see $OUT/start.png)"

# The Computer Room button opens its tool: the home screen goes, the bar stays.
set -- $(home_probe 0 $START_W $START_H)
click_at $((X + $1)) $((Y + $2))
check_screen() { home_gone "$1" $START_W $START_H; }
wait_for "$OUT/computer-room.png" || fail "the home screen stayed after the click (see $OUT/computer-room.png)"

# Home, at the right end of the bar, builds the home screen again.
click_at $((X + START_W - 40)) $((Y + 30))
check_screen() { home_shown "$1" $START_W $START_H; }
wait_for "$OUT/home.png" || fail "Home did not bring the home screen back (see $OUT/home.png)"

# A larger window: the bar spans it and the row is fitted and centred again.
xdotool windowsize --sync "$wid" $RESIZED_W $RESIZED_H 2>/dev/null ||
  xdotool windowsize "$wid" $RESIZED_W $RESIZED_H
check_screen() { home_shown "$1" $RESIZED_W $RESIZED_H; }
wait_for "$OUT/resized.png" || fail "the layout did not follow the resize (see $OUT/resized.png)"

# A polite quit (what closing the window or logging out sends) ends the program with 0.
quit_cleanly
echo "PASS: home screen shown, Computer Room opened, Home rebuilt it, resize followed, clean exit (screenshots in $OUT)"
