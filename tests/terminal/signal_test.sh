#!/usr/bin/env bash
# A run ended by a signal at any moment leaves nothing behind: a large -N
# run (a hub's statistics from make_bench_data) is interrupted at moments
# spread from start-up to the node report with SIGINT, SIGTERM, SIGHUP,
# SIGALRM and SIGXCPU. Each time the process must end by that signal (status
# 128 + its number), the reports of the earlier run must be as they were
# (or both the complete new ones, when the signal came after they were in
# place) and no temporary report file or lock file may remain. A handful
# of moments run in a tmux pane, where the terminal must be restored: mode
# (stty -g), cursor and colours. Then a run under a file-size limit smaller
# than the report must end with exit 99 and its message, the earlier
# reports kept, no temporary file.
#
#   signal_test.sh PROGRAM MAKE_BENCH_DATA [ENTRIES] [MOMENTS]
#
# The tmux part is skipped without tmux.
set -u

program=$(realpath "$1")
make_bench_data=$(realpath "$2")
entries=${3:-300000}
moments=${4:-50}
signals=(INT TERM HUP ALRM XCPU)
. "$(dirname "$0")/../testing/helpers.sh"

work=$(mktemp -d)
# Only this shell tidies up: a signal that reaches a child shell before it
# runs the program could otherwise run the EXIT trap there and remove $work.
cleanup() {
  [ "$BASHPID" = "$$" ] || return 0
  stop_tmux
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -c 0  # SIGXCPU would dump a core

"$make_bench_data" "$work/allfix" pre500 "$entries" 2000 4000 30 >/dev/null || fail "make_bench_data failed"
mkdir -p "$work/reports" "$work/fresh"
args=(-G1 -D27 -N "-A$work/allfix")

# The complete reports of this day, and how long a run takes once the
# files are in the cache (the quicker of two runs).
took_ms=
for _ in 1 2; do
  start=$(date +%s%N)
  "$program" "${args[@]}" "-S$work/fresh" >/dev/null 2>&1 || fail "the plain run failed"
  ms=$((($(date +%s%N) - start) / 1000000))
  [ -z "$took_ms" ] || [ "$ms" -lt "$took_ms" ] && took_ms=$ms
done
[ -s "$work/fresh/F0000001.TXT" ] && [ -s "$work/fresh/N0000001.TXT" ] || fail "the plain run wrote no reports"
echo "a plain run takes ${took_ms} ms"

put_old_reports() {
  rm -f "$work/reports"/*
  printf 'the file report before\r\n' >"$work/reports/F0000001.TXT"
  printf 'the node report before\r\n' >"$work/reports/N0000001.TXT"
}

# The reports directory after a run ended by a signal; "" when right. Both
# reports are the earlier ones or both the complete new ones (they are put
# in place together): a signal may come after that, before the exit.
reports_problem() {
  local names file node
  names=$(cd "$work/reports" && ls -A | tr '\n' ' ')
  [ "$names" = "F0000001.TXT N0000001.TXT " ] || { echo "files left: $names"; return; }
  file=$(report_state F0000001.TXT 'the file report before')
  node=$(report_state N0000001.TXT 'the node report before')
  [ "$file" = other ] && { echo "file report neither the earlier one nor complete"; return; }
  [ "$node" = other ] && { echo "node report neither the earlier one nor complete"; return; }
  [ "$node" = "$file" ] || echo "the file report is $file, the node report $node"
}

# "old", "new" (the complete new report) or "other".
report_state() {
  if [ "$(cat "$work/reports/$1")" = "$2"$'\r' ]; then
    echo old
  elif cmp -s "$work/reports/$1" "$work/fresh/$1"; then
    echo new
  else
    echo other
  fi
}

signal_number() { kill -l "$1"; }

# A moment in ms between 0 and nine tenths of a plain run (the node
# report comes last), spread evenly
# with some jitter.
moment_ms() {
  local i=$1 n=$2
  local slot=$((took_ms * 9 / 10 / n))
  echo $((slot * i + RANDOM % (slot + 1)))
}

# Moments without a terminal: output to a file. Job control on, so that the
# program does not start with SIGINT ignored, as a script's background
# commands otherwise do.
set -m
# A run that ends before its signal shows that runs have become quicker
# than the first one (a warm cache, a quieter machine): the moments then
# shrink with them, and more are tried until enough runs were interrupted.
interrupted=0
finished=0
for ((i = 0, attempt = 0; interrupted < moments && attempt < 4 * moments; attempt++)); do
  sig=${signals[attempt % ${#signals[@]}]}
  ms=$(moment_ms "$((i % moments))" "$moments")
  i=$((i + 1))
  put_old_reports
  "$program" "${args[@]}" "-S$work/reports" >"$work/out" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -s "$sig" "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  if [ $status = 0 ]; then
    finished=$((finished + 1))  # the run was quicker this time
    took_ms=$((took_ms * 4 / 5 + 1))
    continue
  fi
  want=$((128 + $(signal_number "$sig")))
  [ $status = $want ] || fail "SIG$sig after $ms ms: exit status $status, not $want"
  problem=$(reports_problem)
  [ -z "$problem" ] || fail "SIG$sig after $ms ms: $problem"
  interrupted=$((interrupted + 1))
done
echo "moments interrupted without a terminal: $interrupted (runs that ended first: $finished)"
[ $interrupted -ge 30 ] || fail "too few runs were interrupted"

# A file-size limit smaller than the file report: a write error, not a death.
put_old_reports
(
  ulimit -f 8  # 8 KiB
  exec "$program" "${args[@]}" "-S$work/reports" >"$work/out" 2>&1
)
status=$?
[ $status = 99 ] || fail "under a file-size limit: exit status $status, not 99"
grep -q "F0000001.TXT could not be written !" "$work/out" || fail "under a file-size limit: no message"
problem=$(reports_problem)
[ -z "$problem" ] || fail "under a file-size limit: $problem"
[ "$(cat "$work/reports/F0000001.TXT")" = $'the file report before\r' ] || fail "under a file-size limit: file report replaced"
echo "file-size limit: exit 99, reports kept"

# A few moments in tmux: the terminal restored as well.
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux not installed: terminal moments skipped"
  echo "signal moments tested: $interrupted"
  exit 0
fi
pane_moments=5
tmux_interrupted=0
sockets=$socket
for ((i = 0; i < pane_moments; i++)); do
  sig=${signals[i % ${#signals[@]}]}
  ms=$(moment_ms "$i" $((pane_moments * 2)))  # the first half of a run
  put_old_reports
  rm -f "$work/pid" "$work/status" "$work/before" "$work/after"
  cat >"$work/run.sh" <<SCRIPT
cd "$work"
ulimit -c 0
stty -g >before
sh -c 'echo \$\$ >pid; exec "\$0" "\$@"' "$program" ${args[*]} -S$work/reports
echo \$? >status
stty -g >after
printf '\\n<end>'
exec sleep 600
SCRIPT
  # A server of its own each time: one just killed may still hold the socket.
  [ $i -gt 0 ] && stop_tmux
  socket="$sockets-$i"
  start_pane run 80 25 "sh $work/run.sh"
  eventually file_there pid || fail "the program never started in tmux"
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -s "$sig" "$(cat "$work/pid")" 2>/dev/null
  eventually file_there after || fail "SIG$sig in tmux: the program never ended"
  status=$(cat "$work/status")
  [ "$status" = 0 ] && continue
  want=$((128 + $(signal_number "$sig")))
  [ "$status" = $want ] || fail "SIG$sig after $ms ms in tmux: exit status $status, not $want"
  problem=$(reports_problem)
  [ -z "$problem" ] || fail "SIG$sig after $ms ms in tmux: $problem"
  [ "$(cat "$work/before")" = "$(cat "$work/after")" ] ||
    fail "SIG$sig in tmux: terminal mode changed: $(cat "$work/before") -> $(cat "$work/after")"
  eventually shows '<end>' || fail "SIG$sig in tmux: no end mark"
  cursor_visible || fail "SIG$sig in tmux: cursor hidden"
  [ "$(tmux -L "$socket" display -p -t run '#{alternate_on}')" = 0 ] || fail "SIG$sig in tmux: alternate screen left on"
  # The mark printed after the run is in the default colours (tmux may say
  # so again at the start of its line); the rest of its row may still show
  # the program's screen.
  line=$(screen -e | grep -a '<end>' | tail -n 1)
  printf '%s\n' "$line" | grep -Eq $'^(\x1b\\[(0|39|49)m)*<end>' ||
    fail "SIG$sig in tmux: colours not reset: $(printf '%s' "$line" | cat -v)"
  tmux_interrupted=$((tmux_interrupted + 1))
done
echo "moments interrupted in tmux: $tmux_interrupted"
echo "signal moments tested: $((interrupted + tmux_interrupted))"
exit 0
