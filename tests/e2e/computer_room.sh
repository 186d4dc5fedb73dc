#!/bin/sh
# End-to-end: the Computer Room in a real 1280x800 window on a private X server, with
# SDL's disk audio driver writing what is played to a file. xdotool clicks Computer Room on
# the home screen, then Play, then Stop; sox checks that the sound between Play and Stop is
# dominated by 2093 Hz (the untouched grid's C at the start settings) and that nothing
# follows Stop. Then three cells are pressed, Home and Computer Room again must show them
# lit, Export must write a WAV and an MP3 into the cache folder, and the WAV's samples
# must be those the room then plays. After a restart on the same data folder the room
# shows the same cells, and the privacy notice does not come back.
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
# The grid sits at (0, 260) of the room; step s's column starts at 10 + 16 (s + 1) +
# floor(s / 4), row r (note 12 - r) at 30 + 9 r; cells are 16 x 9. Export is at (596, 146).
SEQ_X=0 SEQ_Y=260 GRID_Y=30 CELL_W=16 CELL_H=9 EXPORT_X=596 EXPORT_Y=146
# Home: the rightmost button of the bar.
HOME_FROM_RIGHT=60

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KELVOR OUTDIR" >&2; exit 1; }
  run_in_x "${W}x${H}x24" xvfb-run Xvfb xdotool import convert sox -- "$0" "$1" "$2"
fi

KELVOR=$2
OUT=$3
SOUND=$OUT/sound.raw
pid=""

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

# sox on the part of the sound file from byte $1 to byte $2 (whole frames), mono.
segment() {
  from=$(($1 / 8)) to=$(($2 / 8))
  shift 2
  sox -t raw -r 44100 -e floating-point -b 32 -c 2 "$SOUND" -n \
    trim "${from}s" "$((to - from))s" remix 1 "$@" 2>&1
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
  printf "PLAY_AT_X=%d PLAY_AT_Y=%d ROOM_X=%f ROOM_Y=%f ROOM_S=%f\n", x + px * s, y + py * s, x, y, s }')"
# Screen point of a point of the room.
room_point() { awk -v x="$1" -v y="$2" -v ox=$ROOM_X -v oy=$ROOM_Y -v s=$ROOM_S \
  'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'; }
# Screen point of the centre of the cell of step $1, note $2.
cell_point() {
  room_point $((SEQ_X + 10 + CELL_W * ($1 + 1) + $1 / 4 + CELL_W / 2)) \
    "$(awk -v r=$((12 - $2)) -v y0=$((SEQ_Y + GRID_Y)) -v h=$CELL_H 'BEGIN { print y0 + h * r + h / 2 }')"
}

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

# Three cells pressed: each shows lit (red).
CELLS="1:7 2:12 3:4"
for c in $CELLS; do click $(cell_point ${c%%:*} ${c##*:}); done
cells_lit() {
  for c in $CELLS; do
    set -- $(cell_point ${c%%:*} ${c##*:})
    [ "$(pixel "$shot" "$1" "$2")" = FF0000 ] || return 1
  done
}
check_screen() { shot=$1; cells_lit; }
wait_for "$OUT/cells.png" || fail "the pressed cells do not show lit (see $OUT/cells.png)"

# Home, then Computer Room again: the same cells are lit.
click $((W - HOME_FROM_RIGHT)) $((BAR / 2))
check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ] && [ "$(pixel "$1" 640 $((BAR + 40)))" = FFFFFF ]; }
wait_for "$OUT/home2.png" || fail "Home did not lead back to the home screen (see $OUT/home2.png)"
click $CR_X $CR_Y
check_screen() { room_shown "$1" && shot=$1 && cells_lit; }
wait_for "$OUT/room2.png" || fail "the cells were not kept when the room opened again (see $OUT/room2.png)"

# Export (the reopened room has not played, so its sound starts as the export does) and
# wait for both files.
click $(room_point $EXPORT_X $EXPORT_Y)
exported() {
  WAV=$(ls "$OUT/cache"/computer-room-*.wav 2>/dev/null | head -n 1)
  [ -n "$WAV" ] && [ -f "${WAV%.wav}.mp3" ]
}
check_screen() { exported; }
wait_for "$OUT/exporting.png" || fail "no WAV and MP3 in $OUT/cache within $WAIT_S s"
wav_frames=$(( ($(stat -c %s "$WAV") - 44) / 4 ))

# Play the same loop for as long as the export lasts, then Stop.
before_play2=$(bytes)
click $PLAY_AT_X $PLAY_AT_Y
# Enough sound, not enough time: on a busy machine the device may have written underruns
# (runs of silence) in between, which the comparison below leaves out.
export_heard() {
  [ $(($(bytes) - before_play2)) -ge $(( (wav_frames + 44100) * 8 )) ] || return 1
  python3 - "$SOUND" $before_play2 $((wav_frames + 22050)) <<'PY'
import struct, sys
path, offset, want = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "rb") as f:
    f.seek(offset - offset % 8)
    raw = f.read()
left = struct.unpack("<%df" % (len(raw) // 4), raw[: len(raw) // 4 * 4])[0::2]
sys.exit(0 if sum(1 for v in left if v != 0.0) >= want else 1)
PY
}
wait_until export_heard || fail "the room did not play long enough after Export"
click $PLAY_AT_X $PLAY_AT_Y
import -window root "$OUT/exported.png" 2>/dev/null

# The WAV's samples against what was played, each from its first sound on; the fade out
# at the end is left out, since Stop came at another moment.
python3 - "$WAV" "$SOUND" $before_play2 $wav_frames <<'PY' || fail "the WAV is not what the room played"
import struct, sys
wav_path, raw_path, offset, frames = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
data = open(wav_path, "rb").read()[44:]
wav = struct.unpack("<%dh" % (len(data) // 2), data)[0::2]
with open(raw_path, "rb") as f:
    f.seek(offset - offset % 8)
    raw = f.read()
played = struct.unpack("<%df" % (len(raw) // 4), raw[: len(raw) // 4 * 4])[0::2]
a = next(i for i, v in enumerate(wav) if v != 0)
b = next(i for i, v in enumerate(played) if v != 0)
# A device underrun on a busy machine plays silence and then goes on with the next samples,
# none skipped: runs of exact zeros inside the tone are such gaps, and are left out.
tone, run = [], []
for v in played[b:]:
    if v == 0.0:
        run.append(v)
        continue
    if len(run) < 8:
        tone.extend(run)
    run = []
    tone.append(v)
n = frames - a - 221
if len(tone) < n:
    print("only %d frames of tone were played, %d wanted" % (len(tone), n))
    sys.exit(1)
worst = max(abs(wav[a + i] / 32767.0 - tone[i]) for i in range(n))
print("compared %d frames, largest difference %.2g" % (n, worst))
sys.exit(0 if n > 44100 and worst <= 1.5 / 32767 else 1)
PY

quit_cleanly

# A restart on the same data folder: no privacy notice this time (the bar shows undimmed
# and the home screen takes the click), and the room shows the stored cells.
export SDL_DISKAUDIOFILE="$OUT/sound-restart.raw"
"$KELVOR" --size ${W}x${H} --data-dir "$OUT/data" --cache-dir "$OUT/cache" \
  --run-ms 280000 >"$OUT/kelvor-restart.log" 2>&1 &
pid=$!
wid=$(timeout "$WAIT_S" xdotool search --sync --onlyvisible --name '^Kelvor$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no Kelvor window appeared within $WAIT_S s of the restart"
eval "$(xdotool getwindowgeometry --shell "$wid")"
check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ] && [ "$(pixel "$1" 640 $((BAR + 40)))" = FFFFFF ]; }
wait_for "$OUT/home-restart.png" ||
  fail "no undimmed home screen after the restart (see $OUT/home-restart.png)"
click $CR_X $CR_Y
check_screen() { room_shown "$1" && shot=$1 && cells_lit; }
wait_for "$OUT/room-restart.png" ||
  fail "the cells were not kept over a restart (see $OUT/room-restart.png)"
quit_cleanly
echo "PASS: Computer Room opened, Play sounded at $hz Hz, Stop ended it, the grid was kept (also over a restart), the export matched (files in $OUT)"
