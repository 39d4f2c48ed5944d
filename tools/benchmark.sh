#!/usr/bin/env bash
# The scan's benchmark: a hub's statistics, timed against the I/O floor.
#
#   benchmark.sh BUILD_DIR [ENTRIES] [RUNS] [BIG]
#
# ENTRIES (default 1,000,000) and BIG (default ten times ENTRIES; 0 leaves
# those rows out) size the directories, RUNS (default 7) is the pairs per
# figure. Generates Allfix directories of 5,000 areas (every tenth in group 2),
# 1,000 senders (half known to NODEFILE.FIX), dated over 30 days, and runs
# `-G1 -D27 -N` (about 90% kept) alternately with the floor: reading
# STATFILE.IDX and STATFILE.FIX once with cat and writing and syncing as many
# bytes as the file report holds. One row a directory:
#
#   V500, ENTRIES, index in file order        V500, ENTRIES, index shuffled
#   V500, ENTRIES, 50,000 areas               Pre500 (welkor), ENTRIES, shuffled
#   V500, BIG, in file order                  V500, BIG, shuffled
#
# with the medians, the median of the pairwise ratios, the peak resident
# memory (GNU time; beside it, sampled from /proc in one more run, the run's
# own memory and the pages of mapped files, STATFILE.FIX among them), and,
# from one more run under strace, the bytes read from STATFILE.FIX and the
# bytes of it mapped, each per byte of the file. Then a
# run on a terminal (tmux, 80 x 25) against the same run piped to a file;
# with WELKOR_WINDOWS_BUILD set, the Windows programs under wine against the
# Linux ones.
set -euo pipefail
build=$(cd "$1" && pwd)
entries=${2:-1000000}
runs=${3:-7}
big=${4:-$((entries * 10))}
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

# fix_traffic PROGRAM DIRECTORY [LAUNCHER]: "READ MAPPED", the bytes of
# STATFILE.FIX read and mapped in one run, each per byte of the file
# (strace; "- -" without it). PROGRAM is in the build unless a path; under
# wine (LAUNCHER) the reads and maps are wine's own on the host.
fix_traffic() {
  if ! command -v strace >/dev/null 2>&1; then
    echo "- -"
    return
  fi
  local program=$1
  [[ $program == /* ]] || program=$build/$program
  strace -f -qq -y -s 0 -e trace=read,pread64,readv,preadv,mmap -o "$work/trace" \
    ${3:+"$3"} "$program" -G1 -D27 -N "-A$2" "-S$work/reports" >/dev/null 2>&1 || true
  awk -v size="$(stat -c %s "$2/STATFILE.FIX")" '
    toupper($0) ~ /<[^>]*\/STATFILE\.FIX>/ {
      if ($0 ~ /^[0-9 ]*mmap\(/) { split($0, a, ", "); mapped += a[2] }
      else if (match($0, /= [0-9]+$/)) read += substr($0, RSTART + 2)
    }
    END { printf "%.2f %.2f\n", read / size, mapped / size }' "$work/trace"
  rm -f "$work/trace"
}

# memory_split PROGRAM DIRECTORY: "OWN FILE", the largest anonymous and
# file-backed resident memory seen in kB, sampled from /proc while it runs:
# the run's own memory apart from the pages of mapped files (STATFILE.FIX,
# the program and its libraries).
memory_split() {
  "$build/$1" -G1 -D27 -N "-A$2" "-S$work/reports" >/dev/null 2>&1 &
  local pid=$! own=0 file=0 a f
  while [[ -r /proc/$pid/status ]]; do
    read -r a f < <(awk '/^RssAnon/ { a = $2 } /^RssFile/ { f = $2 } END { print a + 0, f + 0 }' \
      "/proc/$pid/status" 2>/dev/null || echo "0 0")
    ((a > own)) && own=$a
    ((f > file)) && file=$f
  done
  wait "$pid" || true
  echo "$own $file"
}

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
  local w f r traffic
  w=$(printf '%s\n' "${walls[@]}" | median)
  f=$(printf '%s\n' "${floors[@]}" | median)
  r=$(printf '%s\n' "${ratios[@]}" | median)
  traffic=$(fix_traffic "$program" "$dir")
  split=$(memory_split "$program" "$dir")
  awk -v l="$label" -v n="$(($(stat -c %s "$dir/STATFILE.IDX") / 8))" -v w="$w" -v f="$f" -v r="$r" -v p="$peak" \
    -v t="$traffic" -v m="$split" 'BEGIN { split(t, x, " "); split(m, y, " ");
      printf "%-28s %9d entries  floor %6.3f s  run %6.3f s  ratio %5.2f  peak %6.1f MB (own %5.1f, mapped files %6.1f)  FIX read %sx mapped %sx\n",
        l, n, f, w, r, p / 1024, y[1] / 1024, y[2] / 1024, x[1], x[2] }'
}

echo "Generating the directories ($entries entries; $big for the big ones) ..."
"$gen" "$work/v500" v500 "$entries" 5000 1000 30
"$gen" "$work/v500-shuffled" v500 "$entries" 5000 1000 30 shuffled
"$gen" "$work/v500-areas" v500 "$entries" 50000 1000 30
"$gen" "$work/pre500-shuffled" pre500 "$entries" 5000 1000 30 shuffled
if ((big > 0)); then
  "$gen" "$work/v500-big" v500 "$big" 5000 1000 30
  "$gen" "$work/v500-big-shuffled" v500 "$big" 5000 1000 30 shuffled
fi
sync  # the generated files on disk before anything is timed

echo "Runs against the floor (median of $runs pairs; targets: ratio at most 1.1 in file order, 1.2 with"
echo "50,000 areas, 1.6 shuffled, 2.0 shuffled big; STATFILE.FIX read at most twice; peak at most 64 MB):"
measure welkor5 "$work/v500" "V500, index in file order"
measure welkor5 "$work/v500-shuffled" "V500, index shuffled"
measure welkor5 "$work/v500-areas" "V500, 50,000 areas"
measure welkor "$work/pre500-shuffled" "Pre500 (welkor), shuffled"
if ((big > 0)); then
  measure welkor5 "$work/v500-big" "V500 big, in file order"
  measure welkor5 "$work/v500-big-shuffled" "V500 big, shuffled"
  rm -rf "$work/v500-big" "$work/v500-big-shuffled"
fi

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
# directories, in file order and shuffled, with the bytes of STATFILE.FIX read and mapped
# under wine, and a run on the sample.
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
  echo "Windows under wine (median of $runs pairs; targets: at most 1.5 times Linux's, a sample run at most 0.2 s):"
  for dir in v500 v500-shuffled; do
    fresh && wine "$exe" -G1 -D27 -N "-A$work/$dir" "-S$work/fresh" >/dev/null  # warm
    ratios=() walls=() natives=()
    for ((i = 0; i < runs; i++)); do
      fresh && time_run wine "$exe" -G1 -D27 -N "-A$work/$dir" "-S$work/fresh"
      walls+=("$run_wall")
      wine_wall=$run_wall
      fresh && time_run "$build/welkor5" -G1 -D27 -N "-A$work/$dir" "-S$work/fresh"
      natives+=("$run_wall")
      ratios+=("$(awk -v a="$wine_wall" -v b="$run_wall" 'BEGIN { printf "%.3f", a / b }')")
    done
    traffic=$(fix_traffic "$exe" "$work/$dir" wine)
    printf '  %-14s welkor5.exe %s s   welkor5 %s s   ratio %s   FIX read %sx mapped %sx\n' "$dir" \
      "$(printf '%s\n' "${walls[@]}" | median)" "$(printf '%s\n' "${natives[@]}" | median)" \
      "$(printf '%s\n' "${ratios[@]}" | median)" ${traffic}
  done
  "$build/tools/make_sample" "$work/sample" v500
  samples=()
  for ((i = 0; i < runs; i++)); do
    fresh && time_run wine "$exe" -G1 -D30 -N "-A$work/sample" "-S$work/fresh"
    samples+=("$run_wall")
  done
  echo "  sample run $(printf '%s\n' "${samples[@]}" | median) s"
  [[ -n $own_prefix ]] || wineserver -k 2>/dev/null || true
fi
