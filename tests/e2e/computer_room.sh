#!/bin/sh
# End-to-end: the Computer Room in a real 1280x800 window on a private X server, with
# SDL's disk audio driver writing what is played to a file. xdotool clicks Computer Room on
# the home screen, then Play, then Stop; sox checks that the sound between Play and Stop is
# dominated by 2093 Hz (the untouched grid's C at the start settings) and that nothing
# follows Stop.
#
#   computer_room.sh KELVOR OUTDIR      screenshots, the sound and the program's log in OUTDIR
#
# Exit 0: passed, 1: failed, 77: a tool is missing (CTest reports the test as skipped).
# Inside the X server a failure exits 3, so that it is told apart from xvfb-run's own.
set -u

W=1280 H=800
. "$(dirname "$0")/layout.sh"  # BAR_COLOR, DIMMED_BAR_COLOR, privacy_ok
# Home row: five 260-unit buttons 280 apart, fitted into the stage width x 0.35 of its
# height and centred; Computer Room is the first.
HOME_ROW_W=1380 HOME_BTN=260
# The Computer Room's screen: a 760 x 464 box fitted below the bar and centred; Play and
# Stop share the point (512, 125) of it.
ROOM_W=760 ROOM_H=464 PLAY_X=512 PLAY_Y=125
EXPECT_HZ=2093 TOLERANCE_HZ=15

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KELVOR OUTDIR" >&2; exit 1; }
  run_in_x "${W}x${H}x24" xvfb-run Xvfb xdotool import convert sox -- "$0" "$1" "$2"
fi

KELVOR=$2
OUT=$3
SOUND=$OUT/sound.raw
pid=""
fail() {
  echo "FAIL: $*" >&2
  echo "--- program log" >&2
  cat "$OUT/kelvor.log" >&2 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 3
}

# The disk driver writes the device's stream (stereo 32-bit floats at 44.1 kHz) to a file,
# at the pace of real time. Drawing in software, as in the window test.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SOUND"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
"$KELVOR" --size ${W}x${H} --data-dir "$OUT/data" --cache-dir "$OUT/cache" \
  --run-ms 280000 >"$OUT/kelvor.log" 2>&1 &
pid=$!

wid=$(timeout "$WAIT_S" xdotool search --sync --onlyvisible --name '^Kelvor$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no Kelvor window appeared within $WAIT_S s"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" = $W ] && [ "$HEIGHT" = $H ] || fail "window is ${WIDTH}x${HEIGHT}, not ${W}x${H}"

pixel() {
  convert "$1" -format "%[hex:p{$((X + $2)),$((Y + $3))}]" info: 2>/dev/null | cut -c1-6
}
click() { click_at $((X + $1)) $((Y + $2)); }
bytes() { stat -c %s "$SOUND" 2>/dev/null || echo 0; }
# sox on the part of the sound file from byte $1 to byte $2 (whole frames), mono.
segment() {
  from=$(($1 / 8)) to=$(($2 / 8))
  shift 2
  sox -t raw -r 44100 -e floating-point -b 32 -c 2 "$SOUND" -n \
    trim "${from}s" "$((to - from))s" remix 1 "$@" 2>&1
}

# Waits until the condition $1 (a command, given no arguments) holds, for up to WAIT_S s.
# Each try reads the sound file with sox, which is the pace of the polling.
wait_until() {
  deadline=$(($(date +%s) + WAIT_S))
  until "$1"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    [ "$(date +%s)" -lt "$deadline" ] || return 1
  done
}
# The loudest sample of the last $1 bytes written so far (8 bytes a frame).
recent_peak() {
  now=$(bytes)
  [ "$now" -gt "$1" ] || { echo 0; return; }
  segment $((now - $1)) "$now" stat | awk '/Maximum amplitude/ { print $3 }'
}

# A fresh install opens on the privacy notice: press its OK first.
check_screen() { [ "$(pixel "$1" 5 5)" = $DIMMED_BAR_COLOR ]; }
wait_for "$OUT/privacy.png" || fail "no privacy notice within $WAIT_S s (see $OUT/privacy.png)"
click $(privacy_ok $W $H)

# The home screen: wait for the bar, then click Computer Room.
check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ]; }
wait_for "$OUT/home.png" || fail "no top bar within $WAIT_S s (see $OUT/home.png)"
eval "$(awk -v w=$W -v h=$H -v rw=$HOME_ROW_W -v b=$HOME_BTN 'BEGIN {
  s = w / rw; if (0.35 * h / b < s) s = 0.35 * h / b
  x = (w - rw * s) / 2; y = (h - b * s) / 2
  printf "CR_X=%d CR_Y=%d\n", x + b * s / 2, y + b * s / 2 }')"
click $CR_X $CR_Y

# The room's panel is dark where the home screen was light. The bar's height is read off
# the screen: the first row below it that is not bar grey.
room_shown() {
  BAR=$(convert "$1" -crop 1x300+$((X + 5))+$Y +repage txt:- 2>/dev/null |
    awk -F'[,:]' 'NR > 1 && $0 !~ /#CCCCCC/ { print $2; exit }')
  [ -n "$BAR" ] && [ "$BAR" -gt 10 ] || return 1
  [ "$(pixel "$1" 640 $((BAR + 40)) | cut -c1)" -le 4 ] 2>/dev/null
}
check_screen() { room_shown "$1"; }
wait_for "$OUT/room.png" ||
  fail "the Computer Room did not open (pixel $(pixel "$OUT/room.png" 640 $((${BAR:-0} + 40))), see $OUT/room.png)"
eval "$(awk -v w=$W -v h=$H -v bar=$BAR -v rw=$ROOM_W -v rh=$ROOM_H -v px=$PLAY_X -v py=$PLAY_Y 'BEGIN {
  below = h - bar; s = w / rw; if (below / rh < s) s = below / rh
  x = (w - rw * s) / 2; y = bar + below / 2 - rh * s / 2
  printf "PLAY_AT_X=%d PLAY_AT_Y=%d\n", x + px * s, y + py * s }')"

# Play: wait until the tone sounds, then for two seconds of it.
before_play=$(bytes)
click $PLAY_AT_X $PLAY_AT_Y
sounding() { awk -v p="$(recent_peak $((44100 * 8 / 4)))" 'BEGIN { exit !(p + 0 > 0.1) }'; }
wait_until sounding || fail "no sound within $WAIT_S s of Play"
sounding_from=$(bytes)
two_seconds_more() { [ $(($(bytes) - sounding_from)) -ge $((44100 * 8 * 2)) ]; }
wait_until two_seconds_more || fail "the sound stopped being written while playing"
import -window root "$OUT/playing.png" 2>/dev/null
at_stop=$(bytes)

# Stop: wait for a whole second of silence (longer than any rest of the pattern), then look
# at the next half second, which must stay so.
click $PLAY_AT_X $PLAY_AT_Y
silent() { awk -v p="$(recent_peak $((44100 * 8)))" 'BEGIN { exit !(p + 0 == 0) }'; }
wait_until silent || fail "sound goes on after Stop (peak $(recent_peak $((44100 * 8))))"
quiet_from=$(bytes)
half_second_more() { [ $(($(bytes) - quiet_from)) -ge $((44100 * 8 / 2)) ]; }
wait_until half_second_more || fail "too little sound after Stop to look at"
after_stop=$(bytes)

[ $((at_stop - before_play)) -gt $((44100 * 8)) ] ||
  fail "less than a second of sound was written while playing ($before_play -> $at_stop bytes)"
# Dominant frequency of the playing part: the loudest bin of sox's spectrum.
hz=$(segment $before_play $at_stop stat -freq |
  awk 'NF == 2 && $1 + 0 == $1 { if ($2 > m) { m = $2; f = $1 } } END { print f }')
[ -n "$hz" ] || fail "sox found no spectrum"
awk -v f="$hz" -v e=$EXPECT_HZ -v t=$TOLERANCE_HZ 'BEGIN { exit !(f > e - t && f < e + t) }' ||
  fail "the dominant frequency is $hz Hz, not $EXPECT_HZ"
# After Stop, silence.
peak=$(segment $quiet_from $after_stop stat | awk '/Maximum amplitude/ { print $3 }')
awk -v p="$peak" 'BEGIN { exit !(p + 0 == 0) }' || fail "sound goes on after Stop (peak $peak)"

quit_cleanly
echo "PASS: Computer Room opened, Play sounded at $hz Hz, Stop ended it (files in $OUT)"
