# Timing for the benchmark scripts (sourced; they set `work`, a directory of
# their own for the measurements' files).

now() { date +%s.%N; }

# time_run COMMAND...: the wall seconds (run_wall) and peak kB (run_peak) of
# one run, its output in $work/out.txt.
time_run() {
  local start end
  start=$(now)
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/out.txt" 2>&1 || true
  end=$(now)
  run_wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
  run_peak=$(tail -n 1 "$work/peak")
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
