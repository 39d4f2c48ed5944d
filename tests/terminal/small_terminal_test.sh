#!/usr/bin/env bash
# A terminal smaller than 80 x 25 gets the final screen as lines of text and
# one line on standard error that says why: welkor5 runs cleanly on a fresh
# sample in a tmux pane of 40 x 10; its standard error must be that line
# alone, its exit status 0, and the pane must end with the screen's last
# line above the shell's.
#
#   small_terminal_test.sh PROGRAM MAKE_SAMPLE
#
# Exit 77 (skipped) when tmux is not installed.
set -u

program=$(realpath "$1")
make_sample=$(realpath "$2")
name=$(basename "$program")
. "$(dirname "$0")/../testing/helpers.sh"
need tmux

work=$(mktemp -d)
cleanup() {
  stop_tmux
  rm -rf "$work"
}
trap cleanup EXIT

"$make_sample" "$work/allfix" v500 >/dev/null || fail "make_sample failed"
mkdir "$work/reports"
cat >"$work/run.sh" <<SCRIPT
cd "$work"
"$program" -G1 -D30 -A"$work/allfix" -S"$work/reports" 2>"$work/stderr"
echo "exit status \$?"
exec sleep 600
SCRIPT

start_pane run 40 10 "sh $work/run.sh" TERM=xterm-256color
eventually shows "^exit status" || fail "the program never ended"

status=0
want="$name: the live screen needs a terminal of 80 x 25 or larger; this one is 40 x 10"
if [ "$(cat "$work/stderr")" != "$want" ]; then
  echo "--- standard error, expected ---"; echo "$want"
  echo "--- got ---"; cat "$work/stderr"
  status=1
fi
last=$(screen | sed 's/ *$//' | grep -v '^$' | tail -2)
case $last in
  *"exit status 0") ;;
  *) echo "--- the pane ends ---"; echo "$last"; status=1 ;;
esac
[ $status = 0 ] || { echo "--- pane ---"; screen; }
exit $status
