# Shared by the end-to-end scripts (sourced): running inside a private X server, and where
# the home screen's buttons are on a stage.
# The row of five 260-unit cells, 280 apart (1380 units wide), is fitted into the stage
# width and 35 % of its height and centred on the stage. A probe point lies on each
# button's card, left of its icon (cell units 30, 130).

# home_probe INDEX WIDTH HEIGHT → "x y" in stage pixels.
home_probe() {
  awk -v i="$1" -v w="$2" -v h="$3" 'BEGIN {
    s = w / 1380; if (260 * s > 0.35 * h) s = 0.35 * h / 260
    x0 = (w - 1380 * s) / 2; y0 = (h - 260 * s) / 2
    printf "%d %d\n", x0 + (280 * i + 30) * s, y0 + 130 * s
  }'
}

# The strongest channel of an RRGGBB colour: R, G or B.
dominant() {
  r=$(printf '%d' "0x$(echo "$1" | cut -c1-2)")
  g=$(printf '%d' "0x$(echo "$1" | cut -c3-4)")
  b=$(printf '%d' "0x$(echo "$1" | cut -c5-6)")
  if [ "$r" -ge "$g" ] && [ "$r" -ge "$b" ]; then echo R
  elif [ "$g" -ge "$b" ]; then echo G
  else echo B; fi
}

# The cards' colours in row order: violet, orange, green, blue, pink.
HOME_DOMINANT="B R G B R"
BAR_COLOR=CCCCCC
STAGE_COLOR=FFFFFF

# The first start shows the privacy notice over everything, with the stage dimmed; its OK
# button is centred below the text. privacy_ok WIDTH HEIGHT → "x y" of OK in stage pixels
# (measured from the notice's layout at 1280x800; sizes scale with the stage's shorter
# side, positions with the stage).
privacy_ok() {
  awk -v w="$1" -v h="$2" 'BEGIN {
    s = (w < h ? w : h) / 800; printf "%d %d\n", w / 2 + 13 * s, 598 * h / 800 }'
}
# The bar's colour under the notice's backdrop.
DIMMED_BAR_COLOR=333333

# run_in_x SCREEN TOOLS... -- SCRIPT KELVOR OUTDIR: checks the tools (exit 77 when one is
# missing), then runs SCRIPT --inside KELVOR OUTDIR under xvfb-run with a SCREEN (WxHxD)
# screen. Display numbers are claimed (an atomic mkdir) so that end-to-end runs started
# together never share an X server: with xvfb-run -a two runs can pick the same number,
# and the second then talks to the first one's server. Should the X server fail to start
# anyway (any status but the script's own 0 or 3), it tries again on another number.
run_in_x() {
  screen=$1
  shift
  while [ "$1" != "--" ]; do
    command -v "$1" >/dev/null 2>&1 || { echo "SKIP: $1 is not installed"; exit 77; }
    shift
  done
  shift
  script=$1 program=$2 out=$3
  [ -x "$program" ] || { echo "FAIL: no program at $program" >&2; exit 1; }
  rm -rf "$out" && mkdir -p "$out" || exit 1
  claim=""
  trap '[ -n "$claim" ] && rmdir "$claim" 2>/dev/null' EXIT
  for attempt in 1 2 3; do
    display=""
    n=$((100 + $$ % 500))
    for tries in $(seq 1 500); do
      if [ ! -e "/tmp/.X$n-lock" ] && mkdir "/tmp/kv-e2e-display-$n" 2>/dev/null; then
        display=$n claim=/tmp/kv-e2e-display-$n
        break
      fi
      n=$((n % 600 + 100 + 1))
    done
    [ -n "$display" ] || { echo "FAIL: no free X display number" >&2; exit 1; }
    xvfb-run -n "$display" -s "-screen 0 $screen" sh "$script" --inside "$program" "$out"
    status=$?
    rmdir "$claim" 2>/dev/null
    claim=""
    case $status in
      0) exit 0 ;;
      3) exit 1 ;;
    esac
    echo "xvfb-run ended with $status (attempt $attempt); retrying" >&2
  done
  echo "FAIL: could not start an X server" >&2
  exit 1
}

# Inside the X server: a failed step prints the program's log ($OUT/kelvor.log), stops the
# program ($pid) and exits 3, which run_in_x tells apart from xvfb-run's own failures.
fail() {
  echo "FAIL: $*" >&2
  echo "--- program log" >&2
  cat "$OUT/kelvor.log" >&2 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 3
}

# Inside the X server. Every step waits for what it expects to see, for up to WAIT_S seconds,
# so that a busy machine only makes the test slower, never makes it fail.
WAIT_S=${WAIT_S:-60}

# Takes screenshots into $1 until check_screen (the script's, given the shot) succeeds; 1
# when WAIT_S seconds pass first. Taking the screenshot is the pace of the polling. $pid
# is the calling script's.
wait_for() {
  deadline=$(($(date +%s) + WAIT_S))
  while :; do
    import -window root "$1" 2>/dev/null && check_screen "$1" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    [ "$(date +%s)" -lt "$deadline" ] || return 1
  done
}

# Inside the X server, once the script has the window's place in X and Y: the RRGGBB
# colour of the window's pixel ($2, $3) in the screenshot $1, and a click at a window point.
pixel() {
  convert "$1" -format "%[hex:p{$((X + $2)),$((Y + $3))}]" info: 2>/dev/null | cut -c1-6
}
click() { click_at $((X + $1)) $((Y + $2)); }
# The bytes the disk audio driver has written to $SOUND so far.
bytes() { stat -c %s "$SOUND" 2>/dev/null || echo 0; }
# Waits until the condition $1 (a command, given no arguments) holds, for up to WAIT_S s;
# 1 when it does not. The condition's own work is the pace of the polling.
wait_until() {
  deadline=$(($(date +%s) + WAIT_S))
  until "$1"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    [ "$(date +%s)" -lt "$deadline" ] || return 1
  done
}

# Clicks at screen position (x, y). --sync waits for the pointer to arrive, and would wait
# forever when it is already there, so the move is skipped then.
click_at() {
  # "x:640 y:400 screen:0 window:…"; the script's own X and Y stay as they are.
  at=$(xdotool getmouselocation 2>/dev/null | awk '{ sub("x:", "", $1); sub("y:", "", $2); print $1, $2 }')
  if [ "$at" != "$1 $2" ]; then
    timeout "$WAIT_S" xdotool mousemove --sync "$1" "$2" || xdotool mousemove "$1" "$2"
  fi
  xdotool click 1
}

# Inside the X server: a polite quit (what closing the window or logging out sends) must
# end the program ($pid) with 0 within WAIT_S s; fail is above.
quit_cleanly() {
  kill -TERM "$pid"
  # Returns as soon as the program has ended, or after WAIT_S seconds.
  timeout "$WAIT_S" tail --pid="$pid" -f /dev/null
  kill -0 "$pid" 2>/dev/null && fail "the program did not quit within $WAIT_S s of SIGTERM"
  wait "$pid"
  status=$?
  pid=""
  [ $status -eq 0 ] || fail "the program exited with $status"
}
