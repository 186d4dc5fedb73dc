#!/bin/sh
# End-to-end: the Transcriber in a real 1280x800 window on a private X server, with SDL's
# disk audio driver writing what is played to a file. xdotool presses Transcriber on the
# home screen, File > Open Demo, the first demo song and Open; once the loader has opened
# the song in its window, Play. Then, against the demo file itself (decoded by mpg123):
# - at 100 % the recording's spectrum is the song's (log-frequency spectra line up with no
#   shift);
# - at 50 % in the octave mode (the fresh install's "Disable Pitch Shift") every frame is
#   played twice;
# - at 50 % in the resampling mode (the switch turned off on the settings screen) the
#   spectrum lies one octave lower;
# - Home while the song plays brings the home screen back and silence with it.
# Screenshots of every step at 1280x800, and of the desktop at 1920x1080 and in a portrait
# 800x1280 window, are left in OUTDIR for looking at.
#
#   transcriber.sh KELVOR OUTDIR      screenshots, sounds and the program's log in OUTDIR
#
# Exit 0: passed, 1: failed, 77: a tool or the demo content is missing (CTest: skipped).
# Inside the X server a failure exits 3, so that it is told apart from xvfb-run's own.
set -u

W=1280 H=800
. "$(dirname "$0")/layout.sh"  # BAR_COLOR, DIMMED_BAR_COLOR, privacy_ok, home_probe
# Where things are on a 1280x800 stage at the Transcriber's first zoom (2.1), in stage
# pixels: the menu bar's File title and its Open Demo item; the open dialog's first row and
# its Open button; the loader dialog's Cancel; the song window's panel, Play and the 50 %
# speed button; Settings in the bar, the settings screen's Disable Pitch Shift switch and
# its CLOSE; Home.
FILE_AT="39 94" OPEN_DEMO_AT="89 222"
FIRST_ROW_AT="640 210" OPEN_AT="392 740"
LOADER_CANCEL_AT="639 654"
PANEL_AT="80 250" PANEL_COLOR=23272E PLAY_AT="318 511" HALF_AT="923 593"
SETTINGS_AT="1100 36" PITCH_SWITCH_AT="132 478" SETTINGS_CLOSE_AT="1205 36" HOME_AT="1220 36"
# Log-frequency spectra in semitone bins from 220 Hz; the shift that lines them up best.
BINS=60 MAX_SHIFT=15

if [ "${1:-}" != "--inside" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 KELVOR OUTDIR" >&2; exit 1; }
  demo=$(dirname "$1")/../../content/music/morning-steps.mp3
  [ -f "$demo" ] || { echo "SKIP: no demo content at $demo"; exit 77; }
  run_in_x "1920x1280x24" xvfb-run Xvfb xdotool import convert sox mpg123 od -- "$0" "$1" "$2"
fi

KELVOR=$2
OUT=$3
DEMO=$(dirname "$KELVOR")/../../content/music/morning-steps.mp3
SOUND=$OUT/sound.raw
pid=""

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SOUND"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"

# start WxH: the program on a data folder of its own, its window found and measured.
start() {
  "$KELVOR" --size "$1" --data-dir "$OUT/data" --cache-dir "$OUT/cache" \
    --run-ms 280000 >>"$OUT/kelvor.log" 2>&1 &
  pid=$!
  wid=$(timeout "$WAIT_S" xdotool search --sync --onlyvisible --name '^Kelvor$' 2>/dev/null | head -n 1)
  [ -n "$wid" ] || fail "no Kelvor window appeared within $WAIT_S s"
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
  [ "${WIDTH}x${HEIGHT}" = "$1" ] || fail "window is ${WIDTH}x${HEIGHT}, not $1"
}


# The sound from byte $1 for $2 seconds once it starts (the silence before it dropped),
# mono, into the WAV $3.
sound_after() {
  sox -t raw -r 44100 -e floating-point -b 32 -c 2 "$SOUND" "$3" \
    trim "$(($1 / 8))s" remix 1 silence 1 1 0.5% trim 0 "$2" 2>/dev/null
}
# Waits until the sound from byte $1 holds $2 seconds of sound.
wait_for_sound() {
  deadline=$(($(date +%s) + WAIT_S))
  while :; do
    sound_after "$1" "$2" "$OUT/probe.wav"
    len=$(sox --i -D "$OUT/probe.wav" 2>/dev/null || echo 0)
    awk -v l="$len" -v want="$2" 'BEGIN { exit !(l >= want - 0.01) }' && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    [ "$(date +%s)" -lt "$deadline" ] || return 1
  done
}

# The log-frequency spectrum of a WAV: the power in semitone bins from 220 Hz, in dB.
spectrum() {
  sox "$1" -n stat -freq 2>&1 | awk -v bins=$BINS '
    NF == 2 && $1 + 0 == $1 { p[$1] += $2; n[$1]++ }
    END {
      for (f in p) if (f > 0) {
        b = int(12 * log(f / 220) / log(2))
        if (b >= 0 && b < bins) s[b] += p[f] / n[f]
      }
      for (b = 0; b < bins; b++) printf "%d %.6f\n", b, 10 * log(s[b] + 1e-12) / log(10)
    }'
}
# The shift (in semitones) that best lines spectrum $1 up with spectrum $2: rec[b] is
# ref[b - shift]; 0 for the same pitch, -12 for an octave lower.
best_shift() {
  awk -v max=$MAX_SHIFT -v bins=$BINS '
    FNR == NR { a[$1] = $2; next } { r[$1] = $2 }
    END {
      best = -2; at = 0
      for (k = -max; k <= max; k++) {
        sa = sr = saa = srr = sar = m = 0
        for (b = 0; b < bins; b++) {
          j = b - k
          if (j < 0 || j >= bins) continue
          x = a[b]; y = r[j]; m++
          sa += x; sr += y; saa += x * x; srr += y * y; sar += x * y
        }
        if (m < 20) continue
        c = (m * sar - sa * sr) / sqrt((m * saa - sa * sa) * (m * srr - sr * sr) + 1e-12)
        if (c > best) { best = c; at = k }
      }
      printf "%d %.3f\n", at, best
    }' "$1" "$2"
}

# The share of frame pairs that are equal, for the better of the two ways of pairing
# frames up, over the stereo float sound from byte $1 for $2 frames.
equal_pairs() {
  tail -c +$(($1 + 1)) "$SOUND" | head -c $(($2 * 8)) | od -An -v -f -w8 |
    awk '{ l[NR] = $1; r[NR] = $2 }
      END {
        for (p = 0; p < 2; p++) {
          e = t = 0
          for (i = 1 + p; i + 1 <= NR; i += 2) { t++; if (l[i] == l[i + 1] && r[i] == r[i + 1]) e++ }
          if (t && e / t > best) best = e / t
        }
        printf "%.3f\n", best
      }'
}

# ---- The demo song as the file holds it: its first two seconds.
mpg123 -q -w "$OUT/demo.wav" "$DEMO" 2>/dev/null || fail "mpg123 could not decode $DEMO"
sox "$OUT/demo.wav" "$OUT/demo2.wav" remix 1 silence 1 1 0.5% trim 0 2 || fail "sox on the demo"
spectrum "$OUT/demo2.wav" >"$OUT/demo.spectrum"

start ${W}x${H}

# A fresh install opens on the privacy notice: press its OK first.
check_screen() { [ "$(pixel "$1" 5 5)" = $DIMMED_BAR_COLOR ]; }
wait_for "$OUT/privacy.png" || fail "no privacy notice within $WAIT_S s (see $OUT/privacy.png)"
click $(privacy_ok $W $H)
check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ]; }
wait_for "$OUT/home.png" || fail "no top bar within $WAIT_S s (see $OUT/home.png)"
click $(home_probe 2 $W $H)

# The desktop: the menu bar's light grey under File, the about window open.
check_screen() { [ "$(pixel "$1" 5 94 | cut -c1)" = F ] && [ "$(pixel "$1" 640 400)" != "$(pixel "$1" 5 400)" ]; }
wait_for "$OUT/desktop.png" || fail "the Transcriber did not open (see $OUT/desktop.png)"

click $FILE_AT
click $OPEN_DEMO_AT
# The demo list: dark text in the first row.
row_shown() {
  convert "$1" -crop "600x30+$((X + 340))+$((Y + 195))" +repage -colorspace Gray \
    -format "%[fx:minima]" info: 2>/dev/null | awk '{ exit !($1 < 0.3) }'
}
check_screen() { row_shown "$1"; }
wait_for "$OUT/demo-list.png" || fail "the demo list did not show (see $OUT/demo-list.png)"
click $FIRST_ROW_AT
click $OPEN_AT

# The loader has opened the song: its window's panel shows under the dimmed layer.
check_screen() { [ "$(pixel "$1" $PANEL_AT | cut -c1)" = 1 ]; }
wait_for "$OUT/loaded.png" || fail "the song did not open (see $OUT/loaded.png)"
click $LOADER_CANCEL_AT
check_screen() { [ "$(pixel "$1" $PANEL_AT)" = $PANEL_COLOR ]; }
wait_for "$OUT/song-1280x800.png" || fail "the loader did not close (see $OUT/song-1280x800.png)"

# ---- Play at 100 %: the song's own spectrum.
mark=$(bytes)
click $PLAY_AT
wait_for_sound "$mark" 2.5 || fail "nothing played within $WAIT_S s of Play"
sound_after "$mark" 2 "$OUT/play100.wav"
spectrum "$OUT/play100.wav" >"$OUT/play100.spectrum"
set -- $(best_shift "$OUT/play100.spectrum" "$OUT/demo.spectrum")
echo "100 %: shift $1, correlation $2"
[ "$1" -eq 0 ] && awk -v c="$2" 'BEGIN { exit !(c > 0.9) }' ||
  fail "the sound played is not the demo song (shift $1, correlation $2)"

# ---- 50 % in the octave mode: every frame twice. Stop, to the start, play again.
click $HALF_AT
xdotool key space
xdotool key w
mark=$(bytes)
xdotool key space
wait_for_sound "$mark" 1.5 || fail "nothing played at half speed"
skip=$(( (mark / 8 + 44100) * 8 ))
share=$(equal_pairs "$skip" 20000)
echo "octave mode at 50 %: $share of frame pairs equal"
awk -v s="$share" 'BEGIN { exit !(s > 0.99) }' || fail "half speed in the octave mode does not play each frame twice ($share)"

# ---- 50 % resampling: Disable Pitch Shift off on the settings screen, then from the start.
click $SETTINGS_AT
check_screen() { [ "$(pixel "$1" 640 10)" != $BAR_COLOR ]; }
wait_for "$OUT/settings.png" || fail "the settings screen did not open (see $OUT/settings.png)"
click $PITCH_SWITCH_AT
click $SETTINGS_CLOSE_AT
check_screen() { [ "$(pixel "$1" $PANEL_AT)" = $PANEL_COLOR ]; }
wait_for "$OUT/song-again.png" || fail "the settings screen did not close (see $OUT/song-again.png)"
xdotool key space
xdotool key w
mark=$(bytes)
xdotool key space
wait_for_sound "$mark" 4.5 || fail "nothing played in the resampling mode"
sound_after "$mark" 4 "$OUT/play50.wav"
spectrum "$OUT/play50.wav" >"$OUT/play50.spectrum"
set -- $(best_shift "$OUT/play50.spectrum" "$OUT/demo.spectrum")
echo "resampling at 50 %: shift $1, correlation $2"
[ "$1" -eq -12 ] || fail "50 % by resampling is not an octave lower (shift $1, correlation $2)"
import -window root "$OUT/song-playing.png"

# ---- Home while the song plays: the home screen, and from then on silence.
click $HOME_AT
check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ] && [ "$(pixel "$1" $PANEL_AT)" != $PANEL_COLOR ]; }
wait_for "$OUT/home-again.png" || fail "Home did not bring the home screen back (see $OUT/home-again.png)"
mark=$(bytes)
# A second after the home screen showed, sound already on its way is out; the next second
# must be silent. Each try reads the file with sox, which is the pace of the polling.
peak_after() {
  sox -t raw -r 44100 -e floating-point -b 32 -c 2 "$SOUND" -n \
    trim "$(($1 / 8 + 44100))s" 44100s stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}
deadline=$(($(date +%s) + WAIT_S))
until [ "$(bytes)" -ge $((mark + 2 * 44100 * 8)) ]; do
  peak_after "$mark" >/dev/null
  [ "$(date +%s)" -lt "$deadline" ] || fail "the sound device stopped writing after Home"
done
peak=$(peak_after "$mark")
echo "after Home: peak $peak"
awk -v p="$peak" 'BEGIN { exit !(p == 0) }' || fail "a song kept playing after Home (peak $peak)"
quit_cleanly

# ---- The desktop on a large and on a portrait stage, for looking at.
for size in 1920x1080 800x1280; do
  start $size
  check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ]; }
  wait_for "$OUT/home-$size.png" || fail "no top bar at $size"
  click $(home_probe 2 $WIDTH $HEIGHT)
  check_screen() { [ "$(pixel "$1" 5 5)" = $BAR_COLOR ] && [ "$(pixel "$1" $((WIDTH / 2)) $((HEIGHT - 5)))" != "$(pixel "$OUT/home-$size.png" $((WIDTH / 2)) $((HEIGHT - 5)))" ]; }
  wait_for "$OUT/desktop-$size.png" || fail "the Transcriber did not open at $size"
  quit_cleanly
done
echo "PASS: transcriber"
exit 0
