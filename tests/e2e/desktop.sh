#!/bin/sh
# End-to-end: the window toolkit's test desktop in a real 1280x800 window on a private X
# server, driven with xdotool as a person drives it: a window dragged by its title lands
# where it was let go; a window resized from its bottom-right corner ends where the pointer
# let go, with the toolkit's own arrow at the pointer (and the system pointer hidden) over
# the corner; pressing an inactive window raises it; the close button closes a window; the
# File menu's New Window adds one; the Show menu's dialog shuts the desktop off until
# closed, its alert above it; the window list raises the window picked in it; Close All
# closes every window. Then a polite quit must end the program cleanly.
#
#   desktop.sh KV_TEST_DESKTOP OUTDIR      screenshots, the program's report and log in OUTDIR
#
# Exit 0: passed, 1: failed, 77: a tool is missing (CTest reports the test as skipped).
# Inside the X server a failure exits 3, so that it is told apart from xvfb-run's own.
set -u

. "$(dirname "$0")/layout.sh"
W=1280 H=800
BACKDROP=5b6b7c

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KV_TEST_DESKTOP OUTDIR" >&2; exit 1; }
  run_in_x "1600x1000x24" xvfb-run Xvfb xdotool import convert -- "$0" "$1" "$2"
fi

DESKTOP=$2
OUT=$3
REPORT=$OUT/report.txt
# Tells whether the X server draws a pointer; built beside the desktop when X's headers are.
PROBE=$(dirname "$DESKTOP")/kv_pointer_probe
pid=""
fail() {
  echo "FAIL: $*" >&2
  echo "--- report" >&2
  cat "$REPORT" >&2 2>/dev/null
  echo "--- program log (underruns left out)" >&2
  grep -v underrun "$OUT/desktop.log" >&2 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  xdotool mouseup 1 2>/dev/null
  exit 3
}

# As window.sh: no sound card, and the window drawn in software.
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
"$DESKTOP" --size ${W}x${H} --run-ms 280000 >"$REPORT" 2>"$OUT/desktop.log" &
pid=$!

wid=$(timeout "$WAIT_S" xdotool search --sync --onlyvisible --name '^kv_test_desktop$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no desktop window appeared within $WAIT_S s"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" = $W ] && [ "$HEIGHT" = $H ] || fail "window is ${WIDTH}x${HEIGHT}, not ${W}x${H}"

# ---- Reading the screen and the report

# The colour (rrggbb) of the window pixel (x, y) in a screenshot of the whole screen.
pixel() {
  convert "$1" -format "%[hex:p{$((X + $2)),$((Y + $3))}]" info: 2>/dev/null | cut -c1-6 |
    tr 'A-F' 'a-f'
}
# Colour tests on rrggbb. An active title is a saturated blue; an inactive one a pale grey
# (its channels close together); the arrow's fill is white.
rgb() {
  echo "$((0x$(echo "$1" | cut -c1-2))) $((0x$(echo "$1" | cut -c3-4))) $((0x$(echo "$1" | cut -c5-6)))"
}
active_title() { set -- $(rgb "$1"); [ $(($3 - $1)) -ge 80 ]; }
inactive_title() { set -- $(rgb "$1"); [ "$1" -ge 170 ] && [ $(($3 - $1)) -lt 40 ]; }
white() { set -- $(rgb "$1"); [ "$1" -ge 230 ] && [ "$2" -ge 230 ] && [ "$3" -ge 230 ]; }
# The backdrop as it is (5b6b7c), or dimmed by the modal layer's blocker (about 0.8 of it).
backdrop() { [ "$1" = $BACKDROP ]; }
dimmed_backdrop() { set -- $(rgb "$1"); [ "$3" -lt 124 ] && [ "$3" -ge 88 ] && [ "$1" -lt 91 ]; }

# The last report line about a window: "X Y W H CLOSE_X CLOSE_Y", or nothing.
win_of() { awk -v n="$1" '$1 == "win" && $2 == n { v = $3 " " $4 " " $5 " " $6 " " $7 " " $8 } END { if (v != "") print v }' "$REPORT"; }
# The centre "X Y" of a menu title or item (by its label, spaces as underscores).
centre_of() {
  awk -v k="$1" -v n="$2" '$1 == k && $2 == n { x = $3 + int($5 / 2); y = $4 + int($6 / 2); print x, y; exit }' "$REPORT"
}
# The last reported place "X Y" of a button or row.
button_of() { awk -v n="$1" '$1 == "button" && $2 == n { v = $3 " " $4 } END { if (v != "") print v }' "$REPORT"; }
reported() { grep -q "$1" "$REPORT"; }

# Pointer work in window coordinates. A drag moves in steps, each waiting for the pointer to
# arrive, as a hand does.
move_to() {
  timeout "$WAIT_S" xdotool mousemove --sync $((X + $1)) $((Y + $2)) 2>/dev/null ||
    xdotool mousemove $((X + $1)) $((Y + $2))
}
drag_steps() {  # FROM_X FROM_Y TO_X TO_Y
  for i in 1 2 3 4 5 6 7 8 9 10; do
    move_to $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
  done
}

# ---- The desktop starts: three windows, the last on top and active, the first inactive

check_screen() {
  reported '^menu Show ' && [ -n "$(win_of window3)" ] || return 1
  set -- "$1" $(win_of window1) && inactive_title "$(pixel "$1" $(($2 + 200)) $(($3 + 8)))" || return 1
  set -- "$1" $(win_of window3) && active_title "$(pixel "$1" $(($2 + 150)) $(($3 + 8)))" || return 1
  backdrop "$(pixel "$1" $((W - 10)) $((H - 10)))"
}
wait_for "$OUT/start.png" || fail "the desktop did not show three windows (see $OUT/start.png)"

# ---- A window dragged by its title lands where it was let go

set -- $(win_of window3)
W3X=$1 W3Y=$2 W3W=$3 W3H=$4
DX=400 DY=250
NX=$((W3X + DX)) NY=$((W3Y + DY))
move_to $((W3X + 150)) $((W3Y + 12))
xdotool mousedown 1
drag_steps $((W3X + 150)) $((W3Y + 12)) $((W3X + 150 + DX)) $((W3Y + 12 + DY))
# Its left edge is at the new place: the backdrop just left of it, the window just right;
# the title shows active there, and no longer where it was.
moved_to() {  # SHOT LEFT TOP
  backdrop "$(pixel "$1" $(($2 - 3)) $(($3 + 40)))" &&
    ! backdrop "$(pixel "$1" $(($2 + 1)) $(($3 + 40)))" &&
    active_title "$(pixel "$1" $(($2 + 150)) $(($3 + 8)))"
}
check_screen() { moved_to "$1" $NX $NY; }
wait_for "$OUT/dragging.png" || { xdotool mouseup 1; fail "the window did not follow the drag (see $OUT/dragging.png)"; }
xdotool mouseup 1
check_screen() {
  moved_to "$1" $NX $NY && ! active_title "$(pixel "$1" $((W3X + 150)) $((W3Y + 8)))"
}
wait_for "$OUT/dragged.png" || fail "the window is not where it was let go (see $OUT/dragged.png)"

# ---- The bottom-right corner: the toolkit's arrow, then a resize to where the pointer goes

CX=$((NX + W3W - 2)) CY=$((NY + W3H - 2))
# The arrow's white shaft runs along the falling diagonal through the pointer, over the
# window's border and the backdrop beyond it (neither of them white).
arrow_at() {  # SHOT X Y
  white "$(pixel "$1" "$2" "$3")" && white "$(pixel "$1" $(($2 + 2)) $(($3 + 2)))" &&
    white "$(pixel "$1" $(($2 + 5)) $(($3 + 5)))"
}
arrow_at "$OUT/dragged.png" $CX $CY && fail "the corner was white before the arrow showed: the check tells nothing"
move_to $CX $CY
check_screen() { arrow_at "$1" $CX $CY; }
wait_for "$OUT/arrow.png" || fail "no resize arrow at the corner (see $OUT/arrow.png)"
pointer_checked=no
if [ -x "$PROBE" ] && state=$("$PROBE"); then
  case $state in
    hidden*) pointer_checked=yes ;;
    *) fail "the system pointer still shows over the arrow ($state)" ;;
  esac
fi

RX=$((CX + 120)) RY=$((CY + 80))
xdotool mousedown 1
drag_steps $CX $CY $RX $RY
# The right and bottom edges lie at the pointer: the window a pixel inside, the backdrop a
# few outside.
edges_at() {  # SHOT RIGHT BOTTOM
  ! backdrop "$(pixel "$1" $(($2 - 1)) $(($3 - 60)))" && backdrop "$(pixel "$1" $(($2 + 4)) $(($3 - 60)))" &&
    ! backdrop "$(pixel "$1" $(($2 - 60)) $(($3 - 1)))" && backdrop "$(pixel "$1" $(($2 - 60)) $(($3 + 4)))"
}
check_screen() { edges_at "$1" $RX $RY; }
wait_for "$OUT/resizing.png" || { xdotool mouseup 1; fail "the window did not follow the resize (see $OUT/resizing.png)"; }
xdotool mouseup 1
# Away from every border the arrow goes and the system pointer comes back.
move_to $((W - 100)) $((H - 100))
check_screen() {
  edges_at "$1" $RX $RY && ! arrow_at "$1" $((RX - 2)) $((RY - 2)) &&
    ! white "$(pixel "$1" $((W - 100)) $((H - 100)))"
}
wait_for "$OUT/resized.png" || fail "the resized window's edges are not where the pointer let go (see $OUT/resized.png)"
if [ $pointer_checked = yes ]; then
  state=$("$PROBE") || fail "the pointer probe failed"
  case $state in
    shown*) ;;
    *) fail "the system pointer did not come back away from the borders ($state)" ;;
  esac
fi

# ---- Pressing an inactive window raises it; the one on top turns inactive

set -- $(win_of window1)
W1X=$1 W1Y=$2 W1CLOSEX=$5 W1CLOSEY=$6
click $((W1X + 200)) $((W1Y + 8))
check_screen() {
  active_title "$(pixel "$1" $((W1X + 200)) $((W1Y + 8)))" &&
    inactive_title "$(pixel "$1" $((NX + 150)) $((NY + 8)))"
}
wait_for "$OUT/raised.png" || fail "pressing Window 1 did not make it active (see $OUT/raised.png)"

# ---- The close button closes it: the backdrop shows where its title was

click "$W1CLOSEX" "$W1CLOSEY"
check_screen() { backdrop "$(pixel "$1" $((W1X + 200)) $((W1Y + 8)))"; }
wait_for "$OUT/closed.png" || fail "the close button did not close Window 1 (see $OUT/closed.png)"

# ---- File > New Window adds a window, on top and active

# An open menu's panel covers what was beneath its item (under_item: the pixel right of the
# item's label in the screenshot just before), and gives it back when it closes.
set -- $(centre_of item New_Window)
NWX=$1 NWY=$2
under_item=$(pixel "$OUT/closed.png" $((NWX + 30)) "$NWY")
set -- $(centre_of menu File)
[ $# -eq 2 ] || fail "the File menu was not reported"
click "$1" "$2"
check_screen() { [ "$(pixel "$1" $((NWX + 30)) "$NWY")" != "$under_item" ]; }
wait_for "$OUT/menu.png" || fail "the File menu did not open (see $OUT/menu.png)"
click "$NWX" "$NWY"
check_screen() {
  [ -n "$(win_of window4)" ] || return 1
  set -- "$1" $(win_of window4) && active_title "$(pixel "$1" $(($2 + 150)) $(($3 + 8)))" &&
    [ "$(pixel "$1" $((NWX + 30)) "$NWY")" = "$under_item" ]
}
wait_for "$OUT/new-window.png" || fail "New Window did not add an active window (see $OUT/new-window.png)"
grep -q '^command newWindow$' "$REPORT" || fail "New Window ran no newWindow command"

# ---- Show > Dialog: the desktop is dimmed and shut off; its Alert button opens an alert

set -- $(centre_of item Dialog)
DLX=$1 DLY=$2
under_item=$(pixel "$OUT/new-window.png" $((DLX + 20)) "$DLY")
set -- $(centre_of menu Show)
click "$1" "$2"
check_screen() { [ "$(pixel "$1" $((DLX + 20)) "$DLY")" != "$under_item" ]; }
wait_for "$OUT/show-menu.png" || fail "the Show menu did not open (see $OUT/show-menu.png)"
click "$DLX" "$DLY"
check_screen() { reported '^button dialogClose ' && dimmed_backdrop "$(pixel "$1" $((W - 10)) $((H - 10)))"; }
wait_for "$OUT/dialog.png" || fail "the dialog did not open over a dimmed desktop (see $OUT/dialog.png)"
# A press on the window beneath does nothing while the dialog is open.
set -- $(win_of window2)
click $(($1 + 150)) $(($2 + 8))
# The alert comes above the blocker, which now lies over the dialog: the dialog's pale
# background right of its Close button darkens.
set -- $(button_of dialogClose)
DBX=$(($1 + 20)) DBY=$(($2 - 60))
pale() { set -- $(rgb "$1"); [ "$1" -ge 230 ] && [ "$2" -ge 230 ] && [ "$3" -ge 220 ]; }
pale "$(pixel "$OUT/dialog.png" $DBX $DBY)" || fail "no pale dialog background at ($DBX, $DBY) (see $OUT/dialog.png)"
set -- $(button_of dialogAlert)
click "$1" "$2"
# The alert itself shows undimmed: its pale body above OK, right of its text.
check_screen() {
  reported '^button alertOK ' && ! pale "$(pixel "$1" $DBX $DBY)" || return 1
  set -- "$1" $(button_of alertOK)
  pale "$(pixel "$1" $(($2 + 90)) $(($3 - 40)))"
}
wait_for "$OUT/dialog-alert.png" || fail "the dialog's Alert button opened no alert (see $OUT/dialog-alert.png)"
set -- $(win_of window2)
inactive_title "$(pixel "$OUT/dialog-alert.png" $(($1 + 150)) $(($2 + 8)))" ||
  fail "a press through the dialog reached the window beneath (see $OUT/dialog-alert.png)"
set -- $(button_of alertOK)
click "$1" "$2"
set -- $(button_of dialogClose)
click "$1" "$2"
check_screen() { grep -q '^command dialogClose$' "$REPORT" && backdrop "$(pixel "$1" $((W - 10)) $((H - 10)))"; }
wait_for "$OUT/dialog-closed.png" || fail "OK and Close did not take the alert and dialog away (see $OUT/dialog-closed.png)"

# ---- Show > List: the window list raises the window picked in it

set -- $(centre_of item List)
LX=$1 LY=$2
under_item=$(pixel "$OUT/dialog-closed.png" $((LX + 20)) "$LY")
set -- $(centre_of menu Show)
click "$1" "$2"
check_screen() { [ "$(pixel "$1" $((LX + 20)) "$LY")" != "$under_item" ]; }
wait_for "$OUT/show-menu-2.png" || fail "the Show menu did not open again (see $OUT/show-menu-2.png)"
click "$LX" "$LY"
check_screen() { reported '^button listShow ' && dimmed_backdrop "$(pixel "$1" $((W - 10)) $((H - 10)))"; }
wait_for "$OUT/list.png" || fail "the window list did not open (see $OUT/list.png)"
set -- $(button_of row_Window_2)
[ $# -eq 2 ] || fail "the window list has no row for Window 2"
click "$1" "$2"
set -- $(button_of listShow)
click "$1" "$2"
set -- $(win_of window2)
W2X=$1 W2Y=$2
check_screen() {
  backdrop "$(pixel "$1" $((W - 10)) $((H - 10)))" &&
    active_title "$(pixel "$1" $((W2X + 150)) $((W2Y + 8)))"
}
wait_for "$OUT/list-shown.png" || fail "Show in the window list did not raise Window 2 (see $OUT/list-shown.png)"

# ---- File > Close All: every window goes, the backdrop shows where each title was

set -- $(centre_of item Close_All)
CAX=$1 CAY=$2
under_item=$(pixel "$OUT/list-shown.png" $((CAX + 30)) "$CAY")
set -- $(centre_of menu File)
click "$1" "$2"
check_screen() { [ "$(pixel "$1" $((CAX + 30)) "$CAY")" != "$under_item" ]; }
wait_for "$OUT/file-menu.png" || fail "the File menu did not open again (see $OUT/file-menu.png)"
click "$CAX" "$CAY"
set -- $(win_of window4)
W4X=$1 W4Y=$2
check_screen() {
  for at in "$W2X $W2Y" "$NX $NY" "$W4X $W4Y"; do
    set -- "$1" $at
    backdrop "$(pixel "$1" $(($2 + 150)) $(($3 + 8)))" || return 1
  done
}
wait_for "$OUT/all-closed.png" || fail "Close All left windows open (see $OUT/all-closed.png)"

quit_cleanly
note=""
[ $pointer_checked = yes ] || note=" (the system pointer was not checked: no kv_pointer_probe)"
echo "PASS: drag, corner resize with the toolkit's arrow, raise, close, New Window, dialog and alert, window list, Close All, clean exit$note (screenshots in $OUT)"
