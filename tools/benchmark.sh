#!/usr/bin/env bash
# Generates a large Allfix directory and times a full -N run of welkor on it.
#   benchmark.sh BUILD_DIR [ENTRIES] [AREAS] [SENDERS]
set -euo pipefail
build=$1
entries=${2:-200000}
areas=${3:-2000}
senders=${4:-500}
work=$build/bench
rm -rf "$work"
mkdir -p "$work/allfix" "$work/reports"
"$build/tools/make_bench_data" "$work/allfix" pre500 "$entries" "$areas" "$senders"

start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$work/peak-kb" \
  "$build/welkor" -G1 -D60 -N "-A$work/allfix" "-S$work/reports" >"$work/screen.txt"
end=$(date +%s.%N)
kept=$(grep -c '' "$work/reports/F0000001.TXT" || true)
awk -v s="$start" -v e="$end" -v n="$entries" -v kb="$(cat "$work/peak-kb")" -v lines="$kept" 'BEGIN {
  t = e - s
  printf "entries: %d  report lines: %d  time: %.2f s  entries/s: %.0f  peak memory: %.1f MB\n", n, lines, t, n / t, kb / 1024
}'
