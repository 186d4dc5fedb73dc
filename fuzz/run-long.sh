#!/bin/sh
# Long fuzzing runs with libFuzzer: each target named (all when none is) for a time
# budget, growing its corpus under fuzz/corpus/TARGET. Crashes are written to
# fuzz/crashes/TARGET. Needs the KV_FUZZ build (see fuzz/README.md).
#
#   fuzz/run-long.sh [-t SECONDS] [-j JOBS] [-b BUILD_DIR] [TARGET...]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
budget=600
jobs=1
build="$here/../build-fuzz"
while getopts t:j:b: opt; do
  case $opt in
    t) budget=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-j JOBS] [-b BUILD_DIR] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- $(ls "$here/corpus")

status=0
for target in "$@"; do
  program="$build/fuzz/$target"
  if [ ! -x "$program" ]; then
    echo "$target: no program at $program (build with -DKV_FUZZ=ON first)" >&2
    status=1
    continue
  fi
  mkdir -p "$here/corpus/$target" "$here/crashes/$target"
  echo "== $target for ${budget}s"
  # New inputs go into the first folder, the corpus; leaks count as faults.
  if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
      LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../tests/lsan.supp:print_suppressions=0} \
      "$program" -max_total_time="$budget" -jobs="$jobs" -workers="$jobs" \
      -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
      -artifact_prefix="$here/crashes/$target/" "$here/corpus/$target"; then
    status=1
  fi
done
exit $status
