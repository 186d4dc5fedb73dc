#!/bin/sh
# The variable-rate player next to sox's speed effect (resampling, pitch not corrected)
# on the same piece, in one run. Makes a 5-minute WAV with sox and its MP3 with lame,
# times sox speed 0.5, 1 and 1.7 on the WAV (output to nothing), prints each as a multiple
# of real time (seconds of output per second of work), then runs bench_mp3pitch on the
# MP3 of the same piece (its x_realtime column is the same measure).
#   bench/mp3pitch_side_by_side.sh [path/to/bench_mp3pitch]
set -e
BENCH=${1:-build/bench/bench_mp3pitch}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
WAV="$DIR/piece.wav"
MP3="$DIR/piece.mp3"
SECONDS_IN=300

sox -q -n -r 44100 -c 2 -b 16 "$WAV" synth $SECONDS_IN pluck 220 pluck 330 remix 1,2 2 \
  tremolo 3 40 gain -6 >/dev/null 2>&1 ||
  sox -q -n -r 44100 -c 2 -b 16 "$WAV" synth $SECONDS_IN sine 220 sine 330 gain -6
lame --quiet --noreplaygain -b 128 -q 3 -m j "$WAV" "$MP3"

seconds() { # command... → wall-clock seconds
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
# sox reads 16-bit WAV and writes 32-bit float, as the player does.
for rate in 0.5 1 1.7; do
  t=$(seconds sox -q "$WAV" -t f32 -r 44100 /dev/null speed $rate)
  printf 'sox speed %-4s %8.1f x real time (%.3f s for %s s of song)\n' "$rate" \
    "$(echo "$SECONDS_IN / $rate / $t" | bc -l)" "$t" "$SECONDS_IN"
done
KV_BENCH_MP3="$MP3" "$BENCH" --benchmark_counters_tabular=true
