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
. "$(dirname "$0")/../testing/helpers.sh"
need tmux

work=$(mktemp -d)
cleanup() {
  stop_tmux
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/run.sh" <<SCRIPT
cd "$work"
"$program" -G 5 -D7 -A"$work/nowhere"
echo "exit status \$?"
exec sleep 600
SCRIPT

start_pane run 80 30 "sh $work/run.sh" TERM="$term"
eventually shows "^exit status" || fail "the program never ended"

# The screen stays whole; below its last row come the program's lines.
rows=$(screen -J | sed 's/ *$//' | grep -v '^$')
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
  fail "the lines differ"
fi
exit 0
