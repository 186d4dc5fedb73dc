#!/bin/sh
# End-to-end: the Mixer/Recorder in a real 1280x800 window on a private X server, with SDL's
# disk audio driver writing what is played to a file and reading the microphone from one.
#
# 1. Against a catalog of our own served by a plain static web server (python3 -m
#    http.server): two LAME-encoded loops (440 Hz and 660 Hz). xdotool presses
#    Mixer/Recorder; the strips appear; PLAY must sound both loops (sox finds 440 and 660
#    Hz). Then R arms strip 1, REC (the microphone question is answered OK) records a take
#    of the microphone's 1000 Hz tone over the 660 Hz loop, STOP, PLAY again: the take
#    plays in place of loop 1 (1000 Hz and 660 Hz, no 440 Hz), and the take is on disk.
# 2. Against the companion server started inside kelvor (no --server): its catalog's first
#    song loads and PLAY sounds.
#
#   loop_mixer.sh KELVOR OUTDIR      screenshots, the sound and the program's log in OUTDIR
#
# Exit 0: passed, 1: failed, 77: a tool is missing (CTest reports the test as skipped).
# Inside the X server a failure exits 3.
set -u

W=1280 H=800
. "$(dirname "$0")/layout.sh"
# Measured at 1280x800 (the bar is 73 pixels high there): the transport's buttons and
# strip 1's R, and OK of the microphone question.
PLAY_XY="84 303" REC_XY="86 398" STOP_XY="84 211" ARM_XY="339 119" OK_XY="584 461"
MIXER_HOME=1  # the second button of the home row

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KELVOR OUTDIR" >&2; exit 1; }
  run_in_x "${W}x${H}x24" xvfb-run Xvfb xdotool import convert sox lame python3 -- "$0" "$1" "$2"
fi

KELVOR=$2
OUT=$3
SOUND=$OUT/sound.raw
MIC=$OUT/mic.raw
SITE=$OUT/site
pid="" web=""
trap '[ -n "$web" ] && kill "$web" 2>/dev/null' EXIT

# The catalog's loops and the microphone's tone.
mkdir -p "$SITE/xml" "$SITE/loops" || exit 1
for hz in 440 660; do
  sox -n -r 44100 -c 2 -b 16 "$OUT/$hz.wav" synth 2 sine $hz vol 0.3 || fail "sox could not make a loop"
  lame --quiet -b 128 "$OUT/$hz.wav" "$SITE/loops/$hz.mp3" || fail "lame could not encode a loop"
done
sox -n -r 44100 -c 1 -e floating-point -b 32 -t raw "$MIC" synth 120 sine 1000 vol 0.3
cat >"$SITE/xml/allLoopMixers.php" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<catalog>
  <baseURL>http://127.0.0.1:PORT/loops</baseURL>
  <song name="Two Tones">
    <track><name>Low</name><url>440.mp3</url><volume>1</volume><pan>0</pan><mute>false</mute><solo>false</solo></track>
    <track><name>High</name><url>660.mp3</url><volume>1</volume><pan>0</pan><mute>false</mute><solo>false</solo></track>
  </song>
</catalog>
EOF

# A free port for the static server.
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/PORT/$PORT/" "$SITE/xml/allLoopMixers.php"
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$SITE" >"$OUT/http.log" 2>&1 &
web=$!

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SOUND" SDL_DISKAUDIOFILEIN="$MIC"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"

# The loudness of each frequency (space-separated list) in the sound from byte $1 to $2:
# sox's spectrum summed over ±10 Hz; prints "hz:level" pairs.
levels() {
  from=$(($1 / 8)) to=$(($2 / 8))
  shift 2
  sox -t raw -r 44100 -e floating-point -b 32 -c 2 "$SOUND" -n \
    trim "${from}s" "$((to - from))s" remix 1 stat -freq 2>&1 |
    awk -v want="$*" 'BEGIN { n = split(want, w, " ") }
      NF == 2 && $1 + 0 == $1 { for (i = 1; i <= n; i++) if ($1 > w[i] - 10 && $1 < w[i] + 10) s[i] += $2; t += $2 }
      END { for (i = 1; i <= n; i++) printf "%s:%f ", w[i], s[i] / (t > 0 ? t : 1); print "" }'
}
# present "hz:level..." HZ → 0 when the frequency holds more than 5 % of the spectrum.
present() { echo "$1" | tr ' ' '\n' | awk -F: -v hz="$2" '$1 == hz { exit !($2 > 0.05) }'; }
# Plays for two seconds from now on and prints the levels of the frequencies asked for.
listen() {
  start=$(bytes)
  two_seconds() { [ $(($(bytes) - start)) -ge $((44100 * 8 * 2)) ]; }
  wait_until two_seconds || fail "the sound stopped being written"
  levels "$start" "$(bytes)" "$@"
}

start_kelvor() {
  rm -f "$SOUND"
  "$KELVOR" --size ${W}x${H} --data-dir "$OUT/data$1" --cache-dir "$OUT/cache$1" $2 \
    --run-ms 280000 >"$OUT/kelvor.log" 2>&1 &
  pid=$!
  wid=$(timeout "$WAIT_S" xdotool search --sync --onlyvisible --name '^Kelvor$' 2>/dev/null | head -n 1)
  [ -n "$wid" ] || fail "no Kelvor window appeared within $WAIT_S s"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  check_screen() { [ "$(pixel "$1" 5 5)" = $DIMMED_BAR_COLOR ]; }
  wait_for "$OUT/privacy$1.png" || fail "no privacy notice (see $OUT/privacy$1.png)"
  click $(privacy_ok $W $H)
  check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ]; }
  wait_for "$OUT/home$1.png" || fail "no top bar (see $OUT/home$1.png)"
  click $(home_probe $MIXER_HOME $W $H)
  # The desk: the transport's black column and a strip's grey face below the bar.
  check_screen() { [ "$(pixel "$1" 3 700)" != FFFFFF ] && [ "$(pixel "$1" 300 400)" != 1B1F24 ] &&
    [ "$(pixel "$1" 300 400)" != FFFFFF ]; }
  wait_for "$OUT/mixer$1.png" || fail "the Mixer/Recorder showed no strips (see $OUT/mixer$1.png)"
}

# --- 1. A catalog on a plain static web server.
start_kelvor 1 "--server http://127.0.0.1:$PORT"
# The strips appear as soon as the catalog is in; the loops may still be coming, and PLAY
# then says so: try until it sounds.
loops_sound() {
  click $PLAY_XY
  l=$(listen 440 660)
  present "$l" 440 && present "$l" 660 && return 0
  click 640 400  # closes "Song is not loaded yet." if that was it
  return 1
}
wait_until loops_sound || fail "PLAY did not sound both loops (levels: $l)"
import -window root "$OUT/playing.png" 2>/dev/null
click $STOP_XY

# Arm strip 1 and record over strip 2's loop.
click $ARM_XY
click $REC_XY
asked() { [ "$(pixel "$1" 5 5)" = $DIMMED_BAR_COLOR ]; }
check_screen() { asked "$1"; }
wait_for "$OUT/question.png" || fail "REC did not ask for the microphone (see $OUT/question.png)"
click $OK_XY
check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ]; }
wait_for "$OUT/recording.png" || fail "the question did not close (see $OUT/recording.png)"
# Three seconds of take.
rec_from=$(bytes)
three_seconds() { [ $(($(bytes) - rec_from)) -ge $((44100 * 8 * 3)) ]; }
wait_until three_seconds || fail "nothing was written while recording"
l=$(levels "$rec_from" "$(bytes)" 440 660)
present "$l" 660 || fail "the other loop did not play while recording ($l)"
present "$l" 440 && fail "the armed strip's loop played while recording ($l)"
click $STOP_XY
take=$(ls "$OUT"/cache1/*/take-*.wav 2>/dev/null | head -n 1)
[ -n "$take" ] || fail "no take file in $OUT/cache1"
take_frames=$(( ($(stat -c %s "$take") - 44) / 4 ))
[ "$take_frames" -gt 44100 ] || fail "the take on disk holds $take_frames frames"

click $PLAY_XY
l=$(listen 440 660 1000)
import -window root "$OUT/take.png" 2>/dev/null
present "$l" 1000 || fail "PLAY did not play the take ($l)"
present "$l" 660 || fail "PLAY did not play the loop beside the take ($l)"
present "$l" 440 && fail "the recorded strip's loop still plays ($l)"
click $STOP_XY
quit_cleanly
mv "$OUT/kelvor.log" "$OUT/kelvor1.log"

# --- 2. The companion server inside kelvor.
start_kelvor 2 ""
demo_sounds() {
  click $PLAY_XY
  start=$(bytes)
  second() { [ $(($(bytes) - start)) -ge $((44100 * 8)) ]; }
  wait_until second || fail "the sound stopped being written"
  peak=$(sox -t raw -r 44100 -e floating-point -b 32 -c 2 "$SOUND" -n trim "$((start / 8))s" stat 2>&1 |
    awk '/Maximum amplitude/ { print $3 }')
  awk -v p="$peak" 'BEGIN { exit !(p + 0 > 0.01) }' && return 0
  click 640 400
  return 1
}
wait_until demo_sounds || fail "the companion server's first song did not play"
import -window root "$OUT/demo.png" 2>/dev/null
click $STOP_XY
quit_cleanly
exit 0
