#!/usr/bin/env bash
# welkor5.exe in a console under wine, in an 80 x 25 tmux pane, against the
# Linux welkor5 in the same pane:
# - a run on the V500 sample: the final screen as the Linux run's;
# - a refusal naming a non-ASCII path on the console: the path shown whole;
# - runs on a larger directory ended by Ctrl+C at different moments: exit
#   status 130 (or 0 when the run was done first), and the report directory
#   holds the earlier reports or the new ones, both whole, and nothing else
#   (no temporary file, no lock file).
#
#   wine_program_test.sh LINUX_BUILD WINDOWS_BUILD
#
# Wine runs in the caller's prefix (WINEPREFIX) with its server. Exit 77
# (skipped) when wine or tmux is not installed.
set -u

linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
. "$(dirname "$0")/../testing/helpers.sh"
need wine tmux
# Wine may start slowly: up to two minutes.
wait_seconds=120

work=$(mktemp -d)
export WINEDEBUG=-all
cleanup() {
  stop_tmux
  rm -rf "$work"
}
trap cleanup EXIT

"$linux/tools/make_sample" "$work/sample" v500 >/dev/null || fail "make_sample"
"$linux/tools/make_bench_data" "$work/large" v500 1000000 2000 500 30 shuffled >/dev/null || fail "make_bench_data"

# start_in_pane NAME COMMAND...: starts the command in a fresh 80 x 25 pane,
# in $work/NAME; wait_end NAME waits for its end, its exit status in
# $work/NAME.status.
panes=0
start_in_pane() {
  local name=$1
  shift
  panes=$((panes + 1))
  mkdir -p "$work/$name"
  rm -f "$work/$name.status"
  printf '%q ' "$@" >"$work/$name.command"
  cat >"$work/$name.sh" <<SCRIPT
cd "$work/$name"
trap : INT
$(cat "$work/$name.command") 2>"$work/$name.stderr"
echo \$? >"$work/$name.status"
printf '<end>'
while :; do sleep 60; done  # a Ctrl+C that comes after the end ends only a sleep
SCRIPT
  start_pane "p$panes" 80 25 "sh $work/$name.sh" TERM=xterm WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all
}
wait_end() {
  local name=$1
  eventually file_there "$name.status" && eventually shows '<end>' || fail "$name did not end"
}

# The sample: the same final screen.
start_in_pane linux "$linux/welkor5" -G1 -D30 -N "-A$work/sample"
wait_end linux
screen >"$work/linux.screen"
start_in_pane windows wine "$windows/welkor5.exe" -G1 -D30 -N "-A$work/sample"
wait_end windows
screen >"$work/windows.screen"
[ "$(cat "$work/linux.status")" = 0 ] && [ "$(cat "$work/windows.status")" = 0 ] \
  || fail "exit status $(cat "$work/linux.status") on Linux, $(cat "$work/windows.status") under wine"
grep -q "Totally" "$work/linux.screen" || { cat "$work/linux.screen"; fail "no totals on the Linux screen"; }
diff "$work/linux.screen" "$work/windows.screen" || fail "the final screen under wine differs from Linux's"

# A refusal that names a path outside the console's code page, told on the
# console itself: every character of the path shows.
cat >"$work/console.sh" <<SCRIPT
cd "$work"
wine "$windows/welkor5.exe" -G1 -D30 "-A$work/sample" '-SC:\\Fidø Müll\\Reports'
echo \$? >"$work/console.status"
printf '<end>'
while :; do sleep 60; done
SCRIPT
start_pane console 80 25 "sh $work/console.sh" TERM=xterm WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all
eventually file_there console.status && eventually shows '<end>' || fail "the run with a non-ASCII path did not end"
[ "$(cat "$work/console.status")" = 99 ] || fail "the run with a missing non-ASCII -S: exit status $(cat "$work/console.status")"
screen -J | grep -qF 'C:\Fidø Müll' || { screen; fail "the console does not show the path whole"; }
cmp "$work/linux/F0000001.TXT" "$work/windows/F0000001.TXT" || fail "the reports differ"

# Ctrl+C at different moments of a run that replaces earlier reports.
mkdir -p "$work/before" "$work/after"
(cd "$work/before" && "$linux/welkor5" -G1 -D9 -N "-A$work/large" >/dev/null 2>&1) || fail "the earlier run"
(cd "$work/after" && "$linux/welkor5" -G1 -D30 -N "-A$work/large" >/dev/null 2>&1) || fail "the later run"
interrupted=0
for delay in 0 0.05 0.1 0.15 0.2 0.3 0.4 0.5 0.7 1.0; do
  name=interrupt-$delay
  rm -rf "${work:?}/$name"
  cp -r "$work/before" "$work/$name"
  start_in_pane "$name" wine "$windows/welkor5.exe" -G1 -D30 -N "-A$work/large"
  # Ctrl+C once the program has started (its first screen is there).
  eventually shows "Welkor" || fail "$name: the screen never came"
  sleep "$delay"
  send_keys C-c
  wait_end "$name"
  status=$(cat "$work/$name.status")
  case $status in
    # Ctrl+C before the reports were in place: the earlier ones; in the
    # last moments, after they were: the new ones.
    130)
      interrupted=$((interrupted + 1))
      expected=before
      cmp -s "$work/after/F0000001.TXT" "$work/$name/F0000001.TXT" && expected=after
      ;;
    0) expected=after ;;
    *) fail "$name: exit status $status" ;;
  esac
  ls -A "$work/$name" >"$work/$name.names"
  ls -A "$work/$expected" >"$work/$expected.names"
  diff "$work/$expected.names" "$work/$name.names" || fail "$name: the directory holds other files than the $expected run's"
  for report in F0000001.TXT N0000001.TXT; do
    cmp "$work/$expected/$report" "$work/$name/$report" || fail "$name (exit $status): $report is not the $expected run's"
  done
done
echo "Ctrl+C: $interrupted of 10 runs interrupted, the others done first; every report directory whole"
exit 0
