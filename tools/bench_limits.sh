#!/usr/bin/env bash
# Huge configuration files and a huge parent directory, timed against
# reading the same file once and against a small parent directory.
#
#   bench_limits.sh BUILD_DIR [RUNS]   (RUNS: pairs per figure, default 5)
#
# A small V500 Allfix directory (20,000 entries, 5,000 areas) gets one of
# FAREAS.IDX, GRPFILE.IDX and NODEFILE.FIX replaced by a sparse file of
# 4 GiB (every record zero: group 0, no tag, address 0:0/0.0), and
# `welkor5 -G1 -D27 -N` runs alternately with reading that file once
# (`cat FILE >/dev/null`). Then the same small directory inside a parent of
# 300,000 entries against inside an empty one. Prints medians, the median
# of the pairwise ratios and the peak resident memory (GNU time's maximum
# resident set size). Then NODEFILE.FIX of 3,000,000 different addresses
# and FAREAS.IDX of 5,000,000 different tags of group 1 (python3 writes
# them), likewise against reading the file once: more tags of one group
# than a run keeps (40 MB), which it refuses (exit 99) as soon as it
# has read that many.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
work=$build/bench-limits
rm -rf "$work"
mkdir -p "$work/reports"
gen=$build/tools/make_bench_data
program=$build/welkor5

# shellcheck source=tools/bench_timing.sh
source "$(dirname "$0")/bench_timing.sh"

# compare LABEL "RUN COMMAND" "BASE COMMAND": alternately, RUNS pairs.
compare() {
  local label=$1 run=$2 base=$3 walls=() bases=() ratios=() peak=0 base_peak=0
  bash -c "$run" >/dev/null 2>&1 || true  # warm the page cache
  for ((i = 0; i < runs; i++)); do
    time_run bash -c "$run"
    local wall=$run_wall
    ((run_peak > peak)) && peak=$run_peak
    time_run bash -c "$base"
    ((run_peak > base_peak)) && base_peak=$run_peak
    walls+=("$wall")
    bases+=("$run_wall")
    ratios+=("$(awk -v a="$wall" -v b="$run_wall" 'BEGIN { printf "%.3f", a / b }')")
  done
  awk -v l="$label" -v w="$(printf '%s\n' "${walls[@]}" | median)" -v b="$(printf '%s\n' "${bases[@]}" | median)" \
    -v r="$(printf '%s\n' "${ratios[@]}" | median)" -v p="$peak" -v q="$base_peak" \
    'BEGIN { printf "%-34s run %7.3f s  against %7.3f s  ratio %5.2f  peak %6.1f MB (against %5.1f MB)\n", l, w, b, r, p / 1024, q / 1024 }'
}

"$gen" "$work/small" v500 20000 5000 1000 30 >/dev/null
run_in() { echo "'$program' -G1 -D27 -N '-A$1' '-S$work/reports' >/dev/null"; }

echo "4 GiB sparse configuration files against reading the file once (targets: ratio at most 3, peak at most 64 MB):"
for file in FAREAS.IDX GRPFILE.IDX NODEFILE.FIX; do
  dir=$work/huge-${file%%.*}
  cp -r "$work/small" "$dir"
  rm "$dir/$file"
  truncate -s 4G "$dir/$file"
  compare "welkor5, $file of 4 GiB" "$(run_in "$dir")" "cat '$dir/$file' >/dev/null"
  rm -rf "$dir"
done

# many_records DIR FILE COUNT: adds to FILE in DIR COUNT records, each of a
# different key: NODEFILE.FIX of COUNT addresses (a name each), or
# FAREAS.IDX (V500 layout) of COUNT tags of group 1.
many_records() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, struct, sys
directory, name, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
kept = b""
for entry in os.listdir(directory):
    if entry.upper() == name:
        with open(os.path.join(directory, entry), "rb") as old:
            kept = old.read()
        os.remove(os.path.join(directory, entry))
with open(os.path.join(directory, name), "wb", buffering=1 << 20) as out:
    out.write(kept)
    if name == "NODEFILE.FIX":
        record = bytearray(388)
        record[8:20] = bytes([11]) + b"Sysop Mayer"
        for i in range(count):
            struct.pack_into("<HHHH", record, 0, 3, i >> 16, i & 0xFFFF, 0)
            out.write(record)
    else:
        record = bytearray(44)
        record[41] = 1
        for i in range(count):
            tag = b"MANY.%09d" % i
            record[0] = len(tag)
            record[1:1 + len(tag)] = tag
            out.write(record)
PY
}

echo "Configuration files of many different records against reading the file once (target: peak at most 64 MB for NODEFILE.FIX):"
for case_ in NODEFILE.FIX:3000000 FAREAS.IDX:5000000; do
  file=${case_%%:*}
  dir=$work/many-${file%%.*}
  cp -r "$work/small" "$dir"
  many_records "$dir" "$file" "${case_#*:}"
  compare "welkor5, $file of ${case_#*:} keys" "$(run_in "$dir")" "cat '$dir/$file' >/dev/null"
  rm -rf "$dir"
done

echo "A parent directory of 300,000 entries against an empty one:"
mkdir -p "$work/big-parent" "$work/small-parent"
(cd "$work/big-parent" && seq -f 'entry%06.0f' 1 300000 | xargs touch)
cp -r "$work/small" "$work/big-parent/allfix"
cp -r "$work/small" "$work/small-parent/allfix"
sync
compare "welkor5, 300,000 entries beside" "$(run_in "$work/big-parent/allfix")" "$(run_in "$work/small-parent/allfix")"
rm -rf "$work"
