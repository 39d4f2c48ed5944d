#!/usr/bin/env bash
# The report directory shared with other runs, other users and other file
# systems, with real processes:
#
#   concurrent  two runs at once on one directory, again and again: each
#               pair of reports comes from one run; a run started while
#               another (stopped) writes waits for it
#   namespace   a temporary file that a process in another pid namespace
#               holds locked is kept, one that no one holds goes (needs
#               unshare --pid)
#   planted     a report put in a sticky directory by `nobody` is refused,
#               neither written through nor adopted (needs root and setpriv)
#   fat         a FAT volume (fusefat on an image), which keeps no owners,
#               modes or links: the reports are written and replaced (needs
#               /dev/fuse, fusefat and mkfs.fat)
#
#   report_directory_test.sh PROGRAM MAKE_BENCH_DATA SECTION
#
# Exit 77 (skipped, with the reason) where the host cannot do a section.
set -u

program=$(realpath "$1")
make_bench_data=$(realpath "$2")
section=$3
. "$(dirname "$0")/testing/helpers.sh"

work=$(mktemp -d)
chmod 755 "$work"
holder=
mounted=
cleanup() {
  # SIGKILL: unshare holds off SIGTERM while it waits for its child.
  [ -n "$holder" ] && kill -KILL "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The days a report was made for ("Last  : 27 days" in its head).
days_of() { grep -ao 'Last  : [0-9]* days' "$1" | grep -o '[0-9][0-9]*' | head -1; }
# The names in a directory, hidden ones too, on one line.
names_in() { (cd "$1" && ls -A | tr '\n' ' '); }

run_concurrent() {
  "$make_bench_data" "$work/allfix" pre500 400000 2000 4000 30 >/dev/null || fail "make_bench_data failed"
  mkdir "$work/reports"
  for round in 1 2 3 4; do
    "$program" -G1 -D5 -N "-A$work/allfix" "-S$work/reports" >/dev/null 2>&1 &
    local first=$!
    "$program" -G1 -D27 -N "-A$work/allfix" "-S$work/reports" >/dev/null 2>&1 &
    local second=$!
    wait "$first" || fail "round $round: the -D5 run failed"
    wait "$second" || fail "round $round: the -D27 run failed"
    local file node
    file=$(days_of "$work/reports/F0000001.TXT")
    node=$(days_of "$work/reports/N0000001.TXT")
    [ -n "$file" ] && [ "$file" = "$node" ] || fail "round $round: file report of -D$file, node report of -D$node"
    [ "$(names_in "$work/reports")" = "F0000001.TXT N0000001.TXT " ] ||
      fail "round $round: left in the directory: $(names_in "$work/reports")"
  done
  # A run stopped while it writes holds the directory: a second one waits
  # for it, and its reports come last, both of them.
  "$program" -G1 -D5 -N "-A$work/allfix" "-S$work/reports" >/dev/null 2>&1 &
  holder=$!
  for _ in $(seq 500); do
    compgen -G "$work/reports/.F0000001.TXT.*" >/dev/null && break
    sleep 0.01
  done
  kill -STOP "$holder"
  compgen -G "$work/reports/.F0000001.TXT.*" >/dev/null || fail "the first run made no temporary file"
  "$program" -G1 -D27 -N "-A$work/allfix" "-S$work/reports" >/dev/null 2>&1 &
  local second=$!
  sleep 2
  kill -0 "$second" 2>/dev/null || fail "the second run did not wait for the first"
  kill -CONT "$holder"
  wait "$holder" || fail "the first run failed"
  holder=
  wait "$second" || fail "the second run failed"
  [ "$(days_of "$work/reports/F0000001.TXT")" = 27 ] && [ "$(days_of "$work/reports/N0000001.TXT")" = 27 ] ||
    fail "the reports are not both the second run's"
  echo "concurrent runs: each pair of reports from one run; a second run waits for the first"
}

run_namespace() {
  command -v unshare >/dev/null && command -v flock >/dev/null || skip "needs unshare and flock"
  unshare --pid --fork true 2>/dev/null || skip "unshare --pid is not allowed here"
  "$make_bench_data" "$work/allfix" pre500 1000 50 100 30 >/dev/null || fail "make_bench_data failed"
  mkdir "$work/reports"
  # Process ids that mean nothing here, as another namespace's would.
  local live=4194301 ended=4194302
  while kill -0 "$live" 2>/dev/null || kill -0 "$ended" 2>/dev/null; do
    live=$((live - 2)) ended=$((ended - 2))
  done
  local held="$work/reports/.F0000001.TXT.$live-1" left="$work/reports/.F0000001.TXT.$ended-1"
  echo "left by an ended run" >"$left"
  unshare --pid --fork --kill-child flock "$held" sleep 60 &
  holder=$!
  for _ in $(seq 100); do
    [ -e "$held" ] && ! flock -n "$held" true 2>/dev/null && break
    sleep 0.05
  done
  flock -n "$held" true 2>/dev/null && fail "the other namespace's process does not hold its file"
  "$program" -G1 -D30 -N "-A$work/allfix" "-S$work/reports" >/dev/null 2>&1 || fail "the run failed"
  [ -e "$held" ] || fail "the live temporary file of another pid namespace was removed"
  [ -e "$left" ] && fail "the abandoned temporary file was kept"
  echo "another namespace's live temporary file kept, an abandoned one removed"
}

run_planted() {
  [ "$(id -u)" = 0 ] || skip "needs root to play another user"
  command -v setpriv >/dev/null || skip "needs setpriv"
  "$make_bench_data" "$work/allfix" pre500 1000 50 100 30 >/dev/null || fail "make_bench_data failed"
  local sticky="$work/sticky" nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  mkdir -m 1777 "$sticky"
  echo precious >"$work/victim"
  for kind in file link; do
    rm -f "$sticky"/*
    if [ "$kind" = file ]; then
      "${nobody[@]}" sh -c "umask 0; echo planted > '$sticky/F0000001.TXT'" || fail "nobody could not plant"
    else
      "${nobody[@]}" ln -s "$work/victim" "$sticky/F0000001.TXT" || fail "nobody could not plant"
    fi
    local errors status
    errors=$("$program" -G1 -D30 -N "-A$work/allfix" "-S$sticky" 2>&1 >/dev/null)
    status=$?
    [ "$status" = 99 ] || fail "$kind: exit $status, not 99"
    case "$errors" in
      *"F0000001.TXT could not be written: $sticky/F0000001.TXT is a "*" of nobody (65534) in $sticky, which belongs to root (0) and which "*" may also write: not used") ;;
      *) fail "$kind: standard error says: $errors" ;;
    esac
    [ "$(cat "$work/victim")" = precious ] || fail "$kind: written through"
    [ "$(stat -c %u "$sticky/F0000001.TXT")" = 65534 ] || fail "$kind: the planted report was replaced"
    [ "$kind" = link ] || [ "$(cat "$sticky/F0000001.TXT")" = planted ] || fail "$kind: written into"
    [ "$(names_in "$sticky")" = "F0000001.TXT " ] || fail "$kind: left: $(names_in "$sticky")"
  done
  echo "reports planted by nobody refused"
}

run_fat() {
  [ -e /dev/fuse ] || skip "no /dev/fuse"
  command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null || skip "needs fusefat and mkfs.fat"
  "$make_bench_data" "$work/allfix" pre500 1000 50 100 30 >/dev/null || fail "make_bench_data failed"
  dd if=/dev/zero of="$work/fat.img" bs=1M count=16 status=none
  mkfs.fat "$work/fat.img" >/dev/null || fail "mkfs.fat failed"
  mkdir "$work/fat"
  fusefat -o rw+ "$work/fat.img" "$work/fat" >/dev/null 2>&1 || skip "fusefat could not mount here"
  mounted="$work/fat"
  mkdir "$work/fat/STATS"
  for days in 5 27; do
    "$program" -G1 "-D$days" -N "-A$work/allfix" "-S$work/fat/STATS" >/dev/null 2>"$work/errors" ||
      fail "-D$days on FAT: exit $?: $(cat "$work/errors")"
    [ "$(days_of "$work/fat/STATS/F0000001.TXT")" = "$days" ] || fail "-D$days: the file report was not replaced"
    [ "$(days_of "$work/fat/STATS/N0000001.TXT")" = "$days" ] || fail "-D$days: the node report was not replaced"
    [ "$(names_in "$work/fat/STATS")" = "F0000001.TXT N0000001.TXT " ] ||
      fail "-D$days: left: $(names_in "$work/fat/STATS")"
  done
  echo "reports written and replaced on FAT"
}

case "$section" in
  concurrent) run_concurrent ;;
  namespace) run_namespace ;;
  planted) run_planted ;;
  fat) run_fat ;;
  *) fail "no section $section" ;;
esac
