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
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }

work=$(mktemp -d)
socket="welkor-small-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

"$make_sample" "$work/allfix" v500 >/dev/null || { echo "make_sample failed"; exit 1; }
mkdir "$work/reports"
cat >"$work/run.sh" <<SCRIPT
cd "$work"
"$program" -G1 -D30 -A"$work/allfix" -S"$work/reports" 2>"$work/stderr"
echo "exit status \$?"
exec sleep 600
SCRIPT

tmux -L "$socket" -f /dev/null new-session -d -s run -x 40 -y 10 -e LANG=C.UTF-8 -e TERM=xterm-256color \
  "sh $work/run.sh" || { echo "tmux did not start"; exit 1; }

screen() { tmux -L "$socket" capture-pane -p -t run; }
tries=0
until screen | grep -q "^exit status"; do
  tries=$((tries + 1))
  [ $tries -ge 400 ] && { echo "the program never ended"; screen; exit 1; }
  sleep 0.05
done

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
