#!/usr/bin/env bash
# What a program tells on standard error comes below its final screen on a
# terminal, never inside it: welkor5 runs in a tmux pane of 80 x 30 with a
# value given with a blank and a missing Allfix directory; the pane must
# show the screen's title and refusal, then the program's lines, then the
# exit status.
#
#   diagnostics_test.sh PROGRAM TERM
#
# Exit 77 (skipped) when tmux is not installed.
set -u

program=$(realpath "$1")
term=$2
name=$(basename "$program")
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }

work=$(mktemp -d)
socket="welkor-diagnostics-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/run.sh" <<SCRIPT
cd "$work"
"$program" -G 5 -D7 -A"$work/nowhere"
echo "exit status \$?"
exec sleep 600
SCRIPT

tmux -L "$socket" -f /dev/null new-session -d -s run -x 80 -y 30 -e LANG=C.UTF-8 -e TERM="$term" \
  "sh $work/run.sh" || { echo "tmux did not start"; exit 1; }

screen() { tmux -L "$socket" capture-pane -p -J -t run; }
tries=0
until screen | grep -q "^exit status"; do
  tries=$((tries + 1))
  [ $tries -ge 200 ] && { echo "the program never ended"; screen; exit 1; }
  sleep 0.05
done

# The screen stays whole; below its last row come the program's lines.
rows=$(screen | sed 's/ *$//' | grep -v '^$')
got="$(printf '%s\n' "$rows" | head -1 | cut -c1-12)
$(printf '%s\n' "$rows" | sed -n '/^STATFILE.IDX not found !$/,$p')"
want="Welkor V1.11
STATFILE.IDX not found !
$name: argument 2 \"5\" matches no option (-G -D -A -S -N) and is ignored; values follow their letter without a blank: -G5
$name: argument 1 \"-G\" has no number: group 0 is taken
$name: STATFILE.IDX not found: $work/nowhere does not exist
exit status 99"
if [ "$got" != "$want" ]; then
  echo "--- expected ---"; echo "$want"
  echo "--- got ---"; echo "$got"
  echo "--- screen ---"; screen
  exit 1
fi
exit 0
