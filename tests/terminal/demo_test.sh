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
. "$here/../testing/helpers.sh"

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

need tmux

work=$(mktemp -d)
socket="$socket-$case_name"
cleanup() {
  stop_tmux
  rm -rf "$work"
}
trap cleanup EXIT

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

start_pane demo 80 25 "sh $work/run.sh" LANG=$lang

pane_tty() { tmux -L "$socket" display -p -t demo '#{pane_tty}'; }
mode_now() { stty -g -F "$(pane_tty)"; }
mode_is_start() { [ "$(mode_now)" = "$(cat "$work/before")" ]; }
mode_is_not_start() { ! mode_is_start; }

# Each key is logged as "<n>: code <c>"; the numbers keep the order.
key_gives() {
  local n=$1 code=$2
  shift 2
  send_keys "$@"
  wait_for "│$n: code $code "
}

finish_with_q() {
  send_keys q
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
final_screen() { screen -S -1 "$@"; }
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
    screen -S -30 | grep -q "Screen toolkit demo" ||
      fail "the screen was cleared"
    ;;
  error-box)
    send_keys e
    wait_for ">> Fehler <<"
    shows "nur Esc schließt diese Box" || fail "message missing"
    send_keys Enter
    sleep 0.3
    send_keys Space
    sleep 0.3
    shows ">> Fehler <<" || fail "the box closed on Enter or Space"
    send_keys Escape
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
    screen -S -30 | grep -q "Screen toolkit demo" ||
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
    send_keys q
    check_term_case demo_screen_live.txt "demo_colours_${case_name#term-}.txt"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
