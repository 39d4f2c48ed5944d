#!/usr/bin/env bash
# The scan's benchmark: a hub's statistics, timed against the I/O floor.
#
#   benchmark.sh BUILD_DIR [ENTRIES] [RUNS]   (RUNS: pairs per figure, default 5)
#
# Generates V500 and Pre500 Allfix directories of ENTRIES entries (default
# 1,000,000), 5,000 areas (every tenth in group 2), 1,000 senders (half known
# to NODEFILE.FIX), dated over 30 days, once with STATFILE.IDX in file order
# and once shuffled, and runs `-G1 -D27 -N` (about 90% kept) alternately with
# the floor: reading STATFILE.IDX and STATFILE.FIX once and writing and
# syncing as many bytes as the file report has. Prints, per program and
# order, entries per second, the medians, the median of the pairwise ratios
# and the peak resident memory; then the linearity figures (a tenth of the
# entries, ten times the areas) and a run on a terminal (tmux, 80 x 25)
# against the same run piped to a file; with WELKOR_WINDOWS_BUILD set, the Windows
# programs under wine against the Linux ones.
set -euo pipefail
build=$(cd "$1" && pwd)
entries=${2:-1000000}
runs=${3:-5}
work=$build/bench
rm -rf "$work"
mkdir -p "$work/reports"
gen=$build/tools/make_bench_data

# shellcheck source=tools/bench_timing.sh
source "$(dirname "$0")/bench_timing.sh"

floor() {  # DIRECTORY BYTES
  cat "$1/STATFILE.IDX" "$1/STATFILE.FIX" >/dev/null
  dd if=/dev/zero of="$work/floor.out" bs=1M count="$2" iflag=count_bytes conv=fsync status=none
}
export -f floor
export work

# measure PROGRAM DIRECTORY LABEL: program and floor alternately.
measure() {
  local program=$1 dir=$2 label=$3 walls=() floors=() ratios=() peak=0
  "$build/$program" -G1 -D27 -N "-A$dir" "-S$work/reports" >/dev/null  # warm the page cache
  local bytes
  bytes=$(stat -c %s "$work/reports/F0000001.TXT")
  for ((i = 0; i < runs; i++)); do
    time_run "$build/$program" -G1 -D27 -N "-A$dir" "-S$work/reports"
    local wall=$run_wall
    ((run_peak > peak)) && peak=$run_peak
    time_run bash -c "floor '$dir' $bytes"
    walls+=("$wall")
    floors+=("$run_wall")
    ratios+=("$(awk -v a="$wall" -v b="$run_wall" 'BEGIN { printf "%.3f", a / b }')")
  done
  local w f r
  w=$(printf '%s\n' "${walls[@]}" | median)
  f=$(printf '%s\n' "${floors[@]}" | median)
  r=$(printf '%s\n' "${ratios[@]}" | median)
  last_wall=$w
  last_peak=$peak
  awk -v l="$label" -v n="$(($(stat -c %s "$dir/STATFILE.IDX") / 8))" -v w="$w" -v f="$f" -v r="$r" -v p="$peak" \
    'BEGIN { printf "%-28s %9d entries  %9.0f entries/s  run %6.3f s  floor %6.3f s  ratio %5.2f  peak %5.1f MB\n", l, n, n / w, w, f, r, p / 1024 }'
}

echo "Generating $entries entries per directory ..."
for g in v500 pre500; do
  "$gen" "$work/$g" $g "$entries" 5000 1000 30
  "$gen" "$work/$g-shuffled" $g "$entries" 5000 1000 30 shuffled
done
"$gen" "$work/v500-tenth" v500 $((entries / 10)) 5000 1000 30
"$gen" "$work/v500-areas" v500 "$entries" 50000 1000 30
sync  # the generated files on disk before anything is timed

echo "Runs against the floor (median of $runs pairs; targets: ratio at most 3 in order, 5 shuffled, peak at most 64 MB):"
for program in welkor5 welkor52 welkor welkor2; do
  g=v500
  [[ $program == welkor || $program == welkor2 ]] && g=pre500
  measure "$program" "$work/$g" "$program in order"
  measure "$program" "$work/$g-shuffled" "$program shuffled"
done

echo "Linearity (welkor5; targets: at most 11 times for ten times the entries, at most 1.10 for ten times the areas):"
measure welkor5 "$work/v500" "welkor5 5,000 areas"
full=$last_wall full_peak=$last_peak
measure welkor5 "$work/v500-tenth" "welkor5 a tenth"
tenth=$last_wall tenth_peak=$last_peak
measure welkor5 "$work/v500-areas" "welkor5 50,000 areas"
areas=$last_wall
awk -v a="$full" -v b="$tenth" -v c="$areas" -v p="$full_peak" -v q="$tenth_peak" 'BEGIN {
  printf "  all entries / a tenth: %.2f times   50,000 / 5,000 areas: %.2f times   peak memory: +%.1f MB for ten times the entries\n", a / b, c / a, (p - q) / 1024
}'

if command -v tmux >/dev/null 2>&1; then
  echo "On a terminal (tmux, 80 x 25) against piped to a file (target: at most 1.10):"
  ratios=()
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/tmux-wall"
    cat >"$work/in-tmux.sh" <<SCRIPT
s=\$(date +%s.%N)
'$build/welkor5' -G1 -D27 -N '-A$work/v500' '-S$work/reports'
e=\$(date +%s.%N)
echo "\$s \$e" > '$work/tmux-wall.tmp' && mv '$work/tmux-wall.tmp' '$work/tmux-wall'
SCRIPT
    tmux -L welkor-bench new-session -d -x 80 -y 25 "bash '$work/in-tmux.sh'"
    for ((t = 0; t < 600; t++)); do
      [[ -s $work/tmux-wall ]] && break
      sleep 0.1
    done
    tmux -L welkor-bench kill-server 2>/dev/null || true
    tty_wall=$(awk '{ printf "%.4f", $2 - $1 }' "$work/tmux-wall")
    time_run "$build/welkor5" -G1 -D27 -N "-A$work/v500" "-S$work/reports"
    ratios+=("$(awk -v a="$tty_wall" -v b="$run_wall" 'BEGIN { printf "%.3f", a / b }')")
    echo "  terminal $tty_wall s   piped $run_wall s"
  done
  echo "  ratio (median): $(printf '%s\n' "${ratios[@]}" | median)"
fi

# The Windows programs under wine (WELKOR_WINDOWS_BUILD: a cross-build's directory), with one
# persistent wineserver for every run: welkor5.exe against the Linux welkor5 on the same
# directory, and a run on the sample.
windows=${WELKOR_WINDOWS_BUILD:-}
if [[ -n $windows && -x $windows/welkor5.exe ]] && command -v wine >/dev/null 2>&1; then
  windows=$(cd "$windows" && pwd)
  own_prefix=${WINEPREFIX:-}
  export WINEPREFIX=${WINEPREFIX:-$work/wine} WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wineserver -p 2>/dev/null || true  # before the prefix is made; one that runs already is kept
  wineboot -i >/dev/null 2>&1 || true
  # The program as the ZIP ships it, stripped: a build tree's debugging information costs wine
  # a twentieth of a second at each start.
  exe=$work/welkor5.exe
  if command -v x86_64-w64-mingw32-strip >/dev/null 2>&1; then
    x86_64-w64-mingw32-strip -o "$exe" "$windows/welkor5.exe"
  else
    cp "$windows/welkor5.exe" "$exe"
    echo "  (x86_64-w64-mingw32-strip not found: the build tree's program is timed, debugging information and all)"
  fi
  # Each run writes new reports (fresh names in an emptied directory), for both programs.
  fresh() { rm -rf "$work/fresh" && mkdir "$work/fresh"; }
  fresh && wine "$exe" -G1 -D27 -N "-A$work/v500" "-S$work/fresh" >/dev/null  # warm
  ratios=() walls=() natives=()
  for ((i = 0; i < runs; i++)); do
    fresh && time_run wine "$exe" -G1 -D27 -N "-A$work/v500" "-S$work/fresh"
    walls+=("$run_wall")
    wine_wall=$run_wall
    fresh && time_run "$build/welkor5" -G1 -D27 -N "-A$work/v500" "-S$work/fresh"
    natives+=("$run_wall")
    ratios+=("$(awk -v a="$wine_wall" -v b="$run_wall" 'BEGIN { printf "%.3f", a / b }')")
  done
  echo "Windows under wine (median of $runs pairs; targets: at most 1.5 times Linux's, a sample run at most 0.2 s):"
  echo "  welkor5.exe $(printf '%s\n' "${walls[@]}" | median) s   welkor5 $(printf '%s\n' "${natives[@]}" | median) s" \
    "  ratio $(printf '%s\n' "${ratios[@]}" | median)"
  "$build/tools/make_sample" "$work/sample" v500
  samples=()
  for ((i = 0; i < runs; i++)); do
    fresh && time_run wine "$exe" -G1 -D30 -N "-A$work/sample" "-S$work/fresh"
    samples+=("$run_wall")
  done
  echo "  sample run $(printf '%s\n' "${samples[@]}" | median) s"
  [[ -n $own_prefix ]] || wineserver -k 2>/dev/null || true
fi
