#!/usr/bin/env bash
# End-to-end tests of the terminal layer: toolkit_demo runs in a tmux pane of
# 80 x 25; keys are typed with send-keys and the screen is read back with
# capture-pane. The terminal's mode (stty -g) must be the same before and
# after, whatever way the demo ends.
#
#   demo_test.sh DEMO CASE
#
# CASE: keys | error-box | interrupt | stop | text, or term-TERM[-ascii]:
# the demo with that TERM in the pane (and, with -ascii, in the C locale),
# ended with q where it reads keys; the final screen, its colours and the
# terminal afterwards are checked against the files beside this script.
#
# Exit 77 (skipped) when tmux is not installed.
set -u

demo=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ "$case_name" = text ]; then
  # Standard output not a terminal: the final screen as plain text, once.
  out=$("$demo" </dev/null) || { echo "exit code $?"; exit 1; }
  if [ "$out" != "$(cat "$here/demo_screen.txt")" ]; then
    echo "screen text differs:"
    diff <(printf '%s\n' "$out") "$here/demo_screen.txt"
    exit 1
  fi
  exit 0
fi

command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }

work=$(mktemp -d)
socket="welkor-test-$$-$case_name"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  echo "--- screen ---"
  tmux -L "$socket" capture-pane -p -t demo 2>/dev/null
  exit 1
}

# The pane's TERM and locale: tmux's own, or the case's.
term_env=
lang=C.UTF-8
case $case_name in
  term-*-ascii) term=${case_name#term-}; term_env="TERM=${term%-ascii}"; lang=C ;;
  term-*) term_env="TERM=${case_name#term-}" ;;
esac

# The pane runs this: note the mode, run the demo (its pid in $work/pid),
# note its exit status and the mode again, mark the end, then stay for the
# captures.
cat >"$work/run.sh" <<SCRIPT
cd "$work"
stty -g >before
env $term_env sh -c 'echo \$\$ >pid; exec "\$0" --escape-ms=50' "$demo"
echo \$? >status
stty -g >after
printf '<end>'
exec sleep 600
SCRIPT

tmux -L "$socket" -f /dev/null new-session -d -s demo -x 80 -y 25 -e LANG=$lang "sh $work/run.sh" ||
  fail "tmux did not start"
tmux -L "$socket" set -s escape-time 0

screen() { tmux -L "$socket" capture-pane -p -t demo; }
pane_tty() { tmux -L "$socket" display -p -t demo '#{pane_tty}'; }
cursor_visible() { [ "$(tmux -L "$socket" display -p -t demo '#{cursor_flag}')" = 1 ]; }

# Waits up to 30 s for a condition (a command); false when it never came.
# A busy machine (two cores, a sanitizer build) may take that long.
eventually() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -ge 600 ] && return 1
    sleep 0.05
  done
}
shows() { screen | grep -q -- "$1"; }
wait_for() { eventually shows "$1" || fail "'$1' never appeared"; }
file_there() { [ -s "$work/$1" ]; }
mode_now() { stty -g -F "$(pane_tty)"; }
mode_is_start() { [ "$(mode_now)" = "$(cat "$work/before")" ]; }
mode_is_not_start() { ! mode_is_start; }

# Each key is logged as "<n>: code <c>"; the numbers keep the order.
key_gives() {
  local n=$1 code=$2
  shift 2
  tmux -L "$socket" send-keys -t demo "$@"
  wait_for "│$n: code $code "
}

finish_with_q() {
  tmux -L "$socket" send-keys -t demo q
  eventually file_there status || fail "the demo did not end on q"
  [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
}

modes_match() {
  eventually file_there after || fail "no mode after the demo"
  [ "$(cat "$work/before")" = "$(cat "$work/after")" ] ||
    fail "terminal mode changed: $(cat "$work/before") -> $(cat "$work/after")"
}

# The last screen of the demo and the end mark below it: the title, which
# has scrolled into the history to make room for the mark, and the 25 rows.
final_screen() { tmux -L "$socket" capture-pane -p -t demo -S -1 "$@"; }
ended() { eventually file_there status && eventually shows '<end>'; }

# A TERM case: the screen as the files beside this script have it.
check_term_case() {
  local expected=$1 colours=$2
  ended || fail "the demo did not end"
  [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
  modes_match
  cursor_visible || fail "cursor hidden after the end"
  # Attributes reset: the mark printed after the demo is in the default
  # colours (tmux may say so again at the start of its line).
  final_screen -e | tail -n 1 | grep -Eqx $'(\x1b\\[(0|39|49)m)*<end>' ||
    fail "attributes not reset: $(final_screen -e | tail -n 1 | cat -v)"
  if ! diff <(final_screen) <(cat "$here/$expected"; echo '<end>') >"$work/diff"; then
    cat "$work/diff"
    fail "the screen differs from $expected"
  fi
  if [ -n "$colours" ] && ! diff <(final_screen -e | sed 's/\x1b/\\e/g') "$here/$colours" >"$work/diff"; then
    cat "$work/diff"
    fail "the colours differ from $colours"
  fi
}

case $case_name in
  term-dumb*)
    # No cursor addressing: no mirror, no keys, the plain text at the end;
    # the terminal is left alone.
    ended || fail "the demo did not end"
    final_screen -e | grep -q $'\x1b' && fail "escape sequences on a dumb terminal"
    if [ "$case_name" = term-dumb-ascii ]; then
      check_term_case demo_screen_ascii.txt ""
    else
      check_term_case demo_screen.txt ""
    fi
    exit 0
    ;;
esac

wait_for "│1: ready "
eventually file_there pid || fail "no pid"
pid=$(cat "$work/pid")
eventually mode_is_not_start || fail "keys are not read in key-reading mode"

case $case_name in
  keys)
    key_gives 2 250 F1
    key_gives 3 240 S-F1
    key_gives 4 224 C-F6
    key_gives 5 174 M-0
    key_gives 6 157 C-Home
    key_gives 7 164 Escape
    key_gives 8 120 x
    key_gives 9 250 -H 1b 5b 5b 41   # the Linux console's F1
    key_gives 10 171 End
    key_gives 11 0 BTab              # Shift+Tab, Ctrl+PgUp, Alt+-: not in the table
    key_gives 12 0 C-PPage
    key_gives 13 0 M--
    key_gives 14 164 Escape
    finish_with_q
    modes_match
    cursor_visible || fail "cursor hidden after the end"
    # Nothing was cleared: the screen stays, the prompt comes below it.
    tmux -L "$socket" capture-pane -p -t demo -S -30 | grep -q "Screen toolkit demo" ||
      fail "the screen was cleared"
    ;;
  error-box)
    tmux -L "$socket" send-keys -t demo e
    wait_for ">> Fehler <<"
    shows "nur Esc schließt diese Box" || fail "message missing"
    tmux -L "$socket" send-keys -t demo Enter
    sleep 0.3
    tmux -L "$socket" send-keys -t demo Space
    sleep 0.3
    shows ">> Fehler <<" || fail "the box closed on Enter or Space"
    tmux -L "$socket" send-keys -t demo Escape
    wait_for "box closed"
    shows ">> Fehler <<" && fail "the box is still there after Esc"
    shows "│1: ready " || fail "the screen under the box was not put back"
    finish_with_q
    modes_match
    ;;
  interrupt)
    kill -INT "$pid"
    eventually file_there status || fail "the demo did not end on SIGINT"
    [ "$(cat "$work/status")" = 130 ] || fail "exit status $(cat "$work/status"), not 130"
    modes_match
    cursor_visible || fail "cursor hidden after SIGINT"
    tmux -L "$socket" capture-pane -p -t demo -S -30 | grep -q "Screen toolkit demo" ||
      fail "the screen was cleared"
    ;;
  stop)
    kill -TSTP "$pid"
    eventually mode_is_start || fail "the mode was not restored on a stop"
    cursor_visible || fail "cursor hidden while stopped"
    kill -CONT "$pid"
    eventually mode_is_not_start || fail "key-reading mode not set again on continue"
    wait_for "Screen toolkit demo"
    key_gives 2 250 F1
    finish_with_q
    modes_match
    ;;
  term-*)
    tmux -L "$socket" send-keys -t demo q
    check_term_case demo_screen_live.txt "demo_colours_${case_name#term-}.txt"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
