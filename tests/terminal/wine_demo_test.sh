#!/usr/bin/env bash
# The Windows console end to end: toolkit_demo.exe runs under wine in a tmux
# pane and must show what the Linux build shows in the same pane (the files
# beside this script, which demo_test.sh checks the Linux build against).
#
#   wine_demo_test.sh DEMO_EXE CASE
#
# CASE: keys   keys typed in an 80 x 25 pane: their codes, as on Linux
#              (wine's reading of a terminal drops Home and End as tmux
#              sends them, and takes a lone Esc for the start of a
#              sequence: those are left out);
#       screen q at once: the final screen as the Linux run's;
#       interrupt  Ctrl+C while the demo waits for a key: exit status 130,
#              the cursor shown, the screen kept;
#       small  a pane of 40 x 10: the screen as lines at the end, and the
#              line on standard error that says why;
#       text   standard output a file: the screen as the Linux run's text.
#
# Wine runs in its own prefix (WINEPREFIX, default a directory of this
# test), with a server kept alive for the test. Exit 77 (skipped) when wine
# or tmux is not installed.
set -u

demo=$(realpath "$1")
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../testing/helpers.sh"
need wine
# Wine starts slowly the first time in a new prefix: up to two minutes.
wait_seconds=120

work=$(mktemp -d)
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$work/wine}
socket="$socket-$case_name"
cleanup() {
  stop_tmux
  [ "$WINEPREFIX" = "$work/wine" ] && wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
wineserver -p >/dev/null 2>&1

if [ "$case_name" = text ]; then
  # Written as to any file: in the OEM code page of wine's prefix, CR LF.
  codepage=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v OEMCP </dev/null 2>/dev/null \
    | sed -n 's/.*REG_SZ *//p' | tr -dc '0-9')
  wine "$demo" </dev/null >"$work/out" || { echo "exit code $?"; exit 1; }
  ! grep -qv $'\r$' "$work/out" || { echo "a line without CR LF"; exit 1; }
  out=$("$here/../testing/from_code_page.sh" "${codepage:-437}" <"$work/out")
  if [ "$out" != "$(cat "$here/demo_screen.txt")" ]; then
    echo "screen text differs:"
    diff <(printf '%s\n' "$out") "$here/demo_screen.txt"
    exit 1
  fi
  exit 0
fi

need tmux

columns=80 rows=25
[ "$case_name" = small ] && { columns=40; rows=10; }
# The shell survives the Ctrl+C typed for the demo (its trap is a
# handler, so the demo still gets the signal as it would).
cat >"$work/run.sh" <<SCRIPT
cd "$work"
trap : INT
wine "$demo" 2>stderr
echo \$? >status
printf '<end>'
exec sleep 600
SCRIPT
start_pane demo $columns $rows "sh $work/run.sh" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all

ended() { eventually file_there status && eventually shows '<end>'; }
key_gives() {
  local n=$1 code=$2
  shift 2
  send_keys "$@"
  wait_for "│$n: code $code "
}

case $case_name in
  small)
    wait_for "Screen too"
    sleep 1
    send_keys q
    ended || fail "the demo did not end"
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
    want="the live screen needs a terminal of 80 x 25 or larger; this one is 40 x 10"
    tr -d '\r' <"$work/stderr" | grep -qx "toolkit_demo: $want" || fail "standard error: $(cat "$work/stderr")"
    screen -S -100 | grep -q "│1: ready" || fail "the screen's rows were not written as lines"
    cursor_visible || fail "cursor hidden after the end"
    exit 0
    ;;
esac

wait_for "│1: ready "
# Under wine the screen may be drawn before the terminal stops echoing: a
# key typed in between would be echoed onto the screen.
eventually keys_unechoed || fail "the terminal still echoes keys after the demo is ready"
case $case_name in
  keys)
    key_gives 2 250 F1
    key_gives 3 240 S-F1
    key_gives 4 224 C-F6
    key_gives 5 174 M-0
    key_gives 6 157 C-Home
    key_gives 7 120 x
    key_gives 8 161 Up
    key_gives 9 172 PPage
    key_gives 10 0 BTab   # Shift+Tab: not in the table
    send_keys q
    ended || fail "the demo did not end on q"
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
    cursor_visible || fail "cursor hidden after the end"
    ;;
  screen)
    # q at once: the last screen and the end mark below it, the title
    # scrolled into the history, as in the Linux run.
    send_keys q
    ended || fail "the demo did not end on q"
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
    cursor_visible || fail "cursor hidden after the end"
    if ! diff <(screen -S -1) <(cat "$here/demo_screen_live.txt"; echo '<end>') >"$work/diff"; then
      cat "$work/diff"
      fail "the screen differs from the Linux run's (demo_screen_live.txt)"
    fi
    ;;
  interrupt)
    send_keys C-c
    ended || fail "the demo did not end on Ctrl+C"
    [ "$(cat "$work/status")" = 130 ] || fail "exit status $(cat "$work/status"), not 130"
    cursor_visible || fail "cursor hidden after Ctrl+C"
    screen -S -30 | grep -q "Screen toolkit demo" || fail "the screen was cleared"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
