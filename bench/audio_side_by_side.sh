#!/bin/sh
# Decoding and encoding next to the standard tools on the same files, in one run.
# Makes a 5-minute WAV with sox and its MP3 with lame (the encoder's settings: 128 kbps
# CBR, joint stereo, -q 3, no ReplayGain), times mpg123 and lame on them, then runs
# bench_audio on the very same files (its own timings and ratios come from the same run).
#   bench/audio_side_by_side.sh [path/to/bench_audio]
set -e
BENCH=${1:-build/bench/bench_audio}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
WAV="$DIR/piece.wav"
MP3="$DIR/piece.mp3"

sox -q -n -r 44100 -c 2 -b 16 "$WAV" synth 300 pluck 220 pluck 330 remix 1,2 2 \
  tremolo 3 40 gain -6 >/dev/null 2>&1 ||
  sox -q -n -r 44100 -c 2 -b 16 "$WAV" synth 300 sine 220 sine 330 gain -6
lame --quiet --noreplaygain -b 128 -q 3 -m j "$WAV" "$MP3"

seconds() { # command... → wall-clock seconds
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
echo "mpg123 -q -s (5 min):   $(seconds sh -c "mpg123 -q -s '$MP3' > /dev/null") s"
echo "lame (5 min):           $(seconds lame --quiet --noreplaygain -b 128 -q 3 -m j "$WAV" "$DIR/out.mp3") s"
KV_BENCH_WAV="$WAV" KV_BENCH_MP3="$MP3" "$BENCH" --benchmark_counters_tabular=true
