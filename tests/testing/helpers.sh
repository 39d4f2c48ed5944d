# Helpers shared by the script tests, which source this file first:
#
#   . "$(dirname "$0")/../testing/helpers.sh"
#
# fail MESSAGE      says "FAILED: MESSAGE" and ends the test with 1; when the
#                   test has set `pane`, the pane's screen is shown below.
# skip REASON       says "skipped: REASON" and ends the test with 77, which
#                   ctest counts as skipped.
# need COMMAND...   skips the test unless every command is installed.
# eventually CMD... runs CMD every 0.05 s until it succeeds; false when it
#                   has not after `wait_seconds` (30 unless the test sets
#                   another: a busy machine, two cores and a sanitizer
#                   build, may take that long). The tries are counted, the
#                   wall clock is not read: it may jump.
# file_there NAME   true when the file NAME of the test's directory `work`
#                   is there and not empty.
#
# tmux, on a server of the test's own (`socket`, from the test's name and
# process id unless the test sets another), in the pane `pane`:
# start_pane SESSION COLUMNS ROWS COMMAND [NAME=VALUE]...
#                   starts COMMAND in a new session of COLUMNS x ROWS with
#                   those variables (LANG=C.UTF-8 unless one is given) and
#                   makes it the pane; fails when tmux does not start. Keys
#                   are sent without delay after Esc.
# send_keys KEY...        types the keys on the pane (tmux's key names).
# screen [OPTION]...      the pane's text (capture-pane's options).
# shows TEXT              true when the pane's text holds TEXT.
# wait_for TEXT           fails unless TEXT appears on the pane in time.
# cursor_visible          true when the pane shows its cursor.
# keys_unechoed           true when the pane's terminal no longer echoes
#                         what is typed: the program reads keys itself.
# stop_tmux               ends the test's tmux server (for its clean-up).
#
# as_nobody COMMANDS      runs COMMANDS with sh as the user nobody (setpriv;
#                         root only); fails the test when they fail.

wait_seconds=30
socket="welkor-$(basename "$0" .sh)-$$"
pane=

fail() {
  echo "FAILED: $*"
  if [ -n "$pane" ]; then
    echo "--- screen ---"
    screen 2>/dev/null
  fi
  exit 1
}

skip() {
  echo "skipped: $*"
  exit 77
}

need() {
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null 2>&1 || skip "$command not installed"
  done
}

eventually() {
  local tries=0 most=$((wait_seconds * 20))
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -ge $most ] && return 1
    sleep 0.05
  done
}

file_there() { [ -s "$work/$1" ]; }

start_pane() {
  local session=$1 columns=$2 rows=$3 command=$4
  shift 4
  local environment=() lang=LANG=C.UTF-8 variable
  for variable in "$@"; do
    case $variable in
      LANG=*) lang=$variable ;;
      *) environment+=(-e "$variable") ;;
    esac
  done
  tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x "$columns" -y "$rows" -e "$lang" \
    "${environment[@]}" "$command" || fail "tmux did not start"
  pane=$session
  tmux -L "$socket" set -s escape-time 0
}

send_keys() { tmux -L "$socket" send-keys -t "$pane" "$@"; }
screen() { tmux -L "$socket" capture-pane -p -t "$pane" "$@"; }
shows() { screen | grep -q -- "$1"; }
wait_for() { eventually shows "$1" || fail "'$1' never appeared"; }
cursor_visible() { [ "$(tmux -L "$socket" display -p -t "$pane" '#{cursor_flag}')" = 1 ]; }
keys_unechoed() { stty -F "$(tmux -L "$socket" display -p -t "$pane" '#{pane_tty}')" -a | grep -qw -- -echo; }
stop_tmux() { command -v tmux >/dev/null 2>&1 && tmux -L "$socket" kill-server >/dev/null 2>&1; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "$1" || fail "nobody could not: $1"; }
